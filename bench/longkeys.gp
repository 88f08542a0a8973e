# SPDX-License-Identifier: MIT
# The long-key picture of BENCHMARKS.md, from perfreport.py --plot-dir:
#   gnuplot -e "dir='DIR'; out='OUTDIR'" bench/longkeys.gp
# makes OUTDIR/longkeys.svg (with the earlier build's zolocale lines when
# DIR/long_before.dat is there).
set terminal svg size 800,500 dynamic enhanced font "sans,12" background rgb "white"
set grid
set logscale xy
set key top left
set output out . "/longkeys.svg"
set title "A hit against the length of its key (one key, looked up again and again)"
set xlabel "key bytes"
set ylabel "ns per lookup"
d = dir . "/long.dat"
b = dir . "/long_before.dat"
have_before = system("test -s '" . b . "' && echo 1 || echo 0") + 0
cmd = "plot d u 1:2 w lp lw 2 pt 7 lc rgb '#1f77b4' t 'zolocale', " . \
      "d u 1:4 w lp lw 2 pt 6 dt 2 lc rgb '#1f77b4' t 'zolocale, in a context', " . \
      "d u 1:3 w lp lw 2 pt 7 lc rgb '#d62728' t 'glibc gettext', " . \
      "d u 1:5 w lp lw 2 pt 6 dt 2 lc rgb '#d62728' t 'glibc pgettext'"
if (have_before) cmd = cmd . \
      ", b u 1:2 w lp lw 1 pt 7 lc rgb '#9ecae1' t 'zolocale before', " . \
      "b u 1:3 w lp lw 1 pt 6 dt 2 lc rgb '#9ecae1' t 'zolocale before, in a context'"
eval cmd
