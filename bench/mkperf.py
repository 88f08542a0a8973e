#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Make the data of bench_keys and bench_fresh inside the benchmark data
directory (beside what mkdata.py makes there).

    mkperf.py OUTDIR [--smoke]

OUTDIR/perf/ctx.txt      one NAME a line: a real catalogue with contexts
OUTDIR/cat/ctx-NAME.de   its plain entries and its context entries, as a
                         declared catalogue (a context key is written
                         CONTEXT\\x04KEY); keys/ctx-NAME.ctx its context keys,
                         one "CONTEXT<tab>KEY" a line; the .mo of the same
                         entries under mo/de/LC_MESSAGES
OUTDIR/cat/longkeys.de   1 000 short entries and, for every length of
                         LONG_LENGTHS, a key of that length and the same key
                         in a context (declared); keys/longkeys.long one
                         "LENGTH<tab>KEY" a line; its .mo
OUTDIR/perf/mo-N        links to mo/ (N up to LINKS): new directory names
                         that make glibc load a catalogue again
OUTDIR/perf/fresh.txt    one NAME a line: the largest real catalogues, whose
                         plain files mkdata.py's conventions name
                         cat/fresh-NAME.de, with the .mo of the same entries

Real catalogues: for the contexts, of every domain under ZO_BENCH_LOCALE_DIR
(default /usr/share/locale) the locale's .mo with most context entries, the
12 domains with most (at least 20; NAME is DOMAIN.LOCALE); for the
fresh-process loads the 20 largest German .mo files of ZO_BENCH_MO_DIR
(default /usr/share/locale/de/LC_MESSAGES).
--smoke makes only the long-key catalogue, with short lengths, and one
small synthetic catalogue for the fresh loads (NAME smoke).
"""
import argparse
import os
import subprocess
import sys

import catfmt
import mo2cat

LONG_LENGTHS = (8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192)
LINKS = 1200  # bench_keys: names of the .mo directory, one a reload by glibc
HERE = os.path.dirname(os.path.abspath(__file__))


def esc(text):
    """A text for a quoted key or value of a declared catalogue."""
    out = bytearray()
    for c in text:
        if c == 0x5C:
            out += b"\\\\"
        elif c == 0x22:
            out += b'\\"'
        elif c == 0x0A:
            out += b"\\n"
        elif c < 0x20 or c == 0x7F:
            out += b"\\x%02x" % c
        else:
            out.append(c)
    return bytes(out)


def po_string(text):
    out = text.replace(b"\\", b"\\\\").replace(b'"', b'\\"').replace(b"\n", b"\\n")
    out = out.replace(b"\t", b"\\t").replace(b"\r", b"\\r")
    return b'"' + out + b'"'


def write_declared(path, entries):
    """entries: (context or None, key, value)."""
    with open(path, "wb") as f:
        f.write(catfmt.DECLARATION)
        for ctx, key, value in entries:
            k = key if ctx is None else ctx + b"\x04" + key
            f.write(b'"' + esc(k) + b'"="' + esc(value) + b'"\n')


def write_mo(outdir, name, entries):
    po = os.path.join(outdir, "po", name + ".po")
    mo = os.path.join(outdir, "mo", "de", "LC_MESSAGES", name + ".mo")
    with open(po, "wb") as f:
        f.write(b'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for ctx, key, value in entries:
            if ctx is not None:
                f.write(b"msgctxt " + po_string(ctx) + b"\n")
            f.write(b"msgid " + po_string(key) + b"\nmsgstr " + po_string(value) + b"\n\n")
    subprocess.run(["msgfmt", "-o", mo, po], check=True)


def fresh(out, inputs):
    if not os.path.exists(out):
        return False
    t = os.path.getmtime(out)
    scripts = [os.path.join(HERE, s) for s in ("mkperf.py", "catfmt.py", "mo2cat.py")]
    return all(os.path.getmtime(p) < t for p in scripts + inputs)


def usable(text):
    """A text both sides hold alike: no NUL, valid UTF-8, not empty."""
    if not text or b"\0" in text:
        return False
    try:
        text.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return True


def mo_entries(path):
    """(context or None, key, value) of a .mo file, plurals left out."""
    pairs = []
    raw, _ = read_all(path)
    for msgid, msgstr in raw:
        if msgid == b"" or b"\0" in msgid or b"\0" in msgstr:
            continue
        ctx = None
        if b"\x04" in msgid:
            ctx, msgid = msgid.split(b"\x04", 1)
            if not usable(ctx):
                continue
        if usable(msgid) and usable(msgstr) and b"\x04" not in msgid:
            pairs.append((ctx, msgid, msgstr))
    return pairs


def read_all(path):
    """Every (msgid, msgstr) of a .mo in UTF-8, contexts and plurals kept."""
    import struct
    with open(path, "rb") as f:
        data = f.read()
    end = "<" if struct.unpack_from("<I", data)[0] == 0x950412DE else ">"
    _rev, count, orig, trans = struct.unpack_from(end + "4I", data, 4)

    def text(table, i):
        length, off = struct.unpack_from(end + "2I", data, table + 8 * i)
        return data[off:off + length]

    pairs = [(text(orig, i), text(trans, i)) for i in range(count)]
    header = next((v for k, v in pairs if k == b""), b"")
    charset = mo2cat.charset_of(header)
    if charset.upper().replace("-", "") != "UTF8":
        try:
            pairs = [(k.decode(charset).encode(), v.decode(charset).encode()) for k, v in pairs]
        except (LookupError, UnicodeDecodeError):
            return [], 0
    return pairs, 0


def context_count(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.count(b"\x04")


def with_contexts(root, most=12, least=20):
    """(contexts, DOMAIN.LOCALE, path) of the catalogues with the most
    context entries, one a domain (its locale with most), at most `most`."""
    best = {}
    for loc in sorted(os.listdir(root)):
        d = os.path.join(root, loc, "LC_MESSAGES")
        if not os.path.isdir(d):
            continue
        for f in os.listdir(d):
            path = os.path.join(d, f)
            if not f.endswith(".mo") or context_count(path) < least:
                continue
            n = sum(1 for c, _, _ in mo_entries(path) if c is not None)
            dom = f[:-3]
            if n >= least and n > best.get(dom, (0,))[0]:
                best[dom] = (n, dom + "." + loc, path)
    return sorted(best.values(), reverse=True)[:most]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("outdir")
    ap.add_argument("--smoke", action="store_true")
    args = ap.parse_args()
    out = args.outdir
    for sub in ("cat", "keys", "po", "mo/de/LC_MESSAGES", "perf"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)

    # The long-key catalogue: filler to get an index, then the long keys.
    lengths = LONG_LENGTHS[:6] if args.smoke else LONG_LENGTHS
    cat = os.path.join(out, "cat", "longkeys.de")
    if not fresh(cat, []):
        entries = [(None, b"filler key %d" % i, b"Fuellwert %d" % i) for i in range(1000)]
        keys = []
        for n in lengths:
            base = (b"Usage: long help text of %d bytes, line after line. " % n) * (n // 40 + 1)
            key = base[:n]
            entries.append((None, key, b"Lang %d" % n))
            entries.append((b"menu|long", key, b"Kontext %d" % n))
            keys.append(b"%d\t" % n + key)
        write_declared(cat, entries)
        with open(os.path.join(out, "keys", "longkeys.long"), "wb") as f:
            f.write(b"".join(k + b"\n" for k in keys))
        write_mo(out, "longkeys", entries)

    modir = os.environ.get("ZO_BENCH_MO_DIR", "/usr/share/locale/de/LC_MESSAGES")
    root = os.environ.get("ZO_BENCH_LOCALE_DIR", "/usr/share/locale")
    ctx_names, fresh_names = [], []
    if not args.smoke and os.path.isdir(modir):
        mos = sorted(f for f in os.listdir(modir) if f.endswith(".mo"))
        for count, name, path in with_contexts(root):
            cat = os.path.join(out, "cat", "ctx-" + name + ".de")
            if not fresh(cat, [path]):
                entries = mo_entries(path)
                write_declared(cat, entries)
                with open(os.path.join(out, "keys", "ctx-" + name + ".ctx"), "wb") as k:
                    k.write(b"".join(c + b"\t" + m + b"\n" for c, m, _ in entries
                                     if c is not None and b"\n" not in c + m and b"\t" not in c))
                write_mo(out, "ctx-" + name, entries)
            ctx_names.append(name)
        largest = sorted(mos, key=lambda f: os.path.getsize(os.path.join(modir, f)), reverse=True)
        for f in largest[:20]:
            name = f[:-3]
            path = os.path.join(modir, f)
            cat = os.path.join(out, "cat", "fresh-" + name + ".de")
            if not fresh(cat, [path]):
                kept = [(None, k, v) for c, k, v in mo_entries(path)
                        if c is None and catfmt.format_line(k, v) is not None]
                with open(cat, "wb") as c:
                    c.write(b"".join(catfmt.format_line(k, v) + b"\n" for _, k, v in kept))
                with open(os.path.join(out, "keys", "fresh-" + name + ".keys"), "wb") as k:
                    k.write(b"".join(key + b"\n" for _, key, _ in kept))
                write_mo(out, "fresh-" + name, kept)
            fresh_names.append(name)
        print(f"  {len(ctx_names)} catalogues with contexts, {len(fresh_names)} for fresh loads",
              file=sys.stderr)
    if args.smoke:  # one small catalogue, so that the fresh loads run too
        kept = [(None, b"smoke key %d" % i, b"Rauchwert %d" % i) for i in range(200)]
        with open(os.path.join(out, "cat", "fresh-smoke.de"), "wb") as c:
            c.write(b"".join(catfmt.format_line(k, v) + b"\n" for _, k, v in kept))
        with open(os.path.join(out, "keys", "fresh-smoke.keys"), "wb") as k:
            k.write(b"".join(key + b"\n" for _, key, _ in kept))
        write_mo(out, "fresh-smoke", kept)
        fresh_names.append("smoke")
    for i in range(1, LINKS + 1):  # directory names for glibc's reloads
        link = os.path.join(out, "perf", "mo-%d" % i)
        if not os.path.islink(link):
            os.symlink("../mo", link)
    with open(os.path.join(out, "perf", "ctx.txt"), "w") as f:
        f.writelines(n + "\n" for n in ctx_names)
    with open(os.path.join(out, "perf", "fresh.txt"), "w") as f:
        f.writelines(n + "\n" for n in fresh_names)


if __name__ == "__main__":
    main()
