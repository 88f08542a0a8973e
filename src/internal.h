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
** Add a new newest block to the arena *hpp that holds nb bytes (at most
** HE_MAX_PIECE), its size chosen as for he_alloc.  0, or HE_ENOMEM with
** the arena unchanged.
*/
int32_t he_add_block(HeBlock **hpp, uint32_t nb);

/*
** First fit with an index, for an arena that one caller fills alone.
**
** he_fit_alloc picks exactly the block that he_alloc would pick (the newest
** block with room, or a new one) without walking every block.  The newest
** block is tried first, as he_alloc does.  Older blocks are the leaves of a
** max tree over their free counts, oldest on the left, so the newest older
** block with room is one descent away.  A block with fewer than `least`
** bytes free is dead: no request of the caller can ever fit it, so it can
** leave the index.  When the leaves run out, dead blocks go and the oldest
** live ones move to the tail, the rest of the list behind the leaves, whose
** largest free count is kept exact so that it is walked only when it does
** hold a fit.
**
** The arena must be changed by nothing else between he_fit_begin and the
** last he_fit_alloc.  The record uses no memory beyond itself.
*/
#define HE_FIT_LEAVES 64 /* a power of two */
typedef struct HeFit {
    HeBlock **hpp;                  /* the arena being filled */
    uint32_t least;                 /* every request is at least this many bytes */
    uint32_t count;                 /* leaves in use; the last is the newest block */
    HeBlock *leaf[HE_FIT_LEAVES];   /* indexed blocks, oldest first */
    uint32_t most[2 * HE_FIT_LEAVES]; /* max tree: node 1 the root, leaf i at
                                       HE_FIT_LEAVES + i; the newest block's
                                       leaf holds 0, it is tried directly */
    HeBlock *tail;                  /* newest block older than every leaf, or null */
    uint32_t tail_most;             /* largest free count from tail on */
} HeFit;

/* Start indexing the arena *hpp (empty or not) for requests of least bytes or more. */
void he_fit_begin(HeFit *fx, HeBlock **hpp, uint32_t least);

/*
** he_alloc(fx->hpp, &piece, nb, 0) with the same block chosen, the same
** piece carved and the same block added: the piece, or null when no
** memory can be had (arena unchanged) or nb exceeds the largest piece.
** nb is at least fx->least.
*/
void *he_fit_alloc(HeFit *fx, uint32_t nb);

/* he_fit_alloc with its usual case, the newest block has room, written in. */
static inline void *he_fit_take(HeFit *fx, uint32_t nb)
{
    uint32_t n = (nb + (uint32_t)HE_ROUNDING - 1) & ~((uint32_t)HE_ROUNDING - 1);
    HeBlock *blk = *fx->hpp;
    if (__builtin_expect(blk != nullptr && nb <= HE_MAX_PIECE && blk->left >= n && nb >= fx->least, 1)) {
        char *piece = reinterpret_cast<char *>(blk) + (blk->size - blk->left);
        blk->left -= n;
        return piece;
    }
    return he_fit_alloc(fx, nb);
}

/* The chain count of every catalogue table. */
#define ZO_CATALOG_CHAINS 211u

struct SymTab;

/*
** Read the catalogue file open on fd to its end into the empty catalogue
** table tabp, whose arena the load has to itself.  0 at the end of the
** file; ZO_ENOMEM when an entry cannot be had; ZO_EOPEN on a read error.
*/
int32_t zo_read_catalog(int fd, struct SymTab *tabp);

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
** installed; small tables and a failed allocation get none.  Every entry
** of tabp must be one the loader carved (zo_read_catalog), its value right
** behind its key's NUL: the key lengths are taken from that.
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
