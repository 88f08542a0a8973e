# SPDX-License-Identifier: MIT
# The two pictures of BENCHMARKS.md, drawn from the figures report.py
# writes with --plot-dir:
#   gnuplot -e "dir='DIR'; out='OUTDIR'" bench/plots.gp
# makes OUTDIR/lookup.svg and OUTDIR/load.svg.  DIR/have.gp tells which
# optional series (malloc keeping freed memory, an earlier run) exist.
load dir . "/have.gp"
set terminal svg size 800,560 dynamic enhanced font "sans,12" background rgb "white"
set grid
set logscale xy
set key below maxrows 4
set format x "10^{%L}"

set output out . "/lookup.svg"
set title "Lookup time against catalogue size (lines: synthetic; points: real catalogues)"
set xlabel "entries"
set ylabel "ns per lookup"
syn = dir . "/lookup_syn.dat"
real = dir . "/lookup_real.dat"
cmd = "plot syn u 1:2 w lp lw 2 pt 7 lc rgb '#1f77b4' t 'zolocale, hits', " . \
      "syn u 1:3 w lp lw 2 pt 6 dt 2 lc rgb '#1f77b4' t 'zolocale, misses', " . \
      "syn u 1:4 w lp lw 2 pt 7 lc rgb '#d62728' t 'gettext, hits', " . \
      "syn u 1:5 w lp lw 2 pt 6 dt 2 lc rgb '#d62728' t 'gettext, misses', " . \
      "syn u 1:6 w lp lw 2 pt 7 lc rgb '#2ca02c' t 'unordered\\_map, hits', " . \
      "syn u 1:7 w lp lw 2 pt 6 dt 2 lc rgb '#2ca02c' t 'unordered\\_map, misses', " . \
      "real u 1:2 w p pt 5 ps 1.2 lc rgb '#1f77b4' t 'zolocale, real, hits', " . \
      "real u 1:3 w p pt 4 ps 1.2 lc rgb '#1f77b4' t 'zolocale, real, misses', " . \
      "real u 1:4 w p pt 5 ps 1.2 lc rgb '#d62728' t 'gettext, real, hits', " . \
      "real u 1:5 w p pt 4 ps 1.2 lc rgb '#d62728' t 'gettext, real, misses'"
if (before) cmd = cmd . \
      ", syn u 1:8 w lp lw 1 pt 7 lc rgb '#9ecae1' t 'zolocale before, hits'" . \
      ", syn u 1:9 w lp lw 1 pt 6 dt 2 lc rgb '#9ecae1' t 'zolocale before, misses'"
eval cmd

set output out . "/load.svg"
set title "Load time per line against file size"
set xlabel "catalogue file, bytes"
set ylabel "ns per line"
set key below maxrows 3
ld = dir . "/load.dat"
cmd = "plot ld u 1:2 w lp lw 2 pt 7 lc rgb '#1f77b4' t 'zolocale (zo\\_setlocale)', " . \
      "ld u 1:3 w lp lw 2 pt 6 dt 2 lc rgb '#000000' t 'fgets floor', " . \
      "ld u 1:4 w lp lw 2 pt 7 lc rgb '#2ca02c' t 'ifstream + unordered\\_map', " . \
      "ld u 1:2:8 w labels offset 0,1 font ',9' noenhanced notitle"
if (warm) cmd = cmd . \
      ", ld u 1:5 w lp lw 2 pt 5 lc rgb '#ff7f0e' t 'zolocale, malloc keeping freed memory'" . \
      ", ld u 1:6 w lp lw 1 pt 4 dt 3 lc rgb '#7f7f7f' t 'fgets floor, the same run'"
if (before) cmd = cmd . \
      ", ld u 1:7 w lp lw 1 pt 7 lc rgb '#9ecae1' t 'zolocale before'"
eval cmd
