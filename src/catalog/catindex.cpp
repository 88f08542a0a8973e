// SPDX-License-Identifier: MIT
/*
** The catalogue's lookup index: an open-addressing table beside the 211
** chains, keyed by a hash of the key (every byte of a key of up to 128
** bytes; the first 128 and the length of a longer one).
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
#include "catalog/keyhash.h"
#include "hash/hash_internal.h"
#include "zolocale/hash.h"
#include "zolocale/locale.h"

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

/* Whether the n bytes at a and b are equal (zo_same). */
static inline bool same(const char *a, const char *b, size_t n)
{
    return zo_same(a, b, n);
}

/*
** strlen(s), for the rest of a long key.  On 32-bit ARM a loop of aligned
** word loads: the C library's strlen there reads words too, but with
** media instructions that an emulator translates slowly.  An aligned load
** never reaches into another page, so the bytes it reads past the NUL are
** mapped; address-sanitizer builds keep strlen.
*/
static inline size_t rest_length(const char *s)
{
#if defined(__arm__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && \
    !defined(__SANITIZE_ADDRESS__)
    typedef uint32_t __attribute__((may_alias)) word;
    const char *p = s;
    for (; (reinterpret_cast<uintptr_t>(p) & 3) != 0; p++)
        if (*p == '\0')
            return size_t(p - s);
    for (const word *w = reinterpret_cast<const word *>(p);; w++) {
        uint32_t zero = (*w - 0x01010101u) & ~*w & 0x80808080u;
        if (zero != 0) /* the lowest mark is the first NUL */
            return size_t(reinterpret_cast<const char *>(w) - s) + (__builtin_ctz(zero) >> 3);
    }
#else
    return strlen(s);
#endif
}

/*
** Whether the n bytes at a and b are equal, n large (a long key).  On
** 32-bit ARM the C library's memcmp slows down when a and b lie at
** different offsets from a word boundary, as the key of a context does
** (it starts behind the context and the 0x04): there a loop of unaligned
** word loads, which the core does at full speed, compares them instead.
*/
static inline bool same_long(const char *a, const char *b, size_t n)
{
#if defined(__arm__) && defined(__ARM_FEATURE_UNALIGNED)
    const unsigned char *p = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *q = reinterpret_cast<const unsigned char *>(b);
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
        if (((load64(p + i) ^ load64(q + i)) | (load64(p + i + 8) ^ load64(q + i + 8))) != 0)
            return false;
    return zo_same(a + i, b + i, n - i);
#else
    return memcmp(a, b, n) == 0;
#endif
}

/* A key length as a slot holds it. */
static inline uint32_t slot_len(size_t n)
{
    return n < ZO_INDEX_LONG_KEY ? static_cast<uint32_t>(n) : ZO_INDEX_LONG_KEY;
}

/*
** Whether the slot s holds the key of n bytes at key (its NUL right
** behind).  The length is compared first, so the entry's key is read only
** for a candidate of the same length, and then compared with the length
** known.
*/
static inline bool holds(const ZoIndexSlot *s, const char *key, size_t n)
{
    if (s->len != ZO_INDEX_LONG_KEY)
        return s->len == n && same(s->entry->key, key, n);
    return strcmp(s->entry->key, key) == 0;
}

/*
** Keys of one hash that an index takes at most.  Long keys are hashed by
** their first bytes and their length alone, so a file can hold many of
** one hash (keys alike up to there, of one length); past this many the
** file gets no index, and the chains answer, so that such a file costs no
** quadratic build.  Honest keys of one hash are far fewer.
*/
#define MOST_OF_ONE_HASH 128

/*
** Put e, whose key of n bytes hashes to h, into the index unless a newer
** entry of its key is there already: true, or false when the index holds
** MOST_OF_ONE_HASH keys of that hash already.  The table is never full
** (capacity_for), so the probe always ends.
*/
static bool insert(ZoIndex *ix, const MsgEntry *e, uint32_t h, size_t n)
{
    int same_hash = 0;
    for (size_t i = h & ix->mask;; i = (i + 1) & ix->mask) {
        ZoIndexSlot *s = &ix->slots[i];
        if (s->entry == nullptr) {
            s->hash = h;
            s->len = slot_len(n);
            s->entry = e;
            return true;
        }
        if (s->hash == h) {
            if (holds(s, e->key, n))
                return true; /* an equal key earlier in its chain: the newer one */
            if (++same_hash == MOST_OF_ONE_HASH)
                return false;
        }
    }
}

static inline const MsgEntry *entry_of(const SymLink *lp)
{
    return reinterpret_cast<const MsgEntry *>(lp + 1);
}

/* Chains walked side by side while the index is built. */
#define BUILD_LANES 16

/*
** Ask for the link and for the start of its key, which follows the entry's
** two pointers and may lie in the next cache line.
*/
static inline void prefetch_link(const SymLink *lp)
{
    __builtin_prefetch(lp);
    __builtin_prefetch(entry_of(lp) + 1);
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
** links than nsyms (they would overfill the slots) or one hash more keys
** than MOST_OF_ONE_HASH; carved as for key_length.  Each chain is walked
** from its head by one lane: equal keys share a chain and the newest comes
** first in it, so the first entry of a key that reaches the index is the
** one the chain walk finds.  The lanes take turns, so the links and slots
** of one turn are fetched from memory together rather than one after the
** other: first every lane's key is hashed and its slot prefetched, then
** every lane inserts and moves on (prefetching its next link).
**
** With open set, the chains are open (hs_link_open), each link's word
** its key's hash: every link gets its pprev back, and the keys are not
** read for their hashes.  ix may then be null (only closing), and a
** failure stops the inserting, not the closing.
*/
static int insert_all(ZoIndex *ix, SymTab *tabp, size_t nsyms, bool carved, bool open)
{
    int32_t next = 0; /* the first chain not yet handed out */
    SymLink *lane[BUILD_LANES];
    SymLink **prev[BUILD_LANES]; /* what points at lane[i] */
    uint32_t hash[BUILD_LANES];
    size_t len[BUILD_LANES];
    /* lane i takes the next chain that is not empty, or none is left */
    auto feed = [&](int i) {
        lane[i] = nullptr;
        while (next < tabp->nBuckets) {
            SymLink **head = &tabp->bucket[next++];
            if (*head != nullptr) {
                prev[i] = head;
                lane[i] = *head;
                prefetch_link(*head);
                return;
            }
        }
    };
    for (int i = 0; i < BUILD_LANES; i++)
        feed(i);
    bool inserting = ix != nullptr;
    size_t seen = 0;
    for (bool live = true; live;) {
        live = false;
        for (int i = 0; i < BUILD_LANES; i++)
            if (lane[i] != nullptr) {
                live = true;
                uint32_t word = open ? uint32_t(hs_close_link(lane[i], prev[i])) : 0;
                if (!inserting)
                    continue;
                const MsgEntry *e = entry_of(lane[i]);
                len[i] = key_length(e, carved);
                hash[i] = open ? word : zo_index_hash(e->key, len[i]);
                __builtin_prefetch(&ix->slots[hash[i] & ix->mask]);
            }
        for (int i = 0; i < BUILD_LANES; i++)
            if (lane[i] != nullptr) {
                if (inserting && (++seen > nsyms || !insert(ix, entry_of(lane[i]), hash[i], len[i]))) {
                    if (!open)
                        return -1;
                    inserting = false; /* the rest is only closed */
                }
                prev[i] = &lane[i]->next;
                lane[i] = lane[i]->next;
                if (lane[i] == nullptr)
                    feed(i);
                else
                    prefetch_link(lane[i]);
            }
    }
    return inserting || ix == nullptr ? 0 : -1;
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

extern "C" int zo_index_build(ZoIndex *ix, const SymTab *tabp)
{
    size_t nsyms = tabp->nSyms > 0 ? size_t(tabp->nSyms) : 0;
    size_t cap = capacity_for(nsyms);
    /* Only read: insert_all writes into the table only when closing it. */
    SymTab *t = const_cast<SymTab *>(tabp);
    if (cap == 0 || !make_room(ix, cap) || insert_all(ix, t, nsyms, false, false) != 0) {
        zo_index_release(ix);
        return -1;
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

/*
** The slot of a key found by a lookup, whose hash is h: for a short key
** a slot of the same length whose key is the same.
*/
template <class Same>
static inline const MsgEntry *probe(const ZoIndex *ix, uint32_t h, Same same_key)
{
    for (size_t i = h & ix->mask;; i = (i + 1) & ix->mask) {
        const ZoIndexSlot *s = &ix->slots[i];
        if (s->entry == nullptr)
            return nullptr;
        if (s->hash == h && same_key(s))
            return s->entry;
    }
}

extern "C" const MsgEntry *zo_index_find(const ZoIndex *ix, const char *key)
{
    /* The length only as far as the hash reads: a longer key is long. */
    size_t n = strnlen(key, FULL_HASH + 1);
    OneRun src = {reinterpret_cast<const unsigned char *>(key)};
    if (n <= FULL_HASH)
        return probe(ix, hash_short(src, n),
                     [=](const ZoIndexSlot *s) { return s->len == n && same(s->entry->key, key, n); });
    n += rest_length(key + n);
    return probe(ix, hash_long(src, n), [=](const ZoIndexSlot *s) {
        return s->len == n && same_long(s->entry->key, key, n);
    });
}

extern "C" const MsgEntry *zo_index_find_ctx(const ZoIndex *ix, const char *context,
                                             const char *key)
{
    /*
    ** The joined text is long when the key reaches room bytes (the context
    ** alone may make it long: room 0).
    */
    size_t clen = strlen(context);
    size_t room = clen < FULL_HASH ? FULL_HASH - clen : 0;
    size_t klen = strnlen(key, room);
    if (klen == room)
        klen += rest_length(key + klen); /* long: its whole length goes into the hash */
    Joined src = {reinterpret_cast<const unsigned char *>(context),
                  reinterpret_cast<const unsigned char *>(key), clen, klen};
    if (klen < room) {
        size_t n = clen + 1 + klen;
        return probe(ix, hash_short(src, n), [=](const ZoIndexSlot *s) {
            const char *k = s->entry->key;
            return s->len == n && k[clen] == '\x04' && same(k, context, clen) &&
                   same(k + clen + 1, key, klen);
        });
    }
    size_t n = clen + 1 + klen;
    return probe(ix, hash_long(src, n), [=](const ZoIndexSlot *s) {
        const char *k = s->entry->key;
        return s->len == n && k[clen] == '\x04' && same(k, context, clen) &&
               same_long(k + clen + 1, key, klen);
    });
}

extern "C" void zo_index_open_chains(SymTab *tabp)
{
    for (int32_t i = 0; i < tabp->nBuckets; i++)
        for (SymLink *lp = tabp->bucket[i]; lp != nullptr; lp = lp->next) {
            const MsgEntry *e = entry_of(lp);
            hs_open_link(lp, zo_index_hash(e->key, key_length(e, true)));
        }
}

extern "C" void zo_index_install(ZoIndex *ix, SymTab *tabp, bool hashed)
{
    size_t nsyms = tabp->nSyms > 0 ? size_t(tabp->nSyms) : 0;
    size_t cap = nsyms >= ZO_INDEX_MIN_ENTRIES ? capacity_for(nsyms) : 0;
    if (cap != 0 && make_room(ix, cap)) {
        if (insert_all(ix, tabp, nsyms, true, hashed) == 0) {
            ix->table = tabp;
            return;
        }
        zo_index_release(ix); /* without it, the chains answer */
        return;
    }
    zo_index_release(ix);
    if (hashed)
        (void)insert_all(nullptr, tabp, nsyms, true, true);
}
