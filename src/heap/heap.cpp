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

#include "heap/heap_block.h"
#include "zolocale/heap.h"

HeBlock *gbAppHeap;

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
        HE_CHECK_BLOCK_IN(func, hp);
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

/* Carve n bytes (already rounded) from blk, which has room for them, into *pptr. */
static inline int32_t carve(HeBlock *blk, void **pptr, uint32_t n, int zero)
{
    char *piece = he_carve(blk, n);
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
        HE_CHECK_BLOCK_IN("he_alloc", hp);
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
    uint32_t n = static_cast<uint32_t>(he_round_up(static_cast<uint32_t>(nb)));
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
    HE_CHECK_BLOCK(hep);
    while (hep != nullptr) {
        HeBlock *next = hep->next;
        HE_CHECK_BLOCK(hep);
        free(hep);
        hep = next;
    }
}

extern "C" int32_t he_mark(HeBlock **hep, HeMark **hmk)
{
    HE_NONNULL(hep);
    HE_NONNULL(*hep);
    HE_NONNULL(hmk);
    HE_CHECK_BLOCK((*hep));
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
    HE_CHECK_MARK(hMark);
    while (*hep != hMark.block) {
        if (*hep == nullptr) /* the marked block is not in this arena */
            return;
        HE_CHECK_BLOCK((*hep));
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

uint32_t he_most_free(const HeBlock *blk)
{
    uint32_t most = 0;
    for (; blk != nullptr; blk = blk->next)
        if (blk->left > most)
            most = blk->left;
    return most;
}

extern "C" uint32_t he_max_free(HeBlock **hp)
{
    return he_most_free(*hp);
}

extern "C" uint32_t he_total_size(HeBlock *hep)
{
    /* Summed wide: on 64-bit targets an arena can outgrow 32 bits. */
    uint64_t total = 0;
    for (; hep != nullptr; hep = hep->next)
        total += hep->size;
    return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}
