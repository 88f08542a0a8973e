#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Print the tables of bench_keys and bench_fresh (Markdown), each figure
against its peer, and optionally every figure against an earlier build.

    perfreport.py RESULTS_DIR [--before DIR] [--plot-dir DIR]

RESULTS_DIR holds the Google Benchmark JSON files of one run (bench_keys.json,
bench_fresh.json, bench_lookup.json, bench_load.json).  --before: the same
files of an earlier build, run in the same session; every benchmark of
bench_lookup and bench_load that both have is compared.  --plot-dir: write
long.dat (the long-key table) and, with --before, long_before.dat for
longkeys.gp.
"""
import argparse
import json
import os
import re
import sys

from report import fmt_ns as fmt, geomean


def load(path):
    """name -> median real time in ns (the median aggregate, else the run)."""
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        doc = json.load(f)
    out, runs = {}, {}
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    for b in doc.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        t = b["real_time"] * scale[b.get("time_unit", "ns")]
        name = re.sub(r"/(manual_time|iterations:\d+)", "", b.get("run_name", b["name"]))
        if b.get("aggregate_name") == "median":
            out[name] = t
        elif b.get("run_type", "iteration") == "iteration":
            runs.setdefault(name, []).append(t)
    for name, ts in runs.items():
        if name not in out:
            ts.sort()
            out[name] = ts[len(ts) // 2]
    return out


def names(t, prefix):
    seen = []
    for k in t:
        if k.startswith(prefix):
            mid = k.split("/")[1]
            if mid not in seen:
                seen.append(mid)
    return seen


def ratio_table(t, title, head, prefix, ways, digits, worst):
    """A table by catalogue of three figures, ours first, and ours over each of
    the other two (the second ratio with digits decimals), with their geomean."""
    print(f"### {title}\n")
    print(head)
    print("|---|---:|---:|---:|---:|---:|")
    r1, r2 = [], []
    for n in names(t, prefix):
        a, b, c = (t.get(f"{prefix}{n}/{w}") for w in ways)
        if None in (a, b, c):
            continue
        r1.append(a / b)
        r2.append(a / c)
        print(f"| {n} | {fmt(a)} | {fmt(b)} | {fmt(c)} | {a / b:.2f} | {a / c:.{digits}f} |")
    if r1:
        most = f" (worst {max(r1):.2f})" if worst else ""
        print(f"| **geomean** | | | | **{geomean(r1):.2f}**{most} | **{geomean(r2):.{digits}f}** |\n")


def contexts(t):
    ratio_table(t, "Context hits (real catalogues with contexts)",
                "| catalogue | zo_pgetsymbol | plain hit of the joined key | glibc | ctx / plain | ctx / glibc |",
                "ctx/", ("zo", "zo_plain", "gettext"), 3, False)


def long_keys(t, plot_dir, then=None):
    print("### The long-key table (one key looked up again and again)\n")
    print("| key bytes | zo | glibc | zo / glibc | zo in a context | glibc pgettext | ctx / glibc |")
    print("|---:|---:|---:|---:|---:|---:|---:|")
    rows = []
    for n in sorted(names(t, "long/"), key=int):
        v = [t.get(f"long/{n}/{w}") for w in ("zo", "gettext", "zo_ctx", "gettext_ctx")]
        if None in v:
            continue
        rows.append((int(n), *v))
        print(f"| {n} | {fmt(v[0])} | {fmt(v[1])} | {v[0] / v[1]:.2f} | {fmt(v[2])} | {fmt(v[3])} "
              f"| {v[2] / v[3]:.2f} |")
    if len(rows) >= 2:
        (a, za, *_), (b, zb, *_) = rows[-2], rows[-1]
        print(f"\nPlain hits cost {(zb - za) / (b - a):.4f} ns a byte between {a} and {b} bytes; "
              f"the worst ratio to glibc is {max(r[1] / r[2] for r in rows):.2f} (plain), "
              f"{max(r[3] / r[4] for r in rows):.2f} (context).\n")
    if plot_dir:
        os.makedirs(plot_dir, exist_ok=True)
        with open(os.path.join(plot_dir, "long.dat"), "w") as f:
            f.write("# bytes zo gettext zo_ctx gettext_ctx (ns)\n")
            for r in rows:
                f.write(" ".join(str(x) for x in r) + "\n")
        before_path = os.path.join(plot_dir, "long_before.dat")
        if then:
            with open(before_path, "w") as f:
                f.write("# bytes zo zo_ctx of the earlier build (ns)\n")
                for r in rows:
                    z, c = then.get(f"long/{r[0]}/zo"), then.get(f"long/{r[0]}/zo_ctx")
                    if z and c:
                        f.write(f"{r[0]} {z} {c}\n")
        elif os.path.exists(before_path):
            os.remove(before_path)


def reloads(t):
    ratio_table(t, "Loads in a running process (load and first lookup)",
                "| catalogue | zo | fgets cut | glibc (a new directory name) | zo / cut | zo / glibc |",
                "reload/", ("zo", "cut", "gettext"), 2, True)


def fresh(t):
    print("### From a fresh process to the first lookup\n")
    print("| catalogue | zo | glibc | zo / glibc |")
    print("|---|---:|---:|---:|")
    r = []
    for n in names(t, "fresh/"):
        z, g = t.get(f"fresh/{n}/zo"), t.get(f"fresh/{n}/gettext")
        if None in (z, g):
            continue
        r.append(z / g)
        print(f"| {n} | {fmt(z)} | {fmt(g)} | {z / g:.2f} |")
    if r:
        print(f"| **geomean** | | | **{geomean(r):.2f}** (worst {max(r):.2f}) |\n")


def loads_vs_cut(t):
    print("### Text loads against the line-cutting pass (bench_load)\n")
    print("| catalogue | zo_setlocale | fgets cut | ratio | declared | ratio |")
    print("|---|---:|---:|---:|---:|---:|")
    r = []
    for n in names(t, "load/"):
        z, c, d = (t.get(f"load/{n}/{w}") for w in ("zo", "fgets", "declared"))
        if None in (z, c):
            continue
        r.append(z / c)
        dd = f"| {fmt(d)} | {d / c:.2f} |" if d else "| | |"
        print(f"| {n} | {fmt(z)} | {fmt(c)} | {z / c:.2f} {dd}")
    if r:
        print(f"| **geomean** | | | **{geomean(r):.2f}** (worst {max(r):.2f}) | | |\n")


def before(now, then):
    print("### Against the earlier build, same session (now / before)\n")
    groups = {}
    for k, v in now.items():
        if k in then and ("/zo" in k or k.endswith("/declared")):
            g = k.split("/")[0] + ("/" + k.split("/")[-1] if k.split("/")[-1] in
                                   ("declared", "zo_ctx", "zo_plain") else "")
            groups.setdefault(g, []).append(v / then[k])
    print("| benchmarks | count | geomean | worst |")
    print("|---|---:|---:|---:|")
    for g, r in sorted(groups.items()):
        print(f"| {g} | {len(r)} | {geomean(r):.2f} | {max(r):.2f} |")
    print()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("results")
    ap.add_argument("--before")
    ap.add_argument("--plot-dir")
    args = ap.parse_args()
    t = {}
    for f in ("bench_keys", "bench_fresh", "bench_lookup", "bench_load"):
        t.update(load(os.path.join(args.results, f + ".json")))
    if not t:
        sys.exit(f"perfreport.py: no results in {args.results}")
    then = {}
    if args.before:
        for f in ("bench_keys", "bench_fresh", "bench_lookup", "bench_load"):
            then.update(load(os.path.join(args.before, f + ".json")))
    contexts(t)
    long_keys(t, args.plot_dir, then)
    loads_vs_cut(t)
    reloads(t)
    fresh(t)
    if then:
        before(t, then)


if __name__ == "__main__":
    main()
