// SPDX-License-Identifier: MIT
/*
** Symbol tables: chained hash tables of caller-defined payloads in an
** arena, the two string hashes and the ordered listing.
**
** Every payload is preceded by a SymLink in the same arena piece.  A chain
** is a doubly linked list through `next` and `pprev`, where pprev is the
** address of whatever points at the link (a chain head or the previous
** link's `next`), so unlinking needs neither a walk nor the hash.
*/
#include <stddef.h>
#include <string.h>

#include "check.h"
#include "hash/hash_internal.h"
#include "heap/heap_block.h"
#include "zolocale/hash.h"
#include "zolocale/sort.h"

const SymTab *hs_watched; /* null until a table is watched */

static inline SymLink *link_of(void *isym)
{
    return reinterpret_cast<SymLink *>(static_cast<char *>(isym) - sizeof(SymLink));
}

static inline void *payload_of(SymLink *lp)
{
    return hs_payload_of(lp);
}

/* A change to tabp: if it is the watched table, it is watched no more. */
static inline void changed(const SymTab *tabp)
{
    if (hs_watching(tabp))
        hs_watch(nullptr);
}

/* The chain heads, allocated to nBuckets entries with the header. */
static inline SymLink **heads(SymTab *tabp)
{
    return tabp->bucket;
}

/* Chain number of a payload: the hash's unsigned remainder. */
static inline uint32_t chain_of(const SymTab *tabp, const void *isym)
{
    return tabp->hash_function(isym) % static_cast<uint32_t>(tabp->nBuckets);
}

extern "C" SymTab *hsMakeTab(HeBlock **hp, int32_t nBuckets, HsHashFn hash_function,
                             HsCmpFn cmp_function)
{
    HS_NONNULL(hp);
    HS_NONNULL(hash_function);
    HS_NONNULL(cmp_function);
    if (nBuckets <= 0)
        nBuckets = 127;
    /* Sized wide: a huge count fails as a request, it never wraps. */
    uint64_t nb = offsetof(SymTab, bucket) + uint64_t(nBuckets) * sizeof(SymLink *);
    void *mem = nullptr;
    if (nb > INT32_MAX || he_alloc(hp, &mem, static_cast<int32_t>(nb), 1) != 0)
        return nullptr;
    SymTab *tabp = static_cast<SymTab *>(mem);
    tabp->hp = hp;
    tabp->nBuckets = nBuckets;
    tabp->nSyms = 0;
    tabp->hash_function = hash_function;
    tabp->cmp_function = cmp_function;
    changed(tabp); /* a table made where the watched one was is another table */
    return tabp; /* chain heads are null from the zero fill */
}

extern "C" void *hsNewSym(SymTab *tabp, int32_t size)
{
    HS_NONNULL(tabp);
    HS_ASSERT(size > 0);
    uint64_t nb = sizeof(SymLink) + uint64_t(size);
    void *mem = nullptr;
    if (nb > INT32_MAX || he_alloc(tabp->hp, &mem, static_cast<int32_t>(nb), 1) != 0)
        return nullptr;
    return payload_of(static_cast<SymLink *>(mem));
}

extern "C" void *hsAddSym(SymTab *tabp, void *isym)
{
    HS_NONNULL(tabp);
    HS_NONNULL(isym);
    changed(tabp);
    hs_link_head(tabp, link_of(isym), chain_of(tabp, isym));
    return isym;
}

extern "C" void hsDelSym(SymTab *tabp, void *isym)
{
    HS_NONNULL(tabp);
    HS_NONNULL(isym);
    changed(tabp);
    SymLink *lp = link_of(isym);
    *lp->pprev = lp->next;
    if (lp->next != nullptr)
        lp->next->pprev = lp->pprev;
    tabp->nSyms--; /* the link keeps its old fields, its memory stays */
}

extern "C" void *hsFindSym(SymTab *tabp, void *sym)
{
    HS_NONNULL(tabp);
    HS_NONNULL(sym);
    HsCmpFn cmp = tabp->cmp_function;
    SymLink *lp = hs_walk(heads(tabp)[chain_of(tabp, sym)],
                          [=](const void *payload) { return cmp(sym, payload) == 0; });
    return lp != nullptr ? payload_of(lp) : nullptr;
}

extern "C" void *hsNextSym(SymTab *tabp, void *i_last)
{
    HS_NONNULL(tabp);
    HS_NONNULL(i_last);
    /* Each later symbol of the chain is compared with i_last itself. */
    HsCmpFn cmp = tabp->cmp_function;
    SymLink *lp = hs_walk(link_of(i_last)->next,
                          [=](const void *payload) { return cmp(i_last, payload) == 0; });
    return lp != nullptr ? payload_of(lp) : nullptr;
}

extern "C" void hsFreeSym(SymTab *, void *) {}

extern "C" void hsDropTab(SymTab *) {}

extern "C" uint32_t hash_pjw(const char *s)
{
    return hash_pjw_n(s, strlen(s));
}

extern "C" uint32_t hash_add(const char *s)
{
    uint32_t h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p != 0; p++)
        h += *p;
    return h;
}

/* assort's slot comparison: ctx points at the caller's payload comparison. */
static int hsSlotCmp(const void *a, const void *b, void *ctx)
{
    return (*static_cast<HsCmpFn *>(ctx))(payload_of(*static_cast<SymLink *const *>(a)),
                                           payload_of(*static_cast<SymLink *const *>(b)));
}

extern "C" int32_t hsPtab(SymTab *tabp, HsVisitFn visit, uintptr_t user, HsCmpFn cmp)
{
    HS_NONNULL(tabp);
    if (cmp == nullptr) {
        /* Table order; a link's successor is read only after its visit. */
        for (int32_t i = 0; i < tabp->nBuckets; i++)
            for (SymLink *lp = heads(tabp)[i]; lp != nullptr; lp = lp->next)
                visit(payload_of(lp), user);
        return 0;
    }

    HeBlock *scratch = nullptr; /* empty: the one request adds a fresh block */
    uint64_t nslots = tabp->nSyms > 0 ? uint64_t(tabp->nSyms) : 0;
    uint64_t nb = nslots * sizeof(SymLink *);
    void *mem = nullptr;
    if (nb > HE_MAX_PIECE || he_alloc(&scratch, &mem, static_cast<int32_t>(nb), 0) != 0) {
        he_free(scratch);
        return HS_ENOMEM;
    }
    SymLink **outtab = static_cast<SymLink **>(mem);
    SymLink **outp = outtab;
    for (int32_t i = 0; i < tabp->nBuckets; i++)
        for (SymLink *lp = heads(tabp)[i]; lp != nullptr; lp = lp->next) {
            /* Is there a slot left?  Nothing is ever written past the array. */
            ZO_CHECK_TEXT("hash", __func__, outp < outtab + nslots,
                          "outp <= outtab + tabp->nSyms");
            *outp++ = lp;
        }
    int32_t count = static_cast<int32_t>(outp - outtab);
    assort(outtab, count, static_cast<int32_t>(sizeof(SymLink *)), hsSlotCmp, &cmp);
    for (int32_t i = 0; i < count; i++)
        visit(payload_of(outtab[i]), user);
    he_free(scratch);
    return 0;
}

/* The listing's second name: the same code, not a copy. */
extern "C" int32_t dumpHash(SymTab *tabp, HsVisitFn visit, uintptr_t user, HsCmpFn cmp)
    __attribute__((alias("hsPtab")));
