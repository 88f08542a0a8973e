#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Convert a compiled message catalogue (.mo) into a key=value catalogue.

    mo2cat.py IN.mo OUT [--keys FILE] [--po FILE]

Entries with plural forms or a context are skipped, and so is every text
that the key=value format cannot represent (see catfmt.format_line).  The
texts are written as UTF-8; a catalogue in another charset is recoded.
"""
import argparse
import struct
import sys

import catfmt


def read_mo(path):
    """The (msgid, msgstr) byte pairs of a .mo file, header first, and the
    number skipped for plural forms or contexts."""
    with open(path, "rb") as f:
        data = f.read()
    magic = struct.unpack_from("<I", data)[0]
    if magic == 0x950412DE:
        end = "<"
    elif magic == 0xDE120495:
        end = ">"
    else:
        raise ValueError(f"{path}: not a .mo file")
    _rev, count, orig_off, trans_off = struct.unpack_from(end + "4I", data, 4)

    def text(table, i):
        length, off = struct.unpack_from(end + "2I", data, table + 8 * i)
        return data[off:off + length]

    pairs, plural_ctx = [], 0
    for i in range(count):
        msgid, msgstr = text(orig_off, i), text(trans_off, i)
        if b"\0" in msgid or b"\x04" in msgid or b"\0" in msgstr:
            plural_ctx += 1  # plural forms, or a context
            continue
        pairs.append((msgid, msgstr))
    return pairs, plural_ctx


def charset_of(header):
    for line in header.split(b"\n"):
        if line.lower().startswith(b"content-type:") and b"charset=" in line:
            return line.split(b"charset=", 1)[1].strip().decode("ascii")
    return "UTF-8"


def entries(path):
    """The plain entries of a .mo file as UTF-8 (key, value) pairs, and the
    number skipped for plural forms or contexts."""
    pairs, plural_ctx = read_mo(path)
    header = next((v for k, v in pairs if k == b""), b"")
    charset = charset_of(header)
    recode = charset.upper().replace("-", "") != "UTF8"
    out = []
    for key, value in pairs:
        if key == b"":
            continue  # the header
        if recode:
            key, value = key.decode(charset).encode(), value.decode(charset).encode()
        out.append((key, value))
    return out, plural_ctx


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("mo")
    ap.add_argument("out")
    ap.add_argument("--keys")
    ap.add_argument("--po")
    args = ap.parse_args()

    pairs, plural_ctx = entries(args.mo)
    kept, skipped = catfmt.write_outputs(pairs, args.out, args.keys, args.po)
    print(f"{args.mo}: {kept} entries, {skipped} not representable, "
          f"{plural_ctx} plural or context", file=sys.stderr)


if __name__ == "__main__":
    main()
