// SPDX-License-Identifier: MIT
// Symbol tables and the two string hashes.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"
#include "zolocale/hash.h"
#include "zolocale/heap.h"


namespace {

// The test payload: the hash value is stored, so a test picks the chain.
struct Sym {
    uint32_t hash;
    int key; // what the comparison looks at
    int tag; // tells equal keys apart
};

// Every call of the table's functions, in order.
std::vector<const void *> g_hashed;
std::vector<std::pair<const void *, const void *>> g_compared;

uint32_t sym_hash(const void *p)
{
    g_hashed.push_back(p);
    return static_cast<const Sym *>(p)->hash;
}

int sym_cmp(const void *a, const void *b)
{
    g_compared.emplace_back(a, b);
    return static_cast<const Sym *>(a)->key - static_cast<const Sym *>(b)->key;
}

SymLink *link_of(void *isym)
{
    return reinterpret_cast<SymLink *>(static_cast<char *>(isym) - sizeof(SymLink));
}

void *payload_of(SymLink *lp)
{
    return reinterpret_cast<char *>(lp) + sizeof(SymLink);
}

// The payloads of chain i from its head, checking every pprev on the way.
std::vector<void *> chain(SymTab *tabp, int32_t i)
{
    std::vector<void *> out;
    SymLink **pp = &tabp->bucket[i];
    for (SymLink *lp = *pp; lp != nullptr; pp = &lp->next, lp = lp->next) {
        EXPECT_EQ(lp->pprev, pp) << "chain " << i << ", link " << out.size();
        out.push_back(payload_of(lp));
    }
    return out;
}

// nSyms must equal the links reachable from all chain heads.
void check_table(SymTab *tabp)
{
    size_t n = 0;
    for (int32_t i = 0; i < tabp->nBuckets; i++)
        n += chain(tabp, i).size();
    EXPECT_EQ(static_cast<size_t>(tabp->nSyms), n);
}

class HashTab : public ::testing::Test {
protected:
    HeBlock *heap = nullptr;
    SymTab *tab = nullptr;

    void make(int32_t nBuckets)
    {
        tab = hsMakeTab(&heap, nBuckets, sym_hash, sym_cmp);
        ASSERT_NE(tab, nullptr);
    }
    Sym *add(uint32_t hash, int key, int tag = 0)
    {
        Sym *s = static_cast<Sym *>(hsNewSym(tab, sizeof(Sym)));
        EXPECT_NE(s, nullptr);
        s->hash = hash;
        s->key = key;
        s->tag = tag;
        EXPECT_EQ(hsAddSym(tab, s), s);
        return s;
    }
    void *find(uint32_t hash, int key)
    {
        Sym probe = {hash, key, -1};
        return hsFindSym(tab, &probe);
    }
    void SetUp() override
    {
        g_hashed.clear();
        g_compared.clear();
    }
    void TearDown() override { he_free(heap); }
};

TEST_F(HashTab, ChainCountOfZeroOrLessMeans127)
{
    for (int32_t n : {0, -1, -127, INT32_MIN}) {
        SymTab *t = hsMakeTab(&heap, n, sym_hash, sym_cmp);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->nBuckets, 127) << n;
    }
    for (int32_t n : {1, 2, 211}) {
        SymTab *t = hsMakeTab(&heap, n, sym_hash, sym_cmp);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->nBuckets, n);
    }
}

TEST_F(HashTab, NewTableIsEmptyAndKeepsItsArguments)
{
    make(211);
    EXPECT_EQ(tab->hp, &heap);
    EXPECT_EQ(tab->nSyms, 0);
    EXPECT_EQ(tab->hash_function, sym_hash);
    EXPECT_EQ(tab->cmp_function, sym_cmp);
    for (int32_t i = 0; i < 211; i++)
        EXPECT_EQ(tab->bucket[i], nullptr) << i;
    for (uint32_t h : {0u, 5u, 0x80000000u})
        EXPECT_EQ(find(h, 1), nullptr);
    EXPECT_TRUE(g_compared.empty());
}

TEST_F(HashTab, NewSymbolIsZeroFilledAndNotYetLinked)
{
    make(7);
    // Dirty the space the symbol will get, so a missing zero fill shows:
    // a rollback fills the regained bytes with 0xC5.
    HeMark *mk = nullptr;
    ASSERT_EQ(he_mark(&heap, &mk), 0);
    void *junk = nullptr;
    ASSERT_EQ(he_alloc(&heap, &junk, 256, 0), 0);
    memset(junk, 0xA5, 256);
    he_truncate(&heap, mk);
    char *p = static_cast<char *>(hsNewSym(tab, 13));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void *), 0u);
    SymLink *lp = link_of(p);
    EXPECT_EQ(lp->next, nullptr);
    EXPECT_EQ(lp->pprev, nullptr);
    for (int i = 0; i < 13; i++)
        EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(tab->nSyms, 0);
    Sym probe = {0, 0, 0}; // equal to the zero-filled payload's first bytes
    EXPECT_EQ(hsFindSym(tab, &probe), nullptr);
    EXPECT_TRUE(g_hashed.size() == 1 && g_compared.empty());
}

TEST_F(HashTab, ChainIsHashValueUnsignedRemainder)
{
    static const struct {
        uint32_t hash;
        int32_t chain;
    } rows[] = {
        {0, 0}, {210, 210}, {211, 0}, {212, 1},
        {0x80000000u, 131}, // 2^31: negative if taken as signed
        {0xFFFFFFFFu, 50},  // 2^32 - 1
    };
    make(211);
    for (const auto &r : rows) {
        Sym *s = add(r.hash, static_cast<int>(r.hash & 0xFFFF));
        EXPECT_EQ(tab->bucket[r.chain], link_of(s)) << r.hash;
        EXPECT_EQ(find(r.hash, s->key), s) << r.hash;
    }
    check_table(tab);
}

TEST_F(HashTab, OneChainHoldsEverySymbolAndFindsEach)
{
    make(1);
    std::vector<Sym *> syms;
    for (int k = 0; k < 20; k++)
        syms.push_back(add(static_cast<uint32_t>(k * 7919), k));
    EXPECT_EQ(tab->nSyms, 20);
    check_table(tab);
    for (int k = 0; k < 20; k++)
        EXPECT_EQ(find(0, k), syms[k]);
    EXPECT_EQ(find(0, 20), nullptr);
}

TEST_F(HashTab, FindPassesProbeFirstAndStopsAtFirstEqual)
{
    make(1);
    Sym *a = add(0, 1);
    Sym *b = add(0, 2);
    Sym *c = add(0, 3); // chain from its head: c, b, a
    g_compared.clear();
    g_hashed.clear();
    Sym probe = {0, 2, -1};
    EXPECT_EQ(hsFindSym(tab, &probe), b);
    ASSERT_EQ(g_hashed.size(), 1u);
    EXPECT_EQ(g_hashed[0], &probe);
    std::vector<std::pair<const void *, const void *>> want = {{&probe, c}, {&probe, b}};
    EXPECT_EQ(g_compared, want);
    (void)a;
}

TEST_F(HashTab, NewestOfEqualSymbolsHidesOlderOnes)
{
    make(5);
    Sym *old1 = add(3, 42, 1);
    add(4, 7); // another chain
    Sym *old2 = add(3, 42, 2);
    Sym *newest = add(3, 42, 3);
    EXPECT_EQ(tab->nSyms, 4);
    EXPECT_EQ(find(3, 42), newest);
    hsDelSym(tab, newest);
    EXPECT_EQ(find(3, 42), old2);
    hsDelSym(tab, old2);
    EXPECT_EQ(find(3, 42), old1);
    hsDelSym(tab, old1);
    EXPECT_EQ(find(3, 42), nullptr);
    EXPECT_EQ(tab->nSyms, 1);
    check_table(tab);
}

TEST_F(HashTab, UnlinkLeavesTheRestOfTheChain)
{
    // One chain of four, from its head: 3, 2, 1, 0.  Unlink the link at
    // each position in turn, in a fresh table each time.
    for (int pos = 0; pos < 4; pos++) {
        SCOPED_TRACE(pos);
        make(1);
        Sym *s[4];
        for (int k = 0; k < 4; k++)
            s[k] = add(9, k);
        Sym *gone = s[3 - pos];
        SymLink saved = *link_of(gone);
        hsDelSym(tab, gone);
        EXPECT_EQ(tab->nSyms, 3);
        std::vector<void *> want;
        for (int k = 3; k >= 0; k--)
            if (s[k] != gone)
                want.push_back(s[k]);
        EXPECT_EQ(chain(tab, 0), want);
        check_table(tab);
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(find(9, k), s[k] == gone ? nullptr : s[k]) << k;
        // The unlinked link keeps its old fields.
        EXPECT_EQ(link_of(gone)->next, saved.next);
        EXPECT_EQ(link_of(gone)->pprev, saved.pprev);
        // Linked again it is found again, first in its chain.
        EXPECT_EQ(hsAddSym(tab, gone), gone);
        EXPECT_EQ(tab->nSyms, 4);
        EXPECT_EQ(tab->bucket[0], link_of(gone));
        EXPECT_EQ(find(9, gone->key), gone);
        check_table(tab);
    }
}

TEST_F(HashTab, UnlinkingTheOnlyLinkEmptiesTheChain)
{
    make(3);
    Sym *other = add(2, 5);
    Sym *only = add(1, 4);
    hsDelSym(tab, only);
    EXPECT_EQ(tab->bucket[1], nullptr);
    EXPECT_EQ(tab->nSyms, 1);
    EXPECT_EQ(find(1, 4), nullptr);
    EXPECT_EQ(find(2, 5), other);
    hsAddSym(tab, only);
    EXPECT_EQ(find(1, 4), only);
    EXPECT_EQ(tab->nSyms, 2);
    check_table(tab);
}

TEST_F(HashTab, UnlinkUsesNeitherFunction)
{
    make(4);
    Sym *s = add(1, 1);
    add(1, 2);
    s->hash = 2; // a stale hash must not matter: pprev finds the link
    g_hashed.clear();
    g_compared.clear();
    hsDelSym(tab, s);
    EXPECT_TRUE(g_hashed.empty());
    EXPECT_TRUE(g_compared.empty());
    EXPECT_EQ(chain(tab, 1).size(), 1u);
    check_table(tab);
}

TEST_F(HashTab, ProbeOnTheStackNeedsNoLink)
{
    make(211);
    Sym *s = add(0x80000000u, 17);
    add(0x80000000u, 18);
    // Guard bytes right in front of the probe: nothing may touch them.
    struct {
        alignas(16) unsigned char guard[2 * sizeof(SymLink)];
        Sym probe;
    } frame;
    memset(frame.guard, 0x5A, sizeof frame.guard);
    frame.probe = {0x80000000u, 17, -1};
    POISON(frame.guard, sizeof frame.guard);
    void *found = hsFindSym(tab, &frame.probe);
    UNPOISON(frame.guard, sizeof frame.guard);
    EXPECT_EQ(found, s);
    for (unsigned char c : frame.guard)
        EXPECT_EQ(c, 0x5A);
    EXPECT_EQ(frame.probe.key, 17);
}

TEST_F(HashTab, NextComparesEachLaterSymbolWithLast)
{
    // One chain, from its head: a1, b1, a2, b2, a3 (keys a = 1, b = 2).
    make(1);
    Sym *a3 = add(0, 1, 3);
    Sym *b2 = add(0, 2, 2);
    Sym *a2 = add(0, 1, 2);
    Sym *b1 = add(0, 2, 1);
    Sym *a1 = add(0, 1, 1);
    ASSERT_EQ(find(0, 1), a1);

    struct Row {
        Sym *last;
        Sym *want;
        std::vector<const void *> seconds; // the second argument of each call
    };
    const Row rows[] = {
        {a1, a2, {b1, a2}}, // skips b1, which stands between the equal ones
        {a2, a3, {b2, a3}},
        {b1, b2, {a2, b2}},
        {b2, nullptr, {a3}}, // a3 and nothing after: no equal one follows
        {a3, nullptr, {}},   // the last link: no call at all
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.last->key * 10 + r.last->tag);
        g_compared.clear();
        g_hashed.clear();
        EXPECT_EQ(hsNextSym(tab, r.last), r.want);
        ASSERT_EQ(g_compared.size(), r.seconds.size());
        for (size_t i = 0; i < r.seconds.size(); i++) {
            EXPECT_EQ(g_compared[i].first, r.last) << i;
            EXPECT_EQ(g_compared[i].second, r.seconds[i]) << i;
        }
        EXPECT_TRUE(g_hashed.empty());
    }

    // Neighbours that are equal to each other but not to i_last: none found.
    make(1);
    Sym *y2 = add(0, 8, 2);
    Sym *y1 = add(0, 8, 1);
    Sym *x = add(0, 7);
    (void)y1;
    (void)y2;
    EXPECT_EQ(hsNextSym(tab, x), nullptr);
}

TEST_F(HashTab, FreeSymAndDropTabDoNothing)
{
    make(3);
    Sym *s = add(1, 10);
    Sym *t = add(1, 11);
    std::vector<unsigned char> before(sizeof(SymTab) + 2 * sizeof(SymLink *));
    memcpy(before.data(), tab, before.size());
    SymLink ls = *link_of(s);
    Sym vs = *s;
    uint32_t left = heap->left;

    hsFreeSym(tab, s);
    hsDropTab(tab);
    hsFreeSym(nullptr, nullptr);
    hsDropTab(nullptr);

    EXPECT_EQ(memcmp(before.data(), tab, before.size()), 0);
    EXPECT_EQ(memcmp(&ls, link_of(s), sizeof ls), 0);
    EXPECT_EQ(memcmp(&vs, s, sizeof vs), 0);
    EXPECT_EQ(heap->left, left);
    EXPECT_EQ(find(1, 10), s);
    EXPECT_EQ(find(1, 11), t);
    Sym *u = add(1, 12);
    EXPECT_EQ(find(1, 12), u);
    check_table(tab);
}

TEST_F(HashTab, TableWorksAfterItsHandleVariableIsGone)
{
    // The handle lives in a cell of its own; once the symbols are made the
    // value moves to `heap` and the cell is spoiled and released.
    HeBlock **cell = static_cast<HeBlock **>(malloc(sizeof(HeBlock *)));
    ASSERT_NE(cell, nullptr);
    *cell = nullptr;
    tab = hsMakeTab(cell, 1, sym_hash, sym_cmp);
    ASSERT_NE(tab, nullptr);
    Sym *s[3];
    for (int k = 0; k < 3; k++) {
        s[k] = static_cast<Sym *>(hsNewSym(tab, sizeof(Sym)));
        ASSERT_NE(s[k], nullptr);
        s[k]->key = k % 2; // keys 0, 1, 0
    }
    heap = *cell;
    *cell = reinterpret_cast<HeBlock *>(uintptr_t(0xDEAD0000));
    free(cell);

    for (int k = 0; k < 3; k++)
        EXPECT_EQ(hsAddSym(tab, s[k]), s[k]);
    EXPECT_EQ(find(0, 0), s[2]);
    EXPECT_EQ(hsNextSym(tab, s[2]), s[0]);
    hsDelSym(tab, s[2]);
    EXPECT_EQ(find(0, 0), s[0]);
    EXPECT_EQ(find(0, 1), s[1]);
    EXPECT_EQ(tab->nSyms, 2);
    check_table(tab);
}

TEST_F(HashTab, HugeSizesFailWithoutWrapping)
{
    const size_t piece = HE_BLOCK_MAX - sizeof(HeBlock); // largest piece
    const size_t heads = (piece - offsetof(SymTab, bucket)) / sizeof(SymLink *);
    const int32_t too_many[] = {
        INT32_MAX,
        static_cast<int32_t>(INT32_MAX / sizeof(SymLink *) + 1), // wraps 32 bits
        static_cast<int32_t>((uint64_t(1) << 32) / sizeof(SymLink *)), // wraps to 0
        static_cast<int32_t>(heads + 1),
    };
    for (int32_t n : too_many)
        EXPECT_EQ(hsMakeTab(&heap, n, sym_hash, sym_cmp), nullptr) << n;
    SymTab *big = hsMakeTab(&heap, static_cast<int32_t>(heads), sym_hash, sym_cmp);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->bucket[heads - 1], nullptr);

    make(3);
    const int32_t payload = static_cast<int32_t>(piece - sizeof(SymLink));
    const int32_t too_big[] = {
        INT32_MAX,
        static_cast<int32_t>(INT32_MAX - sizeof(SymLink) + 1), // wraps 32 bits
        payload + 1,
    };
    for (int32_t n : too_big)
        EXPECT_EQ(hsNewSym(tab, n), nullptr) << n;
    EXPECT_NE(hsNewSym(tab, payload), nullptr);
    // The table still works after the failed requests.
    Sym *s = add(1, 1);
    EXPECT_EQ(find(1, 1), s);
}

TEST(HashString, Values)
{
    static const struct {
        const char *s;
        uint32_t pjw, add;
    } rows[] = {
        {"", 0, 0},
        {"a", 97, 97},
        {"abc", 26499, 294},
        {"\xff", 255, 255}, // bytes count as 0..255
        {"\x80", 128, 128},
        {"abcdefgh", 2023406808u, 804},
        {"xxabcdefgh", 2023406808u, 1044},                  // only the last 8 count
        {"\xff\xff\xff\xff\xff\xff\xff\xff", 0xFFFFFFEFu, 2040}, // kept to 32 bits
        {"\xff\xff\xff\xff\xff\xff\xff\xff\xff", 0xFFFFFFEFu, 2295},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(hash_pjw(r.s), r.pjw) << '"' << r.s << '"';
        EXPECT_EQ(hash_add(r.s), r.add) << '"' << r.s << '"';
    }
}

TEST(HashString, PjwDependsOnTheLastEightBytesOnly)
{
    static const struct {
        const char *a, *b;
        bool same;
    } rows[] = {
        {"abcdefgh", "xxabcdefgh", true},
        {"12345678", "\xff\xfe\x80" "012345678", true},
        {"a longer key.12345678", "other prefix 12345678", true},
        {"abcdefgh", "abcdefgi", false},
        {"abcdefgh", "bbcdefgh", false}, // the eighth from last still counts
        {"xabcdefgh", "abcdefgh", true},
    };
    for (const auto &r : rows)
        EXPECT_EQ(hash_pjw(r.a) == hash_pjw(r.b), r.same) << r.a << " / " << r.b;
}

// Assertions: every text in the order of the checks within the call.
TEST(HashTabDeathTest, AssertionTexts)
{
    HeBlock *heap = nullptr;
    SymTab *tab = hsMakeTab(&heap, 3, sym_hash, sym_cmp);
    ASSERT_NE(tab, nullptr);
    Sym *s = static_cast<Sym *>(hsNewSym(tab, sizeof(Sym)));
    ASSERT_NE(s, nullptr);
    hsAddSym(tab, s);

    EXPECT_DEATH(hsMakeTab(nullptr, 0, nullptr, nullptr),
                 assert_re("hash", "hsMakeTab", "hp != ((void *)0)"));
    EXPECT_DEATH(hsMakeTab(&heap, 0, nullptr, nullptr),
                 assert_re("hash", "hsMakeTab", "hash_function != ((void *)0)"));
    EXPECT_DEATH(hsMakeTab(&heap, 0, sym_hash, nullptr),
                 assert_re("hash", "hsMakeTab", "cmp_function != ((void *)0)"));
    EXPECT_DEATH(hsNewSym(nullptr, 0), assert_re("hash", "hsNewSym", "tabp != ((void *)0)"));
    EXPECT_DEATH(hsNewSym(tab, 0), assert_re("hash", "hsNewSym", "size > 0"));
    EXPECT_DEATH(hsNewSym(tab, -1), assert_re("hash", "hsNewSym", "size > 0"));
    EXPECT_DEATH(hsNewSym(tab, INT32_MIN), assert_re("hash", "hsNewSym", "size > 0"));
    EXPECT_DEATH(hsAddSym(nullptr, nullptr),
                 assert_re("hash", "hsAddSym", "tabp != ((void *)0)"));
    EXPECT_DEATH(hsAddSym(tab, nullptr), assert_re("hash", "hsAddSym", "isym != ((void *)0)"));
    EXPECT_DEATH(hsDelSym(nullptr, nullptr),
                 assert_re("hash", "hsDelSym", "tabp != ((void *)0)"));
    EXPECT_DEATH(hsDelSym(tab, nullptr), assert_re("hash", "hsDelSym", "isym != ((void *)0)"));
    EXPECT_DEATH(hsFindSym(nullptr, nullptr),
                 assert_re("hash", "hsFindSym", "tabp != ((void *)0)"));
    EXPECT_DEATH(hsFindSym(tab, nullptr), assert_re("hash", "hsFindSym", "sym != ((void *)0)"));
    EXPECT_DEATH(hsNextSym(nullptr, nullptr),
                 assert_re("hash", "hsNextSym", "tabp != ((void *)0)"));
    EXPECT_DEATH(hsNextSym(tab, nullptr),
                 assert_re("hash", "hsNextSym", "i_last != ((void *)0)"));

    // The parent's table is untouched by the children.
    EXPECT_EQ(tab->nSyms, 1);
    he_free(heap);
}

} // namespace
