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
** table: the catalogue watches the table (hs_watch), hsAddSym and hsDelSym
** make the symbol table forget it, and lookups go back to the chains.
**
** Its memory is an anonymous mapping, not malloc: the arena heap stays the
** only user of malloc and free, with one call per arena block as before.
** When the mapping cannot be had there is simply no index.
*/
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>

#include "catalog/catindex.h"
#include "zolocale/hash.h"
#include "zolocale/locale.h"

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

static inline uint64_t rotl(uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

/*
** One word of key bytes, mixed on its own: the product of its two halves
** (each offset by a constant, so a zero half does not zero the product),
** plus the word itself.  A 32 x 32 -> 64-bit multiply, one instruction on
** 32-bit ARM as well, and independent of every other word.
*/
static inline uint64_t mix(uint64_t w)
{
    uint64_t p = uint64_t(uint32_t(w) ^ 0x9e3779b9u) * uint64_t(uint32_t(w >> 32) ^ 0x7f4a7c15u);
    return p + w;
}

/* Fold a mixed word into the running state: a rotation and an exclusive or. */
static inline uint64_t fold(uint64_t h, uint64_t w)
{
    return rotl(h, 23) ^ mix(w);
}

/* The key as one run of bytes: whole words and the tail read in place. */
struct OneRun {
    const unsigned char *p;
    uint64_t word()
    {
        uint64_t w = load64(p);
        p += 8;
        return w;
    }
    const unsigned char *tail(unsigned char *, size_t) { return p; }
};

/*
** The key as the three runs context, 0x04, key: each word gathered from
** the runs it spans, and the tail copied out, so that the hash is the one
** of the joined text, never built.
*/
struct ContextRuns {
    const unsigned char *run[3];
    size_t left[3];
    int at;
    void take(unsigned char *dst, size_t n)
    {
        while (n > 0) {
            while (left[at] == 0)
                at++;
            size_t k = n < left[at] ? n : left[at];
            memcpy(dst, run[at], k);
            run[at] += k;
            left[at] -= k;
            dst += k;
            n -= k;
        }
    }
    uint64_t word()
    {
        unsigned char b[8];
        take(b, 8);
        return load64(b);
    }
    const unsigned char *tail(unsigned char *buf, size_t n)
    {
        take(buf, n);
        return buf;
    }
};

/*
** A hash of all n bytes of a key, read from src.  Eight bytes at a time;
** each word is mixed apart from the others, so the multiplies overlap and
** only a rotation and an exclusive or wait on the previous word.  The last
** 1..8 bytes are one more word, read so that no byte outside the key is
** touched (overlapping reads for 4 bytes and more).  The length goes into
** the seed, so texts that differ only in trailing bytes that an
** overlapping read sees twice still differ.  Ends with a full avalanche,
** so the low bits that pick the slot depend on every byte.
*/
template <class Source>
static inline uint32_t hash_of(Source src, size_t n)
{
    uint64_t h = 0x243f6a8885a308d3ull ^ (uint64_t(n) * 0xff51afd7ed558ccdull);
    size_t left = n;
    for (; left > 8; left -= 8)
        h = fold(h, src.word());
    unsigned char buf[8];
    const unsigned char *p = src.tail(buf, left);
    uint64_t w;
    if (left >= 4)
        w = load32(p) | (load32(p + left - 4) << 32);
    else if (left > 0)
        w = uint64_t(p[0]) | (uint64_t(p[left / 2]) << 8) | (uint64_t(p[left - 1]) << 16);
    else
        w = 0;
    h = fold(h, w);
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    h *= 0x9e3779b97f4a7c15ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

uint32_t zo_index_hash(const char *key, size_t n)
{
    return hash_of(OneRun{reinterpret_cast<const unsigned char *>(key)}, n);
}

uint32_t zo_index_hash_ctx(const char *context, size_t clen, const char *key, size_t klen)
{
    static const unsigned char eot = 0x04;
    ContextRuns src = {{reinterpret_cast<const unsigned char *>(context), &eot,
                        reinterpret_cast<const unsigned char *>(key)},
                       {clen, 1, klen},
                       0};
    return hash_of(src, clen + 1 + klen);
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
** Put e, whose key hashes to h, into the index unless a newer entry of its
** key is there already.  The table is never full (capacity_for), so the
** probe always ends.
*/
static void insert(ZoIndex *ix, const MsgEntry *e, uint32_t h)
{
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

static inline const MsgEntry *entry_of(const SymLink *lp)
{
    return reinterpret_cast<const MsgEntry *>(lp + 1);
}

/* Chains walked side by side while the index is built. */
#define BUILD_LANES 16

/*
** The chains of tabp, each from its head, fed to the lanes: the next chain
** that is not empty, or null when none is left.
*/
struct ChainFeed {
    const SymTab *tabp;
    int32_t next; /* the first chain not yet handed out */
};

/*
** Ask for the link and for the start of its key, which follows the entry's
** two pointers and may lie in the next cache line.
*/
static inline void prefetch_link(const SymLink *lp)
{
    __builtin_prefetch(lp);
    __builtin_prefetch(entry_of(lp) + 1);
}

static const SymLink *next_chain(ChainFeed *f)
{
    while (f->next < f->tabp->nBuckets) {
        const SymLink *lp = f->tabp->bucket[f->next++];
        if (lp != nullptr) {
            prefetch_link(lp);
            return lp;
        }
    }
    return nullptr;
}

/*
** The length of e's key.  The loader carves each entry's value right
** behind its key's NUL, so for its entries (carved) the two pointers give
** the length without reading the key; any other entry needs strlen.
*/
static inline size_t key_length(const MsgEntry *e, bool carved)
{
    if (carved)
        return static_cast<size_t>(e->value - e->key) - 1;
    return strlen(e->key);
}

/*
** Insert every entry of tabp, or fail with -1 when its chains hold more
** links than nsyms (they would overfill the slots); carved as for
** key_length.  Each chain is walked
** from its head by one lane: equal keys share a chain and the newest comes
** first in it, so the first entry of a key that reaches the index is the
** one the chain walk finds.  The lanes take turns, so the links and slots
** of one turn are fetched from memory together rather than one after the
** other: first every lane's key is hashed and its slot prefetched, then
** every lane inserts and moves on (prefetching its next link).
*/
static int insert_all(ZoIndex *ix, const SymTab *tabp, size_t nsyms, bool carved)
{
    ChainFeed feed = {tabp, 0};
    const SymLink *lane[BUILD_LANES];
    uint32_t hash[BUILD_LANES];
    for (int i = 0; i < BUILD_LANES; i++)
        lane[i] = next_chain(&feed);
    size_t seen = 0;
    for (bool live = true; live;) {
        live = false;
        for (int i = 0; i < BUILD_LANES; i++)
            if (lane[i] != nullptr) {
                const MsgEntry *e = entry_of(lane[i]);
                hash[i] = zo_index_hash(e->key, key_length(e, carved));
                __builtin_prefetch(&ix->slots[hash[i] & ix->mask]);
                live = true;
            }
        for (int i = 0; i < BUILD_LANES; i++)
            if (lane[i] != nullptr) {
                if (++seen > nsyms)
                    return -1;
                insert(ix, entry_of(lane[i]), hash[i]);
                lane[i] = lane[i]->next;
                if (lane[i] == nullptr)
                    lane[i] = next_chain(&feed);
                else
                    prefetch_link(lane[i]);
            }
    }
    return 0;
}

/*
** Zero-filled room for cap slots in *ix: the mapping it holds when that is
** large enough and not more than four times too large (loads of catalogues
** of similar size then share one mapping, which saves the system calls and
** the fresh pages), a new mapping otherwise.  False when none can be had;
** *ix then holds nothing.
*/
static bool make_room(ZoIndex *ix, size_t cap)
{
    size_t nb = cap * sizeof(ZoIndexSlot);
    ix->table = nullptr;
    if (ix->slots != nullptr && ix->bytes >= nb && ix->bytes / 4 <= nb) {
        memset(ix->slots, 0, nb);
    } else {
        zo_index_release(ix);
        /* Populated at once: one call instead of a page fault per page. */
        void *mem = mmap(nullptr, nb, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (mem == MAP_FAILED)
            return false;
        ix->slots = static_cast<ZoIndexSlot *>(mem); /* zero pages */
        ix->bytes = nb;
    }
    ix->mask = cap - 1;
    return true;
}

/* zo_index_build, with carved as for key_length. */
static int build(ZoIndex *ix, const SymTab *tabp, bool carved)
{
    size_t nsyms = tabp->nSyms > 0 ? size_t(tabp->nSyms) : 0;
    size_t cap = capacity_for(nsyms);
    if (cap == 0 || !make_room(ix, cap)) {
        zo_index_release(ix);
        return -1;
    }
    if (insert_all(ix, tabp, nsyms, carved) != 0) {
        zo_index_release(ix);
        return -1;
    }
    ix->table = tabp;
    return 0;
}

extern "C" int zo_index_build(ZoIndex *ix, const SymTab *tabp)
{
    return build(ix, tabp, false);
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

extern "C" const MsgEntry *zo_index_find_ctx(const ZoIndex *ix, const char *context,
                                             const char *key)
{
    size_t clen = strlen(context), klen = strlen(key);
    uint32_t h = zo_index_hash_ctx(context, clen, key, klen);
    for (size_t i = h & ix->mask;; i = (i + 1) & ix->mask) {
        const ZoIndexSlot *s = &ix->slots[i];
        if (s->entry == nullptr)
            return nullptr;
        if (s->hash == h && zo_key_is_ctx(s->entry->key, context, clen, key))
            return s->entry;
    }
}

extern "C" void zo_index_install(ZoIndex *ix, const SymTab *tabp)
{
    if (tabp->nSyms >= ZO_INDEX_MIN_ENTRIES)
        (void)build(ix, tabp, true); /* without it, the chains answer */
    else
        zo_index_release(ix);
}
