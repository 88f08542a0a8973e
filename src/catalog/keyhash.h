/* SPDX-License-Identifier: MIT */
/*
** The lookup index's hash of a key (catindex.cpp), inline for the index and
** for the loader, which hashes each key while its line is at hand.
**
** Rules of the unit:
**  1. One hash, of the text as one run (OneRun) or of context, 0x04 and
**     key where they lie (Joined): the same value for the same bytes.
**  2. Every read lies within the text: no byte past its end is touched.
**  3. Private to the library's sources, hidden in the library.
*/
#ifndef ZOLOCALE_KEYHASH_H
#define ZOLOCALE_KEYHASH_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

/* One word of up to 8 key bytes, read without alignment. */
static inline uint64_t load64(const unsigned char *p)
{
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

static inline uint64_t load32(const unsigned char *p)
{
    uint32_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

static inline uint64_t rotl(uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

/*
** One word of key bytes, mixed on its own: the product of its two halves
** (each offset by a constant, so a zero half does not zero the product),
** plus the word itself.  A 32 x 32 -> 64-bit multiply, one instruction on
** 32-bit ARM as well, and independent of every other word.
*/
static inline uint64_t mix(uint64_t w)
{
    uint64_t p = uint64_t(uint32_t(w) ^ 0x9e3779b9u) * uint64_t(uint32_t(w >> 32) ^ 0x7f4a7c15u);
    return p + w;
}

/* Fold a mixed word into the running state: a rotation and an exclusive or. */
static inline uint64_t fold(uint64_t h, uint64_t w)
{
    return rotl(h, 23) ^ mix(w);
}

/*
** The last 1..8 bytes of a text (0: none) as one word, from src's reads
** at at: read so that no byte outside the text is touched (overlapping
** reads for 4 bytes and more).
*/
template <class Source>
static inline uint64_t tail_word(const Source &src, size_t at, size_t left)
{
    if (left == 8)
        return src.word(at);
    if (left >= 4)
        return src.half(at) | (src.half(at + left - 4) << 32);
    if (left > 0)
        return uint64_t(src.byte(at)) | (uint64_t(src.byte(at + left / 2)) << 8) |
               (uint64_t(src.byte(at + left - 1)) << 16);
    return 0;
}

/*
** The text to hash, as one run of n bytes or as the three runs context,
** 0x04, key: the bytes of the joined text read where they lie, never
** copied.  A word that lies in one run is one load; only the word that
** spans the end of the context, the 0x04 and the start of the key is
** gathered byte by byte.  Every read lies within the text.
*/
struct OneRun {
    const unsigned char *p;
    uint64_t word(size_t at) const { return load64(p + at); }
    uint64_t half(size_t at) const { return load32(p + at); }
    unsigned byte(size_t at) const { return p[at]; }
    uint64_t tail(size_t at, size_t left) const { return tail_word(*this, at, left); }
    /* Fold into *h the words before the last 1..8 of n bytes; their end. */
    size_t fold_words(uint64_t *h, size_t n) const
    {
        size_t at = 0;
        for (; at + 8 < n; at += 8)
            *h = fold(*h, load64(p + at));
        return at;
    }
};

/*
** The first len bytes at p (len at most 8) as the low bytes of a word, the
** others zero: reads only those bytes (two overlapping loads from 4 bytes
** on: the bytes they both see are equal).
*/
static inline uint64_t first_bytes(const unsigned char *p, size_t len)
{
    if (len == 8)
        return load64(p);
    if (len >= 4)
        return load32(p) | (load32(p + len - 4) << (8 * (len - 4)));
    uint64_t w = 0;
    if (len > 0)
        w = uint64_t(p[0]) | (uint64_t(p[len / 2]) << (8 * (len / 2))) |
            (uint64_t(p[len - 1]) << (8 * (len - 1)));
    return w;
}

struct Joined {
    const unsigned char *ctx, *key;
    size_t clen, klen; /* the key's bytes start at clen + 1 */
    /*
    ** The len bytes (at most 8) of the joined text from at, where they
    ** span the context's end (at <= clen < at + len), as the low bytes of
    ** a word: the context's last r bytes, the 0x04, the key's first len -
    ** r - 1, each part read where it lies and shifted into place (bytes
    ** are little-endian in a word).
    */
    __attribute__((always_inline)) uint64_t window(size_t at, size_t len) const
    {
        size_t r = clen - at, m = len - r - 1;
        uint64_t lo = clen >= 8 ? (r > 0 ? load64(ctx + clen - 8) >> (8 * (8 - r)) : 0)
                                : first_bytes(ctx + clen - r, r);
        uint64_t hi = m == 0 ? 0 : (klen >= 8 ? load64(key) : first_bytes(key, m)) << (8 * (r + 1));
        return lo | (uint64_t(0x04) << (8 * r)) | hi;
    }
    uint64_t word(size_t at) const
    {
        if (at + 8 <= clen)
            return load64(ctx + at);
        if (at > clen)
            return load64(key + (at - clen - 1));
        return window(at, 8);
    }
    /*
    ** The tail as tail_word reads it, from the key alone where it lies in
    ** the key, else from the window of its left bytes.
    */
    uint64_t tail(size_t at, size_t left) const
    {
        if (at > clen)
            return tail_word(OneRun{key + (at - clen - 1)}, 0, left);
        uint64_t w = window(at, left);
        if (left == 8)
            return w;
        if (left >= 4)
            return (w & 0xffffffffu) | (((w >> (8 * (left - 4))) & 0xffffffffu) << 32);
        return (w & 0xffu) | (((w >> (8 * (left / 2))) & 0xffu) << 8) |
               (((w >> (8 * (left - 1))) & 0xffu) << 16);
    }
    /*
    ** As OneRun::fold_words, the runs one after the other: the context's
    ** words, the word that spans its end, then the key's words, each run
    ** read in a plain loop.
    */
    size_t fold_words(uint64_t *h, size_t n) const
    {
        size_t at = 0;
        for (; at + 8 <= clen && at + 8 < n; at += 8)
            *h = fold(*h, load64(ctx + at));
        if (at + 8 >= n)
            return at;
        *h = fold(*h, window(at, 8)); /* at <= clen < at + 8 */
        at += 8;
        const unsigned char *k = key + (at - clen - 1);
        for (; at + 8 < n; at += 8, k += 8)
            *h = fold(*h, load64(k));
        return at;
    }
};

/* Texts up to this length are hashed whole; longer ones by their start. */
#define FULL_HASH 128u

/*
** A hash of a text of n bytes, read from src.  Up to FULL_HASH bytes
** every byte counts: eight at a time, each word mixed apart from the
** others, so the multiplies overlap and only a rotation and an exclusive
** or wait on the previous word; the last 1..8 bytes are one more word,
** read so that no byte outside the text is touched (overlapping reads for
** 4 bytes and more).  The length goes into the seed, so texts that differ
** only in trailing bytes that an overlapping read sees twice still differ.
**
** A longer text is hashed by its first FULL_HASH bytes and its length,
** with a seed of its own: a lookup then finds the rest of its length with
** strlen and confirms a candidate of that length with memcmp, two fast
** passes and no hash over the rest.  Long texts that share their first
** FULL_HASH bytes and their length share a hash (an index takes a few of
** them at most: MOST_OF_ONE_HASH) and are told apart there.
**
** Ends with a full avalanche, so the low bits that pick the slot depend
** on every byte read.
*/
static inline uint32_t finish(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    h *= 0x9e3779b97f4a7c15ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

/* The hash of a text of n bytes, n at most FULL_HASH. */
template <class Source>
__attribute__((always_inline)) static inline uint32_t hash_short(const Source &src, size_t n)
{
    uint64_t h = 0x243f6a8885a308d3ull ^ (uint64_t(n) * 0xff51afd7ed558ccdull);
    size_t at = src.fold_words(&h, n);
    return finish(fold(h, src.tail(at, n - at)));
}

/* The hash of a text of n bytes, longer than FULL_HASH: its first FULL_HASH and n. */
template <class Source>
__attribute__((always_inline)) static inline uint32_t hash_long(const Source &src, size_t n)
{
    uint64_t h = 0x452821e638d01377ull ^ (uint64_t(n) * 0xff51afd7ed558ccdull);
    (void)src.fold_words(&h, FULL_HASH + 1); /* the words of [0, FULL_HASH) */
    return finish(h);
}

template <class Source>
static inline uint32_t hash_of(const Source &src, size_t n)
{
    return n <= FULL_HASH ? hash_short(src, n) : hash_long(src, n);
}

/* The index's hash of the n bytes at key. */
static inline uint32_t zo_index_hash(const char *key, size_t n)
{
    return hash_of(OneRun{reinterpret_cast<const unsigned char *>(key)}, n);
}

#endif /* ZOLOCALE_KEYHASH_H */
