/* SPDX-License-Identifier: MIT */
/*
** zolocale arena heap.
**
** We take memory from malloc in large blocks and carve one piece at a time
** from the newest block that has room; single pieces are never released.
**
** Rules of the unit:
**  1. An arena is nothing but a handle variable of the caller's that holds
**     the newest block, or NULL while the arena is empty.  The caller owns
**     the variable and sets it to NULL before first use and after he_free.
**  2. he_prealloc, he_alloc, he_mark, he_truncate and he_max_free take the
**     address of the handle; he_free, he_trim and he_total_size take its
**     value, the newest block.
**  3. A piece stays valid until its arena is released (he_free), rolled
**     back past it (he_truncate) or emptied (he_trim).  Pieces never move.
**  4. Every piece is a multiple of HE_ROUNDING bytes (4 on 32-bit targets,
**     the pointer width elsewhere) and starts at such a multiple from the
**     start of its block.
**  5. Run-time failures return HE_ENOMEM and leave the arena usable and
**     unchanged.  Programming errors (negative sizes, null result
**     addresses, a block or mark with a wrong magic) abort the process
**     through the C library's assertion routine, in every build.
**  6. No locks: an arena is used from one thread at a time.
*/
#ifndef ZOLOCALE_HEAP_H
#define ZOLOCALE_HEAP_H

#include <stdint.h>
#include "zolocale/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status: no memory could be had for the request. */
#define HE_ENOMEM (-30000001)

#define HE_BLOCK_MAGIC 0x50414548u /* "HEAP" in memory, little-endian */
#define HE_MARK_MAGIC  0x4b4d5048u /* "HPMK" in memory, little-endian */

/* Smallest (standard) and largest block sizes, header included. */
#define HE_BLOCK_MIN 8184u
#define HE_BLOCK_MAX 4194296u

/* Piece sizes are rounded up to a multiple of this. */
#define HE_ROUNDING (sizeof(void *) > 4 ? sizeof(void *) : 4)

/* Header at the start of every block. */
typedef struct HeBlock {
    uint32_t magic;        /* always HE_BLOCK_MAGIC */
    uint32_t size;         /* bytes taken from malloc, header included */
    uint32_t left;         /* free bytes: always the block's last `left` bytes */
    struct HeBlock *next;  /* next older block of the arena; NULL in the oldest */
} HeBlock;

/* A mark record; it lives inside the arena that it marks. */
typedef struct HeMark {
    uint32_t magic;        /* always HE_MARK_MAGIC */
    HeBlock *block;        /* the arena's newest block when the mark was taken */
    uint32_t left;         /* that block's `left` before the record was carved */
} HeMark;

/* The application's own arena handle; the library never touches it. */
ZO_API extern HeBlock *gbAppHeap;

/*
** Make sure some block of the arena *hp has at least nb free bytes, adding
** a block when none has.  nb is used as given (no rounding) and must be 0
** or more.  Returns 0, or HE_ENOMEM when malloc fails or nb is more than
** the largest block can hold; the arena is then unchanged.
*/
ZO_API int32_t he_prealloc(HeBlock **hp, int32_t nb);

/*
** Carve nb bytes, rounded up to HE_ROUNDING, from the newest block of *hp
** that has room (first fit, newest first), adding a block when none has.
** Non-zero `zero` fills the piece with zero bytes.  Returns 0 with the
** piece in *pptr; HE_ENOMEM when malloc fails (*pptr untouched) or when
** the request exceeds the largest block (*pptr set to NULL).
*/
ZO_API int32_t he_alloc(HeBlock **hp, void **pptr, int32_t nb, int zero);

/*
** Give every block of the arena whose newest block is hep back to free.
** hep may be NULL.  The caller's handle variable is not changed.
*/
ZO_API void he_free(HeBlock *hep);

/*
** Take a mark of the non-empty arena *hep and store it in *hmk.  The
** record costs one piece of sizeof(HeMark) bytes of the arena.  Returns 0,
** or HE_ENOMEM (with *hmk untouched) when the record needs a new block and
** malloc fails.
*/
ZO_API int32_t he_mark(HeBlock **hep, HeMark **hmk);

/*
** Roll the arena *hep back to the mark hmk (the value he_mark stored, not
** its address): blocks added since are freed, the marked block returns to
** its fill point at mark time and the regained space is filled with 0xC5.
** Spends hmk and every mark taken after it.
*/
ZO_API void he_truncate(HeBlock **hep, HeMark *hmk);

/* Empty every block of the arena whose newest block is hep; keep them all. */
ZO_API void he_trim(HeBlock *hep);

/* The largest free count over the blocks of *hp; 0 for an empty arena. */
ZO_API uint32_t he_max_free(HeBlock **hp);

/* Bytes taken from malloc by the arena whose newest block is hep. */
ZO_API uint32_t he_total_size(HeBlock *hep);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_HEAP_H */
