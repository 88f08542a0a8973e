#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Make the benchmarks' data directory.

    mkdata.py OUTDIR [--smoke]

OUTDIR/cat/NAME.de    key=value catalogues (catalogue NAME, locale "de")
OUTDIR/cat/NAME-declared.de  the same entries as a declared catalogue
OUTDIR/cat/NAME-plural.de    each entry of a looked-up catalogue made a
                      plural entry of three forms (declared, Polish rule),
                      and mo/de/LC_MESSAGES/NAME-plural.mo the same
OUTDIR/keys/NAME.keys their keys, one a line
OUTDIR/mo/de/LC_MESSAGES/NAME.mo  the same entries compiled with msgfmt
OUTDIR/catalogs.txt   one "NAME KIND" a line; KIND is real, synthetic
                      (looked up and loaded) or load (loaded only)

Real catalogues are the German .mo files named by ZO_BENCH_MO (default:
grep coreutils postgres-15 iso_639-3) that exist under ZO_BENCH_MO_DIR
(default /usr/share/locale/de/LC_MESSAGES); the synthetic ones are always
made.  --smoke makes only small synthetic ones.  Files already made from
the same inputs are kept.
"""
import argparse
import os
import subprocess
import sys

import catfmt
import gencat
import mo2cat

HERE = os.path.dirname(os.path.abspath(__file__))


def fresh(out, inputs):
    """Is out newer than every input (and this directory's scripts)?"""
    if not os.path.exists(out):
        return False
    scripts = [os.path.join(HERE, s) for s in ("catfmt.py", "gencat.py", "mo2cat.py", "mkdata.py")]
    t = os.path.getmtime(out)
    return all(os.path.getmtime(p) < t for p in scripts + inputs)


def make(outdir, name, kind, entries_fn, inputs):
    cat = os.path.join(outdir, "cat", name + ".de")
    keys = os.path.join(outdir, "keys", name + ".keys")
    po = os.path.join(outdir, "po", name + ".po")
    mo = os.path.join(outdir, "mo", "de", "LC_MESSAGES", name + ".mo")
    declared = os.path.join(outdir, "cat", name + "-declared.de")
    plural = os.path.join(outdir, "cat", name + "-plural.de")
    plural_po = os.path.join(outdir, "po", name + "-plural.po")
    plural_mo = os.path.join(outdir, "mo", "de", "LC_MESSAGES", name + "-plural.mo")
    last = plural_mo if kind != "load" else declared
    if not fresh(last, inputs):
        lookups = kind != "load"
        kept, skipped = catfmt.write_outputs(entries_fn(), cat, keys, po if lookups else None,
                                             declared, plural if lookups else None,
                                             plural_po if lookups else None)
        print(f"  {name}: {kept} entries ({skipped} not representable)", file=sys.stderr)
        if lookups:
            subprocess.run(["msgfmt", "-o", mo, po], check=True)
            subprocess.run(["msgfmt", "-o", plural_mo, plural_po], check=True)
    return f"{name} {kind}\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("outdir")
    ap.add_argument("--smoke", action="store_true")
    args = ap.parse_args()
    for sub in ("cat", "keys", "po", "mo/de/LC_MESSAGES"):
        os.makedirs(os.path.join(args.outdir, sub), exist_ok=True)

    manifest = []
    if not args.smoke:
        modir = os.environ.get("ZO_BENCH_MO_DIR", "/usr/share/locale/de/LC_MESSAGES")
        names = os.environ.get("ZO_BENCH_MO", "grep coreutils postgres-15 iso_639-3").split()
        for name in names:
            path = os.path.join(modir, name + ".mo")
            if not os.path.exists(path):
                print(f"  {path}: absent, skipped", file=sys.stderr)
                continue
            manifest.append(make(args.outdir, name, "real",
                                 lambda path=path: mo2cat.entries(path)[0], [path]))

    sizes = (100, 1000) if args.smoke else (100, 1000, 10000, 100000)
    for n in sizes:
        manifest.append(make(args.outdir, f"syn{n}", "synthetic",
                             lambda n=n: gencat.entries(gencat.random.Random(n), count=n), []))
    big = 200_000 if args.smoke else 20_000_000
    manifest.append(make(args.outdir, "syn20mb" if not args.smoke else "synload", "load",
                         lambda: gencat.entries(gencat.random.Random(20), nbytes=big), []))
    with open(os.path.join(args.outdir, "catalogs.txt"), "w") as f:
        f.writelines(manifest)


if __name__ == "__main__":
    main()
