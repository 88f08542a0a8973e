// SPDX-License-Identifier: MIT
// The ordered listing of a symbol table, under both of its names.
#include <malloc.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"
#include "zolocale/hash.h"
#include "zolocale/heap.h"


namespace {

struct Item {
    uint32_t hash;    // chosen by the test: it picks the chain
    int key;          // what the listing's comparisons look at
    const char *name; // a string key for strcmp order; names the item
};

using Lister = int32_t (*)(SymTab *, HsVisitFn, uintptr_t, HsCmpFn);
const Lister listers[] = {hsPtab, dumpHash};

// The table's own functions, which a listing must never call.
int g_table_calls;

uint32_t item_hash(const void *p)
{
    g_table_calls++;
    return static_cast<const Item *>(p)->hash;
}

int item_cmp(const void *a, const void *b)
{
    g_table_calls++;
    return static_cast<const Item *>(a)->key != static_cast<const Item *>(b)->key;
}

// Every visit, in order.
std::vector<std::pair<void *, uintptr_t>> g_visits;

int record(void *isym, uintptr_t user)
{
    g_visits.emplace_back(isym, user);
    return 77; // ignored
}

// The listing's comparisons, as pairs of item names.
std::vector<std::pair<std::string, std::string>> g_cmps;

int by_key(const void *a, const void *b)
{
    const Item *x = static_cast<const Item *>(a), *y = static_cast<const Item *>(b);
    g_cmps.emplace_back(x->name, y->name);
    return x->key > y->key ? 1 : x->key < y->key ? -1 : 0;
}

// The same order, recording nothing (so allocating nothing).
int key_only(const void *a, const void *b)
{
    const Item *x = static_cast<const Item *>(a), *y = static_cast<const Item *>(b);
    return x->key > y->key ? 1 : x->key < y->key ? -1 : 0;
}

int by_name(const void *a, const void *b)
{
    return strcmp(static_cast<const Item *>(a)->name, static_cast<const Item *>(b)->name);
}

// Bytes of the C library's heap in use: plain and mapped chunks.
size_t heap_in_use()
{
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

class HashListing : public ::testing::Test {
protected:
    HeBlock *heap = nullptr;
    SymTab *tab = nullptr;

    void make(int32_t nBuckets)
    {
        tab = hsMakeTab(&heap, nBuckets, item_hash, item_cmp);
        ASSERT_NE(tab, nullptr);
    }
    Item *add(uint32_t hash, int key, const char *name)
    {
        Item *it = static_cast<Item *>(hsNewSym(tab, sizeof(Item)));
        EXPECT_NE(it, nullptr);
        *it = {hash, key, name};
        hsAddSym(tab, it);
        return it;
    }
    // The names visited by one listing, which must return 0.
    std::vector<std::string> names(Lister list, HsCmpFn cmp, uintptr_t user = 5)
    {
        g_visits.clear();
        EXPECT_EQ(list(tab, record, user, cmp), 0);
        std::vector<std::string> out;
        for (const auto &v : g_visits) {
            out.push_back(static_cast<Item *>(v.first)->name);
            EXPECT_EQ(v.second, user);
        }
        return out;
    }
    void SetUp() override
    {
        g_visits.clear();
        g_cmps.clear();
        g_table_calls = 0;
    }
    void TearDown() override { he_free(heap); }
};

TEST_F(HashListing, OneChainInTableOrderIsNewestFirst)
{
    make(1);
    static const char *const n[] = {"s0", "s1", "s2", "s3", "s4", "s5"};
    for (int i = 0; i < 6; i++)
        add(static_cast<uint32_t>(i * 1000003), i, n[i]);
    for (Lister list : listers)
        EXPECT_EQ(names(list, nullptr),
                  (std::vector<std::string>{"s5", "s4", "s3", "s2", "s1", "s0"}));
}

TEST_F(HashListing, TableOrderRunsFromChainZeroUp)
{
    make(10);
    add(7, 0, "7a");
    add(17, 0, "7b");
    add(5, 0, "5a");
    add(9, 0, "9a");
    add(0x80000000u, 0, "8a"); // 2^31 % 10 == 8
    add(10, 0, "0a");
    add(25, 0, "5b");
    for (Lister list : listers)
        EXPECT_EQ(names(list, nullptr),
                  (std::vector<std::string>{"0a", "5b", "5a", "7b", "7a", "8a", "9a"}));
}

TEST_F(HashListing, SortedByStrcmpIsAscendingByteOrder)
{
    std::vector<const char *> keys = {"delta", "alpha", "\xe4pfel", "Zulu", "", "alp",
                                      "alpha2", "\x7f", "\x80", "beta", "a", "Alpha"};
    for (int32_t nb : {211, 3, 1}) {
        SCOPED_TRACE(nb);
        make(nb);
        for (const char *k : keys)
            add(hash_pjw(k), 0, k);
        std::vector<std::string> want(keys.begin(), keys.end());
        std::sort(want.begin(), want.end(), [](const std::string &a, const std::string &b) {
            return strcmp(a.c_str(), b.c_str()) < 0;
        });
        EXPECT_EQ(want.front(), "");
        EXPECT_EQ(want.back(), "\xe4pfel"); // bytes count as unsigned
        for (Lister list : listers)
            EXPECT_EQ(names(list, by_name), want);
    }
}

TEST_F(HashListing, EqualKeysEndInTheSortsOrder)
{
    // One chain holding, from its head, 2a, 2b, 3a, 3b, 1.
    make(1);
    add(1, 1, "1");
    add(2, 3, "3b");
    add(3, 3, "3a");
    add(4, 2, "2b");
    add(5, 2, "2a");
    ASSERT_EQ(names(hsPtab, nullptr), (std::vector<std::string>{"2a", "2b", "3a", "3b", "1"}));
    for (Lister list : listers) {
        g_cmps.clear();
        EXPECT_EQ(names(list, by_key), (std::vector<std::string>{"1", "2b", "2a", "3a", "3b"}));
        // The sort's seven comparisons, the lower slot's payload first.
        std::vector<std::pair<std::string, std::string>> want = {
            {"2a", "1"}, {"1", "2b"}, {"2b", "3a"}, {"3a", "3b"},
            {"3b", "2a"}, {"3a", "2a"}, {"2b", "2a"}};
        EXPECT_EQ(g_cmps, want);
    }
}

TEST_F(HashListing, UnlinkedSymbolsAreNotVisited)
{
    make(3);
    Item *a = add(0, 3, "a");
    add(0, 1, "b");
    Item *c = add(1, 2, "c");
    add(2, 0, "d");
    Item *e = add(2, 4, "e");
    hsDelSym(tab, a); // last of its chain
    hsDelSym(tab, c); // only one of its chain
    hsDelSym(tab, e); // first of its chain
    for (Lister list : listers) {
        EXPECT_EQ(names(list, nullptr), (std::vector<std::string>{"b", "d"}));
        EXPECT_EQ(names(list, by_key), (std::vector<std::string>{"d", "b"}));
    }
}

TEST_F(HashListing, UserValueArrivesUnchanged)
{
    make(4);
    for (int i = 0; i < 9; i++)
        add(static_cast<uint32_t>(i), 9 - i, "x");
    int local = 0;
    const uintptr_t users[] = {0, 1, 0x80000000u, UINTPTR_MAX,
                               reinterpret_cast<uintptr_t>(&local)};
    for (uintptr_t user : users)
        for (Lister list : listers)
            for (HsCmpFn cmp : {static_cast<HsCmpFn>(nullptr), by_key}) {
                EXPECT_EQ(names(list, cmp, user).size(), 9u); // checks each user
            }
}

TEST_F(HashListing, LeavesTableAndItsArenaAlone)
{
    make(5);
    std::vector<Item *> items;
    for (int i = 0; i < 12; i++)
        items.push_back(add(static_cast<uint32_t>(i * 3), i % 4, "x"));
    hsDelSym(tab, items[4]);
    const size_t tabsize = offsetof(SymTab, bucket) + 5 * sizeof(SymLink *);
    std::vector<unsigned char> header(tabsize);
    memcpy(header.data(), tab, tabsize);
    std::vector<SymLink> links;
    for (Item *it : items)
        links.push_back(reinterpret_cast<SymLink *>(it)[-1]);
    HeBlock *newest = heap;
    const uint32_t left = heap->left, total = he_total_size(heap);
    g_table_calls = 0;

    for (Lister list : listers)
        for (HsCmpFn cmp : {static_cast<HsCmpFn>(nullptr), by_key})
            EXPECT_EQ(names(list, cmp).size(), 11u);

    EXPECT_EQ(g_table_calls, 0); // neither hash_function nor cmp_function
    EXPECT_EQ(memcmp(header.data(), tab, tabsize), 0);
    for (size_t i = 0; i < items.size(); i++) {
        SymLink *lp = reinterpret_cast<SymLink *>(items[i]) - 1;
        EXPECT_EQ(lp->next, links[i].next) << i;
        EXPECT_EQ(lp->pprev, links[i].pprev) << i;
    }
    EXPECT_EQ(heap, newest); // no scratch space from the table's arena
    EXPECT_EQ(heap->left, left);
    EXPECT_EQ(he_total_size(heap), total);
}

TEST_F(HashListing, DumpHashIsHsPtab)
{
    // Through volatile: a compiler may take two declared functions to have
    // different addresses and fold the comparison away.
    void *volatile second = reinterpret_cast<void *>(dumpHash);
    void *volatile first = reinterpret_cast<void *>(hsPtab);
    EXPECT_EQ(second, first);
    make(7);
    for (int i = 0; i < 30; i++)
        add(static_cast<uint32_t>(i * 31), (i * 17) % 11, "x");
    for (HsCmpFn cmp : {static_cast<HsCmpFn>(nullptr), by_key}) {
        g_visits.clear();
        EXPECT_EQ(hsPtab(tab, record, 3, cmp), 0);
        auto first = g_visits;
        g_visits.clear();
        EXPECT_EQ(dumpHash(tab, record, 3, cmp), 0);
        EXPECT_EQ(g_visits, first);
        EXPECT_EQ(first.size(), 30u);
    }
}

TEST_F(HashListing, EmptyTableVisitsNothing)
{
    make(3);
    const size_t before = heap_in_use();
    for (Lister list : listers)
        for (HsCmpFn cmp : {static_cast<HsCmpFn>(nullptr), key_only}) {
            g_visits.clear();
            EXPECT_EQ(list(tab, record, 0, cmp), 0);
            EXPECT_TRUE(g_visits.empty());
        }
#ifndef ZO_TEST_ASAN // the sanitizer's allocator has no such count; it checks leaks itself
    EXPECT_EQ(heap_in_use(), before); // the scratch block went back
#else
    (void)before;
#endif
}

TEST_F(HashListing, TooManySymbolsForTheLargestBlock)
{
    make(2);
    add(0, 2, "a");
    add(1, 1, "b");
    add(1, 3, "c");
    const int32_t fits = static_cast<int32_t>((HE_BLOCK_MAX - sizeof(HeBlock)) / sizeof(void *));
    g_visits.reserve(16); // keep the visits from allocating while we count
    static const struct {
        int32_t nSyms;
        int32_t status;
    } rows[] = {
        {fits + 1, HS_ENOMEM},
        {INT32_MAX, HS_ENOMEM},
        {fits, 0}, // a count that is too large is harmless: only links are visited
        {fits - 1, 0},
        {4, 0},
    };
    static_assert(HS_ENOMEM == 30000001, "the listing's own positive status");
    for (const auto &r : rows) {
        SCOPED_TRACE(r.nSyms);
        tab->nSyms = r.nSyms;
        for (Lister list : listers) {
            g_visits.clear();
            const size_t before = heap_in_use();
            EXPECT_EQ(list(tab, record, 9, key_only), r.status);
#ifndef ZO_TEST_ASAN
            EXPECT_EQ(heap_in_use(), before); // no block left behind
#else
            (void)before;
#endif
            if (r.status != 0) {
                EXPECT_TRUE(g_visits.empty());
            } else {
                ASSERT_EQ(g_visits.size(), 3u);
                EXPECT_STREQ(static_cast<Item *>(g_visits[0].first)->name, "b");
                EXPECT_STREQ(static_cast<Item *>(g_visits[2].first)->name, "c");
            }
            // Table order needs no array: it visits them all.
            EXPECT_EQ(names(list, nullptr), (std::vector<std::string>{"a", "c", "b"}));
        }
        EXPECT_EQ(tab->nSyms, r.nSyms);
    }
    tab->nSyms = 3;
}

// Visits that change the table while it is being listed.
SymTab *g_tab;
Item *g_victim;

int unlink_self(void *isym, uintptr_t)
{
    g_visits.emplace_back(isym, 0);
    hsDelSym(g_tab, isym);
    return 0;
}

int unlink_victim(void *isym, uintptr_t)
{
    g_visits.emplace_back(isym, 0);
    if (g_victim != nullptr && isym != g_victim) {
        hsDelSym(g_tab, g_victim);
        g_victim = nullptr;
    }
    return 0;
}

TEST_F(HashListing, VisitsThatUnlink)
{
    make(1);
    Item *c = add(0, 3, "c");
    Item *b = add(0, 2, "b");
    Item *a = add(0, 1, "a"); // from the head: a, b, c
    g_tab = tab;

    // A visit that unlinks its own symbol: the walk goes on with its old successor.
    g_visits.clear();
    EXPECT_EQ(hsPtab(tab, unlink_self, 0, nullptr), 0);
    ASSERT_EQ(g_visits.size(), 3u);
    EXPECT_EQ(tab->bucket[0], nullptr);
    EXPECT_EQ(tab->nSyms, 0);
    hsAddSym(tab, c);
    hsAddSym(tab, b);
    hsAddSym(tab, a);

    // Table order: unlinking the next symbol of the chain skips it.
    g_victim = b;
    g_visits.clear();
    EXPECT_EQ(hsPtab(tab, unlink_victim, 0, nullptr), 0);
    EXPECT_EQ(g_visits, (decltype(g_visits){{a, 0}, {c, 0}}));
    hsAddSym(tab, b); // from the head: b, a, c

    // Sorted: the order is settled first, so an unlinked symbol is still visited.
    g_victim = c;
    g_visits.clear();
    EXPECT_EQ(dumpHash(tab, unlink_victim, 0, by_key), 0);
    EXPECT_EQ(g_visits, (decltype(g_visits){{a, 0}, {b, 0}, {c, 0}}));
    EXPECT_EQ(tab->nSyms, 2);
}

// Assertions, reported by hsPtab under either name.
TEST(HashListingDeathTest, NullTable)
{
    for (Lister list : listers) {
        EXPECT_DEATH(list(nullptr, record, 0, nullptr),
                     assert_re("hash", "hsPtab", "tabp != ((void *)0)"));
        EXPECT_DEATH(list(nullptr, record, 0, by_key),
                     assert_re("hash", "hsPtab", "tabp != ((void *)0)"));
    }
}

TEST(HashListingDeathTest, MoreLinkedSymbolsThanCounted)
{
    // The largest count whose array fills a standard block exactly: a
    // store past the array would land outside the block.
    const int32_t fill = static_cast<int32_t>((HE_BLOCK_MIN - sizeof(HeBlock)) / sizeof(void *));
    static const struct {
        int32_t nSyms, extra;
    } shapes[] = {{0, 1}, {1, 1}, {fill, 1}, {fill, 2}};
    for (const auto &s : shapes) {
        SCOPED_TRACE(s.nSyms);
        HeBlock *heap = nullptr;
        SymTab *tab = hsMakeTab(&heap, 13, item_hash, item_cmp);
        ASSERT_NE(tab, nullptr);
        for (int32_t i = 0; i < s.nSyms + s.extra; i++) {
            Item *it = static_cast<Item *>(hsNewSym(tab, sizeof(Item)));
            ASSERT_NE(it, nullptr);
            *it = {static_cast<uint32_t>(i), i, "x"};
            hsAddSym(tab, it);
        }
        tab->nSyms = s.nSyms;
        for (Lister list : listers)
            EXPECT_DEATH(list(tab, record, 0, by_key),
                         assert_re("hash", "hsPtab", "outp <= outtab + tabp->nSyms"));
        // Table order never reads the count.
        g_visits.clear();
        EXPECT_EQ(hsPtab(tab, record, 0, nullptr), 0);
        EXPECT_EQ(g_visits.size(), static_cast<size_t>(s.nSyms + s.extra));
        he_free(heap);
    }
}

} // namespace
