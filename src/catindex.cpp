// SPDX-License-Identifier: MIT
/*
** The catalogue's lookup index: an open-addressing table beside the 211
** chains, keyed by a hash of every byte of the key.
**
** The chains stay exactly as they are; the index only answers the same
** question faster.  It maps each distinct key to the entry that the chain
** walk finds for it, the newest of equal keys, so a lookup through it and a
** lookup through the chains return the same entry.  It answers for one
** table (ZoIndex.table) as long as nothing links or unlinks a symbol of that
** table: hsAddSym and hsDelSym then mark it stale (zo_index_touch), and
** lookups go back to the chains.
**
** Its memory is an anonymous mapping, not malloc: the arena heap stays the
** only user of malloc and free, with one call per arena block as before.
** When the mapping cannot be had there is simply no index.
*/
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>

#include "internal.h"
#include "zolocale/hash.h"
#include "zolocale/locale.h"

ZoIndex zo_catindex; /* all zero bytes: no index until a load builds one */

/* One word of up to 8 key bytes, read without alignment. */
static inline uint64_t load64(const unsigned char *p)
{
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

static inline uint64_t load32(const unsigned char *p)
{
    uint32_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

/* Fold one word into the running state: an odd multiply, then high bits down. */
static inline uint64_t fold(uint64_t h, uint64_t w)
{
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

/*
** A hash of all n bytes at key (n = its strlen).  Sixteen bytes at a time
** in two independent lanes (so long keys do not wait on one multiply after
** another), then eight; the last 1..8 bytes are one more word, read so that
** no byte outside the key is touched (overlapping reads for 4 bytes and
** more).  The length goes into the seed, so texts that differ only in
** trailing bytes that an overlapping read sees twice still differ.  Ends
** with a full avalanche, so the low bits that pick the slot depend on
** every byte.
*/
uint32_t zo_index_hash(const char *key, size_t n)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(key);
    uint64_t h = 0x243f6a8885a308d3ull ^ (uint64_t(n) * 0xff51afd7ed558ccdull);
    size_t left = n;
    if (left > 16) {
        uint64_t h2 = ~h;
        for (; left > 16; left -= 16, p += 16) {
            h = fold(h, load64(p));
            h2 = fold(h2, load64(p + 8));
        }
        h = fold(h, h2);
    }
    for (; left > 8; left -= 8, p += 8)
        h = fold(h, load64(p));
    uint64_t w;
    if (left >= 4)
        w = load32(p) | (load32(p + left - 4) << 32);
    else if (left > 0)
        w = uint64_t(p[0]) | (uint64_t(p[left / 2]) << 8) | (uint64_t(p[left - 1]) << 16);
    else
        w = 0;
    h = fold(h, w);
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

/*
** Slots for n keys: the smallest power of two that keeps the table at most
** half full, so a miss ends after few probes.  0 when the bytes would not
** fit in a size_t.
*/
static size_t capacity_for(size_t n)
{
    size_t cap = 16;
    while (cap / 2 < n) {
        if (cap > SIZE_MAX / 2 / sizeof(ZoIndexSlot))
            return 0;
        cap *= 2;
    }
    return cap;
}

/*
** Put e into the index unless a newer entry of its key is there already.
** The table is never full (capacity_for), so the probe always ends.
*/
static void insert(ZoIndex *ix, const MsgEntry *e)
{
    size_t n = strlen(e->key);
    uint32_t h = zo_index_hash(e->key, n);
    for (size_t i = h & ix->mask;; i = (i + 1) & ix->mask) {
        ZoIndexSlot *s = &ix->slots[i];
        if (s->entry == nullptr) {
            s->hash = h;
            s->entry = e;
            return;
        }
        if (s->hash == h && strcmp(s->entry->key, e->key) == 0)
            return; /* an equal key earlier in its chain: the newer one */
    }
}

extern "C" int zo_index_build(ZoIndex *ix, const SymTab *tabp)
{
    memset(ix, 0, sizeof *ix);
    size_t nsyms = tabp->nSyms > 0 ? size_t(tabp->nSyms) : 0;
    size_t cap = capacity_for(nsyms);
    if (cap == 0)
        return -1;
    size_t nb = cap * sizeof(ZoIndexSlot);
    void *mem = mmap(nullptr, nb, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED)
        return -1;
    ix->slots = static_cast<ZoIndexSlot *>(mem); /* zero pages: every slot empty */
    ix->mask = cap - 1;
    ix->bytes = nb;
    /*
    ** Chain by chain, each from its head: equal keys share a chain and the
    ** newest comes first, so the first entry of a key seen is the one the
    ** chain walk finds.  More links than nSyms would overfill the slots:
    ** such a table gets no index.
    */
    size_t seen = 0;
    for (int32_t c = 0; c < tabp->nBuckets; c++)
        for (const SymLink *lp = tabp->bucket[c]; lp != nullptr; lp = lp->next) {
            if (++seen > nsyms) {
                zo_index_release(ix);
                return -1;
            }
            insert(ix, reinterpret_cast<const MsgEntry *>(lp + 1));
        }
    ix->table = tabp;
    return 0;
}

extern "C" void zo_index_release(ZoIndex *ix)
{
    if (ix->slots != nullptr)
        munmap(ix->slots, ix->bytes);
    memset(ix, 0, sizeof *ix);
}

extern "C" const MsgEntry *zo_index_find(const ZoIndex *ix, const char *key)
{
    size_t n = strlen(key);
    uint32_t h = zo_index_hash(key, n);
    for (size_t i = h & ix->mask;; i = (i + 1) & ix->mask) {
        const ZoIndexSlot *s = &ix->slots[i];
        if (s->entry == nullptr)
            return nullptr;
        if (s->hash == h && strcmp(key, s->entry->key) == 0)
            return s->entry;
    }
}

extern "C" void zo_index_install(const SymTab *tabp)
{
    zo_index_release(&zo_catindex);
    if (tabp->nSyms >= ZO_INDEX_MIN_ENTRIES)
        (void)zo_index_build(&zo_catindex, tabp); /* without it, the chains answer */
}
