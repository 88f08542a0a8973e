#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Make a synthetic key=value catalogue from a fixed seed.

    gencat.py OUT (--entries N | --bytes B) [--seed S] [--keys FILE] [--po FILE]

Keys look like user-interface texts: one to eight made-up words, some with
a format directive or a colon; every key is unique.  The values are other
made-up words, a little longer, as translations tend to be.  The same
arguments always give the same file.
"""
import argparse
import random

import catfmt

SYLLABLES = ("ka ne to ri su ma lo pe di an er in or us el ab ob ut "
             "str pri tra gen ver ein aus bei mit nach").split()
TAILS = ("", "", "", "", ":", "...", " %s", " '%s'", " (%d)", "?", ".")


def word(rng):
    return "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(1, 4)))


def phrase(rng, nwords):
    text = " ".join(word(rng) for _ in range(nwords))
    return text[:1].upper() + text[1:]


def entries(rng, count=None, nbytes=None):
    seen, size = set(), 0
    while (count is not None and len(seen) < count) or \
          (nbytes is not None and size < nbytes):
        key = phrase(rng, rng.randint(1, 8)) + rng.choice(TAILS)
        if key in seen:
            continue
        seen.add(key)
        value = phrase(rng, rng.randint(1, 10)) + rng.choice(TAILS)
        size += len(key) + len(value) + 2
        yield key.encode(), value.encode()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    group = ap.add_mutually_exclusive_group(required=True)
    group.add_argument("--entries", type=int)
    group.add_argument("--bytes", type=int)
    ap.add_argument("--seed", type=int, default=8)
    ap.add_argument("--keys")
    ap.add_argument("--po")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    catfmt.write_outputs(entries(rng, args.entries, args.bytes), args.out, args.keys, args.po)


if __name__ == "__main__":
    main()
