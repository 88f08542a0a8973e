// SPDX-License-Identifier: MIT
/*
** Arena heap.
**
** An arena is a list of blocks from malloc, newest first, held by a handle
** variable of the caller's.  Each block starts with a HeBlock header; its
** first size - left bytes are the header and the pieces handed out, its
** last `left` bytes are free.  A request is carved from the first block,
** newest first, that has room, and a block is added only when none has.
** Pieces are never released one by one.
*/
#include <stdlib.h>
#include <string.h>

#include "internal.h"
#include "zolocale/heap.h"

HeBlock *gbAppHeap;

/* nb rounded up to a multiple of HE_ROUNDING; nb <= INT32_MAX, so no wrap. */
static uint32_t round_up(uint32_t nb)
{
    return (nb + (uint32_t)HE_ROUNDING - 1) & ~((uint32_t)HE_ROUNDING - 1);
}

/*
** The size of a new block for a request of nb bytes: the smallest of the
** ten classes (1 << i) - 8, i = 13..22, that holds the header and nb.
*/
static uint32_t block_size(uint32_t nb)
{
    uint32_t size = HE_BLOCK_MIN;
    while (size < HE_BLOCK_MAX && size - HE_HEADER < nb)
        size = 2 * size + 8; /* (1 << (i + 1)) - 8 */
    return size;
}

/*
** The first block from hp on, newest first, with at least nb free bytes,
** or NULL.  Every block passed over must carry the magic; the failure is
** reported as coming from func, the public call doing the search.
*/
static HeBlock *first_fit(HeBlock *hp, uint32_t nb, const char *func)
{
    for (; hp != nullptr; hp = hp->next) {
        if (hp->left >= nb)
            return hp;
        ZO_CHECK_IN("heap", func, hp->magic == 0x50414548);
    }
    return nullptr;
}

/* Add a new newest block that holds nb bytes (nb <= HE_MAX_PIECE). */
int32_t he_add_block(HeBlock **hpp, uint32_t nb)
{
    uint32_t size = block_size(nb);
    HeBlock *blk = static_cast<HeBlock *>(malloc(size));
    if (blk == nullptr)
        return HE_ENOMEM;
    blk->next = *hpp;
    blk->magic = HE_BLOCK_MAGIC;
    blk->left = size - HE_HEADER;
    blk->size = size;
    *hpp = blk;
    return 0;
}

/* he_prealloc for a count already checked: see the header. */
static int32_t prealloc(HeBlock **hpp, uint32_t nb, const char *func)
{
    if (first_fit(*hpp, nb, func) != nullptr)
        return 0;
    if (nb > HE_MAX_PIECE) /* no block could ever hold it: add none */
        return HE_ENOMEM;
    return he_add_block(hpp, nb);
}

extern "C" int32_t he_prealloc(HeBlock **hpp, int32_t nb)
{
    HE_ASSERT(nb >= 0);
    return prealloc(hpp, static_cast<uint32_t>(nb), __func__);
}

/* Carve n bytes (already rounded) from blk, which has room for them. */
static inline int32_t carve(HeBlock *blk, void **pptr, uint32_t n, int zero)
{
    char *piece = reinterpret_cast<char *>(blk) + (blk->size - blk->left);
    blk->left -= n;
    *pptr = piece;
    if (zero)
        memset(piece, 0, n);
    return 0;
}

/*
** he_alloc when the newest block cannot hold n bytes: the first older
** block with room, or else a new one.  Kept out of line, and reached by a
** tail call, so that the usual case in he_alloc stays a few instructions.
*/
__attribute__((noinline)) static int32_t alloc_slow(HeBlock **hpp, void **pptr, uint32_t n,
                                                    int zero)
{
    HeBlock *hp = *hpp;
    if (hp != nullptr) {
        ZO_CHECK_IN("heap", "he_alloc", hp->magic == 0x50414548);
        hp = first_fit(hp->next, n, "he_alloc");
    }
    if (hp == nullptr) {
        if (he_add_block(hpp, n) != 0)
            return HE_ENOMEM; /* *pptr untouched */
        hp = *hpp;
    }
    return carve(hp, pptr, n, zero);
}

extern "C" int32_t he_alloc(HeBlock **hpp, void **pptr, int32_t nb, int zero)
{
    HE_NONNULL(pptr);
    HE_ASSERT(nb >= 0);
    uint32_t n = round_up(static_cast<uint32_t>(nb));
    if (n > HE_MAX_PIECE) {
        *pptr = nullptr;
        return HE_ENOMEM;
    }
    /* First fit, newest first: usually the newest block has room. */
    HeBlock *hp = *hpp;
    if (__builtin_expect(hp == nullptr || hp->left < n, 0))
        return alloc_slow(hpp, pptr, n, zero);
    return carve(hp, pptr, n, zero);
}

extern "C" void he_free(HeBlock *hep)
{
    if (hep == nullptr)
        return;
    HE_ASSERT(hep->magic == 0x50414548);
    while (hep != nullptr) {
        HeBlock *next = hep->next;
        HE_ASSERT(hep->magic == 0x50414548);
        free(hep);
        hep = next;
    }
}

extern "C" int32_t he_mark(HeBlock **hep, HeMark **hmk)
{
    HE_NONNULL(hep);
    HE_NONNULL(*hep);
    HE_NONNULL(hmk);
    HE_ASSERT((*hep)->magic == 0x50414548);
    /* The snapshot is taken before the record itself is carved. */
    HeMark snap;
    memset(&snap, 0, sizeof snap); /* no undefined padding in the record */
    snap.magic = HE_MARK_MAGIC;
    snap.block = *hep;
    snap.left = (*hep)->left;
    void *rec = nullptr;
    int32_t status = he_alloc(hep, &rec, static_cast<int32_t>(sizeof(HeMark)), 0);
    if (status >= 0) {
        memcpy(rec, &snap, sizeof snap);
        *hmk = static_cast<HeMark *>(rec);
    }
    return status;
}

extern "C" void he_truncate(HeBlock **hep, HeMark *hmk)
{
    HE_NONNULL(hep);
    HE_NONNULL(hmk);
    /*
    ** Work on a copy: the record lies either in a block about to be freed
    ** or in the region about to be filled.
    */
    HeMark hMark;
    memcpy(&hMark, hmk, sizeof hMark);
    HE_ASSERT(hMark.magic == 0x4b4d5048);
    while (*hep != hMark.block) {
        if (*hep == nullptr) /* the marked block is not in this arena */
            return;
        HE_ASSERT((*hep)->magic == 0x50414548);
        HeBlock *next = (*hep)->next;
        free(*hep);
        *hep = next;
    }
    HeBlock *blk = *hep;
    memset(reinterpret_cast<char *>(blk) + (blk->size - hMark.left), 0xC5, hMark.left);
    blk->left = hMark.left;
}

extern "C" void he_trim(HeBlock *hep)
{
    for (; hep != nullptr; hep = hep->next)
        hep->left = hep->size - HE_HEADER;
}

extern "C" uint32_t he_max_free(HeBlock **hp)
{
    uint32_t most = 0;
    for (HeBlock *blk = *hp; blk != nullptr; blk = blk->next)
        if (blk->left > most)
            most = blk->left;
    return most;
}

extern "C" uint32_t he_total_size(HeBlock *hep)
{
    /* Summed wide: on 64-bit targets an arena can outgrow 32 bits. */
    uint64_t total = 0;
    for (; hep != nullptr; hep = hep->next)
        total += hep->size;
    return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

/*
** First fit with an index (see HeFit in internal.h).  Every choice below
** is the one the walk newest first would make: the newest block when it
** has room; else the newest older block with room, found in the tree (a
** block outside the tree and newer than the tail is dead, so it could not
** have been chosen); else the first block of the tail with room; else a
** new block.
*/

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

/* The largest free count from blk on along the list. */
static uint32_t fit_most_from(const HeBlock *blk)
{
    uint32_t most = 0;
    for (; blk != nullptr; blk = blk->next)
        if (blk->left > most)
            most = blk->left;
    return most;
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
    fx->tail_most = fit_most_from(blk);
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
    void *piece = nullptr;
    carve(*fx->hpp, &piece, n, 0);
    return piece;
}

void *he_fit_alloc(HeFit *fx, uint32_t nb)
{
    HE_ASSERT(nb >= fx->least);
    uint32_t n = round_up(nb);
    if (n > HE_MAX_PIECE)
        return nullptr;
    void *piece = nullptr;
    HeBlock *newest = *fx->hpp;
    if (__builtin_expect(newest != nullptr && newest->left >= n, 1)) {
        carve(newest, &piece, n, 0);
        return piece;
    }
    int32_t i = fit_find(fx, n);
    if (i >= 0) {
        HeBlock *blk = fx->leaf[i];
        carve(blk, &piece, n, 0);
        fit_set(fx, static_cast<uint32_t>(i), blk->left);
        return piece;
    }
    if (fx->tail_most >= n) { /* the tail holds a fit: walk to it */
        HeBlock *blk = fx->tail;
        while (blk->left < n)
            blk = blk->next;
        carve(blk, &piece, n, 0);
        fx->tail_most = fit_most_from(fx->tail);
        return piece;
    }
    return fit_grow(fx, n);
}
