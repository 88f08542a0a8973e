// SPDX-License-Identifier: MIT
/*
** First fit with an index (see heap_fit.h).  Every choice below is the one
** the walk newest first would make: the newest block when it has room;
** else the newest older block with room, found in the tree (a block
** outside the tree and newer than the tail is dead, so it could not have
** been chosen); else the first block of the tail with room; else a new
** block.
*/
#include <string.h>

#include "heap/heap_fit.h"

/* Set leaf i to v and the maxima above it. */
static void fit_set(HeFit *fx, uint32_t i, uint32_t v)
{
    uint32_t j = HE_FIT_LEAVES + i;
    fx->most[j] = v;
    for (j >>= 1; j != 0; j >>= 1) {
        uint32_t a = fx->most[2 * j], b = fx->most[2 * j + 1];
        fx->most[j] = a > b ? a : b;
    }
}

/* Recompute the tree from the first n leaves' blocks; later leaves hold 0. */
static void fit_rebuild(HeFit *fx, uint32_t n)
{
    for (uint32_t i = 0; i < HE_FIT_LEAVES; i++)
        fx->most[HE_FIT_LEAVES + i] = i < n ? fx->leaf[i]->left : 0;
    for (uint32_t j = HE_FIT_LEAVES - 1; j != 0; j--) {
        uint32_t a = fx->most[2 * j], b = fx->most[2 * j + 1];
        fx->most[j] = a > b ? a : b;
    }
}

/* The newest leaf whose block has at least n free bytes, or -1. */
static int32_t fit_find(const HeFit *fx, uint32_t n)
{
    if (fx->most[1] < n)
        return -1;
    uint32_t j = 1;
    while (j < HE_FIT_LEAVES) {
        j = 2 * j + 1;          /* the newer half first */
        if (fx->most[j] < n)
            j--;                /* it has no room: the older half has */
    }
    return static_cast<int32_t>(j - HE_FIT_LEAVES);
}

/*
** Make room for one more leaf: drop dead leaves, then move the oldest live
** ones to the tail until half the leaves are free.  All leaves are older
** blocks from here on (a new newest block is about to be added).
*/
static void fit_compact(HeFit *fx)
{
    uint32_t live = 0;
    for (uint32_t i = 0; i < fx->count; i++)
        if (fx->leaf[i]->left >= fx->least)
            fx->leaf[live++] = fx->leaf[i];
    uint32_t keep = HE_FIT_LEAVES / 2;
    if (live > keep) {
        uint32_t moved = live - keep;
        for (uint32_t i = 0; i < moved; i++)
            if (fx->leaf[i]->left > fx->tail_most)
                fx->tail_most = fx->leaf[i]->left;
        fx->tail = fx->leaf[moved - 1]; /* the list goes on from here to the oldest */
        memmove(fx->leaf, fx->leaf + moved, keep * sizeof fx->leaf[0]);
        live = keep;
    }
    fx->count = live;
    fit_rebuild(fx, live);
}

void he_fit_begin(HeFit *fx, HeBlock **hpp, uint32_t least)
{
    HE_ASSERT(least > 0); /* an empty request would fit a dead block */
    fx->hpp = hpp;
    fx->least = least;
    uint32_t n = 0;
    for (HeBlock *blk = *hpp; blk != nullptr; blk = blk->next)
        if (++n == HE_FIT_LEAVES)
            break;
    /* The newest n blocks become the leaves, the rest the tail. */
    HeBlock *blk = *hpp;
    for (uint32_t i = n; i > 0; i--, blk = blk->next)
        fx->leaf[i - 1] = blk;
    fx->tail = blk;
    fx->tail_most = he_most_free(blk);
    fx->count = n;
    fit_rebuild(fx, n > 0 ? n - 1 : 0);
}

/* A new newest block for n bytes, carved from: the piece, or null. */
static void *fit_grow(HeFit *fx, uint32_t n)
{
    if (he_add_block(fx->hpp, n) != 0)
        return nullptr;
    if (fx->count == HE_FIT_LEAVES)
        fit_compact(fx);
    else if (fx->count > 0) /* the old newest block becomes an older one */
        fit_set(fx, fx->count - 1, fx->leaf[fx->count - 1]->left);
    fx->leaf[fx->count++] = *fx->hpp; /* its leaf stays 0 */
    return he_carve(*fx->hpp, n);
}

void *he_fit_alloc(HeFit *fx, uint32_t nb)
{
    HE_ASSERT(nb >= fx->least);
    uint32_t n = static_cast<uint32_t>(he_round_up(nb));
    if (n > HE_MAX_PIECE)
        return nullptr;
    HeBlock *newest = *fx->hpp;
    if (__builtin_expect(newest != nullptr && newest->left >= n, 1))
        return he_carve(newest, n);
    int32_t i = fit_find(fx, n);
    if (i >= 0) {
        HeBlock *blk = fx->leaf[i];
        char *piece = he_carve(blk, n);
        fit_set(fx, static_cast<uint32_t>(i), blk->left);
        return piece;
    }
    if (fx->tail_most >= n) { /* the tail holds a fit: walk to it */
        HeBlock *blk = fx->tail;
        while (blk->left < n)
            blk = blk->next;
        char *piece = he_carve(blk, n);
        fx->tail_most = he_most_free(fx->tail);
        return piece;
    }
    return fit_grow(fx, n);
}
