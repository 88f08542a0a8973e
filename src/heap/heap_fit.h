/* SPDX-License-Identifier: MIT */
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
** Rules of the unit:
**  1. The arena must be changed by nothing else between he_fit_begin and
**     the last he_fit_alloc; the record uses no memory beyond itself.
**  2. Every choice is the one he_alloc's walk, newest first, would make, so
**     the arena comes out block for block and piece for piece the same.
**  3. Pieces are not zero-filled: the caller writes them.
**  4. Hidden; built on the arena's block internals (heap_block.h) only.
*/
#ifndef ZOLOCALE_HEAP_FIT_H
#define ZOLOCALE_HEAP_FIT_H

#include "private.h"

#include <stdint.h>

#include "heap/heap_block.h"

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
ZO_PRIVATE void he_fit_begin(HeFit *fx, HeBlock **hpp, uint32_t least);

/*
** he_alloc(fx->hpp, &piece, nb, 0) with the same block chosen, the same
** piece carved and the same block added: the piece, or null when no
** memory can be had (arena unchanged) or nb exceeds the largest piece.
** nb is at least fx->least.
*/
ZO_PRIVATE void *he_fit_alloc(HeFit *fx, uint32_t nb);

/*
** he_fit_alloc with its usual case, the newest block has room, inline in
** the caller's loop, kept apart from he_fit_alloc for the loader's speed
** (one call per entry saved); every other case is he_fit_alloc's.  The
** loader comparison test holds the arena it builds to he_alloc's.
*/
static inline void *he_fit_take(HeFit *fx, uint32_t nb)
{
    uint32_t n = static_cast<uint32_t>(he_round_up(nb));
    HeBlock *blk = *fx->hpp;
    if (__builtin_expect(blk != nullptr && nb <= HE_MAX_PIECE && blk->left >= n && nb >= fx->least, 1))
        return he_carve(blk, n);
    return he_fit_alloc(fx, nb);
}

#endif /* ZOLOCALE_HEAP_FIT_H */
