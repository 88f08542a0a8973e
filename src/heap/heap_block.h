/* SPDX-License-Identifier: MIT */
/*
** Inside an arena block: what the arena heap (heap.cpp) and the fit
** allocator (heap_fit.cpp) share.
**
** Rules of the unit:
**  1. A block's first size - left bytes are its header and the pieces
**     handed out, its last `left` bytes are free; a piece is carved from
**     the front of the free bytes and never given back alone.
**  2. Every piece size is rounded up by he_round_up, nowhere else.
**  3. Hidden, and about blocks only: nothing here knows tables or
**     catalogues.
*/
#ifndef ZOLOCALE_HEAP_BLOCK_H
#define ZOLOCALE_HEAP_BLOCK_H

#include "private.h"

#include <stddef.h>
#include <stdint.h>

#include "check.h"
#include "zolocale/heap.h"

/* Bytes of every block taken by its header. */
#define HE_HEADER ((uint32_t)sizeof(HeBlock))
/* The largest piece any block can hold. */
#define HE_MAX_PIECE (HE_BLOCK_MAX - HE_HEADER)

/*
** The magic numbers as the assertion texts show them.  A failed check
** reports its expression with the number written out ("hp->magic ==
** 0x50414548"), the text users and tests see, so the checks below spell the
** number in their text and compare with the named constant; the static
** assertions keep the two the same.
*/
#define HE_BLOCK_MAGIC_TEXT "0x50414548"
#define HE_MARK_MAGIC_TEXT "0x4b4d5048"
static_assert(HE_BLOCK_MAGIC == 0x50414548u, "HE_BLOCK_MAGIC_TEXT shows the block magic");
static_assert(HE_MARK_MAGIC == 0x4b4d5048u, "HE_MARK_MAGIC_TEXT shows the mark magic");

/* Check that the block *p (an expression such as hp or (*hep)) carries the magic. */
#define HE_CHECK_BLOCK_IN(func, p)                                             \
    ZO_CHECK_TEXT("heap", func, (p)->magic == HE_BLOCK_MAGIC,                  \
                  #p "->magic == " HE_BLOCK_MAGIC_TEXT)
#define HE_CHECK_BLOCK(p) HE_CHECK_BLOCK_IN(__func__, p)
/* Check that the mark record m (an object, not a pointer) carries the magic. */
#define HE_CHECK_MARK(m)                                                       \
    ZO_CHECK_TEXT("heap", __func__, (m).magic == HE_MARK_MAGIC,                \
                  #m ".magic == " HE_MARK_MAGIC_TEXT)

/*
** n rounded up to a multiple of HE_ROUNDING.  Callers keep n well below
** the limit of its type (at most INT32_MAX), so the sum never wraps.
*/
static inline size_t he_round_up(size_t n)
{
    return (n + HE_ROUNDING - 1) & ~(HE_ROUNDING - 1);
}

/* Carve n bytes (already rounded) from blk, which has room for them. */
static inline char *he_carve(HeBlock *blk, uint32_t n)
{
    char *piece = reinterpret_cast<char *>(blk) + (blk->size - blk->left);
    blk->left -= n;
    return piece;
}

/*
** Add a new newest block to the arena *hpp that holds nb bytes (at most
** HE_MAX_PIECE), its size chosen as for he_alloc.  0, or HE_ENOMEM with
** the arena unchanged.
*/
ZO_PRIVATE int32_t he_add_block(HeBlock **hpp, uint32_t nb);

/* The largest free count of the blocks from blk on along the list; 0 for none. */
ZO_PRIVATE uint32_t he_most_free(const HeBlock *blk);

#endif /* ZOLOCALE_HEAP_BLOCK_H */
