/* SPDX-License-Identifier: MIT */
/*
** The catalogue's lookup index (catindex.cpp): open addressing over a hash
** of the key (the whole of a short key, the start of a long one), beside
** the chains of one catalogue table.  It maps each
** distinct key to the entry that the chain walk finds for it (the newest of
** equal keys), so both ways of looking up return the same entry.
**
** Rules of the unit:
**  1. An index answers for the table it was built from, as long as that
**     table is unchanged: the catalogue registers its table with the
**     symbol table (hs_watch) and asks before each use (hs_watching).
**  2. Its memory is an anonymous mapping, not malloc: the arena heap stays
**     the only user of malloc and free.  Without a mapping there is no
**     index, and the chains answer.
**  3. Lookups only read it; builds, installs and releases run one at a
**     time, as loads do.  Each catalogue value (catalog.h) holds its own.
**  4. Hidden; it reads tables through the public record only, so the tests
**     can build it on tables of their own.
*/
#ifndef ZOLOCALE_CATINDEX_H
#define ZOLOCALE_CATINDEX_H

#include "private.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "zolocale/hash.h"
#include "zolocale/locale.h"

/*
** One slot: the key's index hash, its length (ZO_INDEX_LONG_KEY for a key
** of that length or more, compared without it) and its entry; entry null
** when empty.  On 64-bit targets the length fills what was padding.
*/
struct ZoIndexSlot {
    uint32_t hash;
    uint32_t len;
    const MsgEntry *entry;
};

#define ZO_INDEX_LONG_KEY UINT32_MAX

struct ZoIndex {
    const SymTab *table;        /* the table it was built from; null: none */
    ZoIndexSlot *slots;         /* mask + 1 slots, at most half of them used */
    size_t mask;                /* slots - 1; the slot count is a power of 2 */
    size_t bytes;               /* size of the mapping that holds the slots,
                                   which may be more than they need */
};

/*
** Catalogues with fewer entries are left to the chains: below about 800
** entries (chains of 4 links on average) a walk is as fast as hashing the
** whole key, and the index would cost memory for nothing.  A build may set
** another value to measure where the index starts to pay (BENCHMARKS.md).
*/
#ifndef ZO_INDEX_MIN_ENTRIES
#define ZO_INDEX_MIN_ENTRIES 800
#endif

/*
** Whether the first and the last sizeof(W) bytes of the n bytes at a and b
** are equal, which for sizeof(W) <= n <= 2 * sizeof(W) is all of them.
*/
template <class W>
static inline bool zo_same_ends(const char *a, const char *b, size_t n)
{
    W a0, b0, a1, b1;
    memcpy(&a0, a, sizeof a0);
    memcpy(&b0, b, sizeof b0);
    memcpy(&a1, a + n - sizeof a1, sizeof a1);
    memcpy(&b1, b + n - sizeof b1, sizeof b1);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

/*
** Whether the n bytes at a and b are equal: short runs (the usual key)
** compared in a few loads without a call, longer ones by memcmp.  Reads
** only the n bytes of each.
*/
static inline bool zo_same(const char *a, const char *b, size_t n)
{
    if (n >= 8)
        return n > 16 ? memcmp(a, b, n) == 0 : zo_same_ends<uint64_t>(a, b, n);
    if (n >= 4)
        return zo_same_ends<uint32_t>(a, b, n);
    for (size_t i = 0; i < n; i++)
        if (a[i] != b[i])
            return false;
    return true;
}

/*
** Whether the NUL-terminated text k is context (clen bytes), the byte
** 0x04, then key: compared in pieces, never reading past k's NUL.
*/
static inline bool zo_key_is_ctx(const char *k, const char *context, size_t clen,
                                 const char *key)
{
    /* The first byte first: most texts of a chain differ there, with no call. */
    if (k[0] != (clen > 0 ? context[0] : '\x04'))
        return false;
    return strncmp(k, context, clen) == 0 && k[clen] == '\x04' && strcmp(k + clen + 1, key) == 0;
}

/*
** The same for a text k whose length len is known (an entry the loader
** carved: see zo_table_find_ctx_carved), with the lengths clen and klen
** of context and key: no byte of k is read unless the lengths agree, and
** then the runs are compared with their lengths known.
*/
static inline bool zo_key_is_ctx_n(const char *k, size_t len, const char *context, size_t clen,
                                   const char *key, size_t klen)
{
    return len == clen + 1 + klen && k[clen] == '\x04' && zo_same(k, context, clen) &&
           zo_same(k + clen + 1, key, klen);
}

extern "C" {
/*
** Build into *ix an index of the catalogue table tabp (its entries are
** MsgEntry records hashed by keyhash), replacing what *ix held (all zero:
** nothing) and reusing its memory when that fits.  0, or -1 when no
** memory can be had; *ix then holds nothing.
*/
ZO_PRIVATE int zo_index_build(ZoIndex *ix, const SymTab *tabp);

/* Give back the memory of *ix and leave it holding no index. */
ZO_PRIVATE void zo_index_release(ZoIndex *ix);

/* The entry of key in the index *ix, which holds one; null when none. */
ZO_PRIVATE const MsgEntry *zo_index_find(const ZoIndex *ix, const char *key);

/* The entry of "context\x04key" in *ix, which holds an index; null when none. */
ZO_PRIVATE const MsgEntry *
zo_index_find_ctx(const ZoIndex *ix, const char *context, const char *key);

/*
** Make *ix (all zero, or an index whose memory may be reused) the index of
** tabp, a table just loaded; small tables and a failed allocation get
** none, and *ix then holds nothing.  Every entry of tabp must be one the
** loader carved (zo_load_table), its value right behind its key's NUL:
** the key lengths are taken from that.  With hashed set, tabp's chains
** are open as the loader leaves them, each link's word its key's hash
** (catload.h): they are closed, index or none.
*/
ZO_PRIVATE void zo_index_install(ZoIndex *ix, SymTab *tabp, bool hashed);

/*
** Open every chain of tabp, a table that the loader is filling, its links
** linked as hsAddSym links them: each link's word (hs_link_open) becomes
** its key's index hash, the key's length taken as zo_index_install takes
** it.  The loader then links the rest of its entries open.
*/
ZO_PRIVATE void zo_index_open_chains(SymTab *tabp);
}

#endif /* ZOLOCALE_CATINDEX_H */
