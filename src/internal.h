/* SPDX-License-Identifier: MIT */
/*
** Names shared between the library's units.  Everything here is hidden:
** the shared library exports only what the public headers declare.
*/
#ifndef ZOLOCALE_INTERNAL_H
#define ZOLOCALE_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "zolocale/heap.h"

/*
** The C library's assertion routine.  <assert.h> declares it only without
** NDEBUG, and our assertions stay on in every build, so declare it here.
*/
extern "C" [[noreturn]] void __assert_fail(const char *assertion, const char *file,
                                           unsigned int line, const char *function) noexcept;

/*
** Check expr; on failure report its text, the unit, the line and the plain
** function name (__func__, not a C++ signature) and abort.
*/
#define ZO_CHECK_IN(unit, func, expr)                                          \
    (__builtin_expect(!!(expr), 1) ? (void)0                                   \
                                   : __assert_fail(#expr, unit, __LINE__, func))

/* The same with a reported text of its own, for a test that is stricter. */
#define ZO_CHECK_TEXT(unit, func, cond, text)                                  \
    (__builtin_expect(!!(cond), 1) ? (void)0                                   \
                                   : __assert_fail(text, unit, __LINE__, func))

/*
** Check that a pointer is not null, reporting the customary C text
** "x != ((void *)0)".  The C++ spelling of the test (nullptr) also works
** for function pointers, which cannot be compared with a void pointer.
*/
#define ZO_NONNULL_IN(unit, func, x)                                           \
    ZO_CHECK_TEXT(unit, func, (x) != nullptr, #x " != ((void *)0)")

#define HE_ASSERT(expr) ZO_CHECK_IN("heap", __func__, expr)
#define HS_ASSERT(expr) ZO_CHECK_IN("hash", __func__, expr)
#define HE_NONNULL(x) ZO_NONNULL_IN("heap", __func__, x)
#define HS_NONNULL(x) ZO_NONNULL_IN("hash", __func__, x)

/* Bytes of every block taken by its header. */
#define HE_HEADER ((uint32_t)sizeof(HeBlock))
/* The largest piece any block can hold. */
#define HE_MAX_PIECE (HE_BLOCK_MAX - HE_HEADER)

/*
** The catalogue's lookup index (catindex.cpp): open addressing over a hash
** of the whole key, beside the chains of one catalogue table.  It maps each
** distinct key to the entry that the chain walk finds for it (the newest of
** equal keys), so both ways of looking up return the same entry.
*/
struct MsgEntry;
struct SymTab;

/* One slot: the key's index hash and its entry; entry null when empty. */
struct ZoIndexSlot {
    uint32_t hash;
    const struct MsgEntry *entry;
};

struct ZoIndex {
    const struct SymTab *table; /* the table it answers for; null: none */
    ZoIndexSlot *slots;         /* mask + 1 slots, at most half of them used */
    size_t mask;                /* slots - 1; the slot count is a power of 2 */
    size_t bytes;               /* size of the mapping that holds the slots,
                                   which may be more than they need */
};

/*
** The current catalogue's index, in zero-filled static storage (no index
** until a load builds one).  Written only by loads, unloads and the
** stale marking of zo_index_touch; lookups only read it.
*/
__attribute__((visibility("hidden"))) extern ZoIndex zo_catindex;

/*
** Catalogues with fewer entries are left to the chains: below about 800
** entries (chains of 4 links on average) a walk is as fast as hashing the
** whole key, and the index would cost memory for nothing.  A build may set
** another value to measure where the index starts to pay (BENCHMARKS.md).
*/
#ifndef ZO_INDEX_MIN_ENTRIES
#define ZO_INDEX_MIN_ENTRIES 800
#endif

extern "C" {
/* The index's hash of the n bytes at key. */
__attribute__((visibility("hidden"))) uint32_t zo_index_hash(const char *key, size_t n);

/*
** Build into *ix an index of the catalogue table tabp (its entries are
** MsgEntry records hashed by keyhash), replacing what *ix held (all zero:
** nothing) and reusing its memory when that fits.  0, or -1 when no
** memory can be had; *ix then holds nothing.
*/
__attribute__((visibility("hidden"))) int zo_index_build(ZoIndex *ix, const struct SymTab *tabp);

/* Give back the memory of *ix and leave it holding no index. */
__attribute__((visibility("hidden"))) void zo_index_release(ZoIndex *ix);

/* The entry of key in the index *ix, which holds one; null when none. */
__attribute__((visibility("hidden"))) const struct MsgEntry *zo_index_find(const ZoIndex *ix,
                                                                          const char *key);

/*
** Replace the current catalogue's index with one for tabp, the table just
** installed; small tables and a failed allocation get none.
*/
__attribute__((visibility("hidden"))) void zo_index_install(const struct SymTab *tabp);
}

/*
** hsAddSym and hsDelSym call this with their table: a change to the indexed
** table makes the index stale, and lookups walk the chains again.  Other
** tables keep it.  hsMakeTab calls it too: a table made where the indexed
** one was (its arena emptied and reused) is not the indexed table.
*/
static inline void zo_index_touch(const struct SymTab *tabp)
{
    if (tabp == zo_catindex.table)
        zo_catindex.table = nullptr;
}

#endif /* ZOLOCALE_INTERNAL_H */
