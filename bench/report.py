#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Print the ratio table from Google Benchmark JSON results.

    report.py [--compiler TEXT] [--build-type T] [--warm LOADS.json]
              [--plot-dir DIR] RESULTS.json...

Each time is the median over the repetitions (or the single run).  Each
ratio is ours over the named peer or floor: below 1 means ours is faster.
--warm names a second run of bench_load made with malloc keeping freed
memory; --plot-dir writes the figures of the pictures there (plots.gp
draws them).
"""
import argparse
import datetime
import json
import math
import os
import platform


def load(paths):
    times, counters, context = {}, {}, {}
    for path in paths:
        if os.path.getsize(path) == 0:
            continue  # a binary that ran nothing
        with open(path) as f:
            doc = json.load(f)
        context = context or doc.get("context", {})
        for b in doc["benchmarks"]:
            if b.get("error_occurred"):
                continue
            agg = b.get("aggregate_name")
            if b.get("run_type") == "aggregate" and agg != "median":
                continue
            name = b.get("run_name", b["name"])
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            times[name] = b["real_time"] * scale
            counters[name] = {k: v for k, v in b.items() if isinstance(v, (int, float))}
    return times, counters, context


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.lower().startswith(("model name", "hardware", "cpu model")):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def fmt_ns(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} us"
    return f"{ns:.1f} ns"


def geomean(xs):
    xs = [x for x in xs if x > 0]
    return math.exp(sum(math.log(x) for x in xs) / len(xs)) if xs else float("nan")


class Table:
    def __init__(self, title, header):
        self.title, self.header, self.rows = title, header, []

    def add(self, *cells):
        self.rows.append([str(c) for c in cells])

    def print(self):
        if not self.rows:
            return
        print(f"\n### {self.title}\n")
        print("| " + " | ".join(self.header) + " |")
        print("|" + "|".join("---" for _ in self.header) + "|")
        for r in self.rows:
            print("| " + " | ".join(r) + " |")


def load_goals(goal, ratio, real, what):
    """The load goals: the geometric mean over the real catalogues, and every one."""
    over = [x for x in real if x in ratio]
    if over:
        goal(f"load{what}: zo/fgets floor, geometric mean over the real catalogues",
             geomean([ratio[x] for x in over]), 1.0)
    if ratio:
        worst = max(ratio, key=ratio.get)
        goal(f"load{what}: zo/fgets floor on every catalogue (worst: {worst})", ratio[worst], 1.5)


def write_plot_data(outdir, t, c, cats, load_cats, warm, before):
    """lookup_syn.dat, lookup_real.dat: entries, the six lookup times (ns)
    and those of zo in the earlier run; load.dat: file bytes and time per
    line (ns) of zo, the fgets floor, ifstream+umap, zo and the floor with
    malloc keeping freed memory, and zo in the earlier run.  Rows in
    ascending size; NaN where a figure is missing."""
    os.makedirs(outdir, exist_ok=True)
    nan = float("nan")
    cols = [(k, i) for i in ("zo", "gettext", "umap") for k in ("hit", "miss")]
    for kind, keep in (("syn", lambda x: x.startswith("syn")), ("real", lambda x: not x.startswith("syn"))):
        rows = []
        for cat in cats:
            vals = [t.get(f"{k}/{cat}/{i}") for k, i in cols]
            if keep(cat) and None not in vals:
                vals += [before.get(f"{k}/{cat}/zo", nan) for k in ("hit", "miss")]
                rows.append((int(c[f"hit/{cat}/zo"].get("entries", 0)), cat, vals))
        with open(os.path.join(outdir, f"lookup_{kind}.dat"), "w") as f:
            f.write("# entries " + " ".join(f"{i}_{k}" for k, i in cols) +
                    " zo_hit_before zo_miss_before catalogue\n")
            for n, cat, vals in sorted(rows):
                f.write(f"{n} " + " ".join(f"{v:.3f}" for v in vals) + f" {cat}\n")
    rows = []
    for cat in load_cats:
        vals = [t.get(f"load/{cat}/{i}") for i in ("zo", "fgets", "ifstream")]
        if None in vals:
            continue
        vals += [warm.get(f"load/{cat}/{i}", nan) for i in ("zo", "fgets")]
        vals.append(before.get(f"load/{cat}/zo", nan))
        lines = c[f"load/{cat}/zo"].get("lines", 1)
        rows.append((int(c[f"load/{cat}/zo"].get("file_bytes", 0)), cat, [v / lines for v in vals]))
    with open(os.path.join(outdir, "load.dat"), "w") as f:
        f.write("# file_bytes zo fgets ifstream zo_warm fgets_warm zo_before catalogue\n")
        for n, cat, vals in sorted(rows):
            f.write(f"{n} " + " ".join(f"{v:.3f}" for v in vals) + f" {cat}\n")
    with open(os.path.join(outdir, "have.gp"), "w") as f:
        f.write(f"warm = {1 if warm else 0}\nbefore = {1 if before else 0}\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--compiler", default="unknown")
    ap.add_argument("--build-type", default="unknown")
    ap.add_argument("--warm")
    ap.add_argument("--plot-dir")
    ap.add_argument("--before", help="an earlier run's results directory, drawn beside this one")
    ap.add_argument("results", nargs="+")
    args = ap.parse_args()
    t, c, ctx = load(args.results)
    goals = []

    def goal(text, value, limit):
        goals.append((text, value, limit, value <= limit))

    print(f"## Run of {datetime.date.today().isoformat()}\n")
    print(f"- CPU: {cpu_model()}, {os.cpu_count()} cores"
          f" (benchmark library: {ctx.get('num_cpus', '?')} CPUs at {ctx.get('mhz_per_cpu', '?')} MHz,"
          f" scaling {'on' if ctx.get('cpu_scaling_enabled') else 'off'},"
          f" load average at the start {' '.join(f'{x:.1f}' for x in ctx.get('load_avg', []))})")
    print(f"- Compiler: {args.compiler}; build type {args.build_type}")
    print(f"- C library: {' '.join(platform.libc_ver())}; kernel {platform.system()} {platform.release()}"
          f" ({platform.machine()})")
    print("- Times are medians of the repetitions; a ratio is ours / the peer (below 1: ours is faster).")

    cats = []
    for name in t:
        parts = name.split("/")
        if parts[0] == "hit" and parts[1] not in cats:
            cats.append(parts[1])
    real = [x for x in cats if not x.startswith("syn")]
    for kind in ("hit", "miss"):
        tab = Table(f"Lookups, {'hits' if kind == 'hit' else 'misses'} (time per lookup)",
                    ["catalogue", "entries", "zo", "gettext", "zo/gettext", "umap", "zo/umap"])
        ratios = {}
        for cat in cats:
            zo, gt, um = (t.get(f"{kind}/{cat}/{i}") for i in ("zo", "gettext", "umap"))
            if zo is None or gt is None or um is None:
                continue
            ratios[cat] = zo / gt
            n = int(c[f"{kind}/{cat}/zo"].get("entries", 0))
            tab.add(cat, n, fmt_ns(zo), fmt_ns(gt), f"{zo / gt:.3f}", fmt_ns(um), f"{zo / um:.2f}")
        tab.print()
        over = [x for x in real if x in ratios] or list(ratios)
        if over:
            gm = geomean([ratios[x] for x in over])
            which = "real catalogues" if real else "synthetic catalogues (no real ones)"
            print(f"\nGeometric mean of zo/gettext over the {which}: {gm:.3f}")
            what = 'hits' if kind == 'hit' else 'misses'
            goal(f"lookup {what}: zo/gettext, geometric mean over the {which}", gm,
                 0.2 if kind == "hit" else 0.05)
            worst = max(over, key=ratios.get)
            goal(f"lookup {what}: zo/gettext on every real catalogue (worst: {worst})", ratios[worst],
                 0.4 if kind == "hit" else 0.15)
        if "syn100000" in ratios:
            goal(f"lookup {'hits' if kind == 'hit' else 'misses'}: zo/gettext at 100 000 entries",
                 ratios["syn100000"], 0.5)

    load_cats = []
    for name in t:
        parts = name.split("/")
        if parts[0] == "load" and parts[2] == "zo" and parts[1] not in load_cats:
            load_cats.append(parts[1])

    tab = Table("Loads (time per line) and memory (bytes per catalogue byte)",
                ["catalogue", "lines", "zo", "fgets floor", "zo/fgets", "ifstream+umap",
                 "zo/ifstream", "zo arena B/B", "umap B/B"])
    load_ratio = {}
    for cat in load_cats:
        name = f"load/{cat}/zo"
        zo, fl, ifs = (t.get(f"load/{cat}/{i}") for i in ("zo", "fgets", "ifstream"))
        if zo is None or fl is None or ifs is None:
            continue
        lines = c[name].get("lines", 1)
        load_ratio[cat] = zo / fl
        tab.add(cat, int(lines), fmt_ns(zo / lines), fmt_ns(fl / lines), f"{zo / fl:.2f}",
                fmt_ns(ifs / lines), f"{zo / ifs:.2f}",
                f"{c[name].get('bytes_per_file_byte', float('nan')):.2f}",
                f"{c[f'load/{cat}/ifstream'].get('bytes_per_file_byte', float('nan')):.2f}")
    tab.print()
    load_goals(goal, load_ratio, real, "")

    tab = Table("Plural lookups and declared loads",
                ["catalogue", "ngetsymbol", "ngettext", "zo/ngettext", "zo n/zo hit",
                 "declared load/line", "declared/plain"])
    for cat in sorted(set(cats) | set(load_cats)):
        zn, gn, zh = (t.get(k) for k in (f"plural/{cat}/zo", f"plural/{cat}/gettext", f"hit/{cat}/zo"))
        dz, pz = t.get(f"load/{cat}/declared"), t.get(f"load/{cat}/zo")
        if zn is None and dz is None:
            continue
        lines = c[f"load/{cat}/zo"].get("lines", 1) if pz is not None else 1
        tab.add(cat, fmt_ns(zn) if zn else "-", fmt_ns(gn) if gn else "-",
                f"{zn / gn:.2f}" if zn and gn else "-", f"{zn / zh:.2f}" if zn and zh else "-",
                fmt_ns(dz / lines) if dz and pz else "-", f"{dz / pz:.2f}" if dz and pz else "-")
    tab.print()

    warm_ratio = {}
    if args.warm:
        wt, wc, _ = load([args.warm])
        tab = Table("Loads with malloc keeping freed memory (time per line)",
                    ["catalogue", "lines", "zo", "fgets floor", "zo/fgets"])
        for cat in load_cats:
            zo, fl = wt.get(f"load/{cat}/zo"), wt.get(f"load/{cat}/fgets")
            if zo is None or fl is None:
                continue
            lines = wc[f"load/{cat}/zo"].get("lines", 1)
            warm_ratio[cat] = zo / fl
            tab.add(cat, int(lines), fmt_ns(zo / lines), fmt_ns(fl / lines), f"{zo / fl:.2f}")
        tab.print()
        load_goals(goal, warm_ratio, real, ", malloc keeping freed memory")

    if args.plot_dir:
        warm = load([args.warm])[0] if args.warm else {}
        before = {}
        if args.before:
            before = load([os.path.join(args.before, f) for f in sorted(os.listdir(args.before))
                           if f.startswith("bench_") and f.endswith(".json")])[0]
        write_plot_data(args.plot_dir, t, c, cats, load_cats, warm, before)

    for group, what in (("arena", "malloc keeping freed memory"),):
        tab = Table(f"Arena: N pieces of 8..64 bytes, then release, {what} (time per piece)",
                    ["pieces", "he", "he + he_prealloc", "bump floor", "he/bump", "he_prealloc/bump",
                     "he/pmr", "he/obstack", "he/malloc"])
        for n in ("10000", "1000000"):
            he, hp = t.get(f"{group}/{n}/he"), t.get(f"{group}/{n}/he_prealloc")
            peers = [t.get(f"{group}/{n}/{p}") for p in ("bump", "pmr", "obstack", "malloc")]
            if he is None or hp is None or None in peers:
                continue
            per = int(n)
            tab.add(n, fmt_ns(he / per), fmt_ns(hp / per), fmt_ns(peers[0] / per),
                    f"{he / peers[0]:.2f}", f"{hp / peers[0]:.2f}",
                    *[f"{he / p:.2f}" for p in peers[1:]])
            if n == "10000":
                goal("arena, 10 000 pieces: he/bump", he / peers[0], 1.3)
        tab.print()

    for sort in ("ssort", "assort"):
        head = ["count", "zo", "inline, same gaps", "zo/inline"]
        if sort == "ssort":
            head += ["inline, byte exchange", "zo/inline bytes"]
        head += ["qsort", "zo/qsort", "std::sort", "zo/std::sort", "comparisons zo / qsort / std::sort"]
        tab = Table(f"{sort} ({'int32 elements' if sort == 'ssort' else 'pointers to strings, strcmp'})", head)
        for n in ("10000", "100000"):
            zo, inl, qs, st = (t.get(f"{sort}/{n}/{i}") for i in ("zo", "inline", "qsort", "std_sort"))
            if None in (zo, inl, qs, st):
                continue
            cm = [int(c[f"{sort}/{n}/{i}"].get("cmps", 0)) for i in ("zo", "qsort", "std_sort")]
            row = [n, fmt_ns(zo), fmt_ns(inl), f"{zo / inl:.3f}"]
            byt = t.get(f"{sort}/{n}/inline_bytes")
            if sort == "ssort":
                row += [fmt_ns(byt), f"{zo / byt:.3f}"] if byt else ["-", "-"]
            row += [fmt_ns(qs), f"{zo / qs:.2f}", fmt_ns(st), f"{zo / st:.2f}", " / ".join(map(str, cm))]
            tab.add(*row)
            goal(f"{sort}, {n} elements: zo/inline", zo / inl, 1.1)
        tab.print()

    tab = Table("hsPtab: sorted listing against table order", ["symbols", "sorted", "table order", "sorted/table"])
    for n in ("1000", "10000"):
        s, o = t.get(f"ptab/{n}/sorted"), t.get(f"ptab/{n}/table")
        if s and o:
            tab.add(n, fmt_ns(s), fmt_ns(o), f"{s / o:.1f}")
    tab.print()

    # bench_switch: catalogues by name and locale lists.
    named = [n.split("/")[1] for n in t if n.startswith("dhit/") and n.endswith("/d")]
    tab = Table("Catalogues by name and chains (time per lookup)",
                ["catalogue", "entries", "zo_dgetsymbol hit", "zo_getsymbol hit", "d/plain",
                 "miss, chain of two", "miss, one file", "two/one"])
    d_ratio, chain_ratio = {}, {}
    for cat in named:
        dh, ph = t.get(f"dhit/{cat}/d"), t.get(f"dhit/{cat}/plain")
        two, one = t.get(f"chain/{cat}/two"), t.get(f"chain/{cat}/one")
        if None in (dh, ph, two, one):
            continue
        d_ratio[cat], chain_ratio[cat] = dh / ph, two / one
        tab.add(cat, int(c[f"dhit/{cat}/d"].get("entries", 0)), fmt_ns(dh), fmt_ns(ph),
                f"{dh / ph:.2f}", fmt_ns(two), fmt_ns(one), f"{two / one:.2f}")
    tab.print()
    if d_ratio:
        worst = max(d_ratio, key=d_ratio.get)
        goal(f"zo_dgetsymbol hit / zo_getsymbol hit, every catalogue (worst: {worst})",
             d_ratio[worst], 1.2)
        worst = max(chain_ratio, key=chain_ratio.get)
        goal(f"miss along a chain of two files / a miss in one, every catalogue (worst: {worst})",
             chain_ratio[worst], 2.2)
    ks = sorted({int(n.split("/")[1]) for n in t if n.startswith("switch/")})
    tab = Table("zo_switchlocale of K catalogues against their loads (time per switch)",
                ["K", "zo_switchlocale + zo_collect", "K loads", "switch/loads"])
    sw_ratio = {}
    for k in ks:
        sl, ld = t.get(f"switch/{k}/list"), t.get(f"switch/{k}/loads")
        if sl is None or ld is None:
            continue
        sw_ratio[k] = sl / ld
        tab.add(k, fmt_ns(sl), fmt_ns(ld), f"{sl / ld:.3f}")
    tab.print()
    if sw_ratio:
        worst = max(sw_ratio, key=sw_ratio.get)
        goal(f"zo_switchlocale of K catalogues / their K loads (worst: K = {worst})",
             sw_ratio[worst], 1.1)

    print("\n### Goals\n")
    print("| goal | measured | limit | met |")
    print("|---|---|---|---|")
    for text, value, limit, ok in goals:
        print(f"| {text} | {value:.3f} | {limit} | {'yes' if ok else 'NO'} |")


if __name__ == "__main__":
    main()
