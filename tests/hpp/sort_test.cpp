// SPDX-License-Identifier: MIT
// zo::sort and zo::sort_slots: sorted results, and exactly the comparisons
// of the C calls on the same input.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "zolocale.hpp"

namespace {

// The comparisons order by key alone. The id tells records with equal keys apart, so two sorts
// that leave the same list of ids made the same permutation, ties included.
struct Rec {
    int key; // what the comparisons look at
    int id;  // the element's index before the sort
};
using Pairs = std::vector<std::pair<int, int>>; // (id, id) of each comparison

// Must point at a live vector before each ssort or assort call, since c_rec_cmp and c_slot_cmp
// append through it unchecked. The tests aim it at a vector local to the loop body, so it dangles
// once the iteration ends.
Pairs *g_pairs; // the C comparisons take no context

int c_rec_cmp(const void *a, const void *b)
{
    const Rec *x = static_cast<const Rec *>(a), *y = static_cast<const Rec *>(b);
    g_pairs->emplace_back(x->id, y->id);
    return x->key > y->key ? 1 : x->key < y->key ? -1 : 0;
}

int c_slot_cmp(const void *a, const void *b, void *)
{
    // The arguments are addresses of array slots that hold Rec pointers, hence one dereference
    // more than in c_rec_cmp.
    const Rec *x = *static_cast<Rec *const *>(a), *y = *static_cast<Rec *const *>(b);
    g_pairs->emplace_back(x->id, y->id);
    return x->key > y->key ? 1 : x->key < y->key ? -1 : 0;
}

std::vector<Rec> recs_of(const std::vector<int> &keys)
{
    std::vector<Rec> out;
    for (int i = 0; i < int(keys.size()); i++)
        out.push_back(Rec{keys[i], i});
    return out;
}

std::vector<int> ids(const std::vector<Rec> &recs)
{
    std::vector<int> out;
    for (const Rec &r : recs)
        out.push_back(r.id);
    return out;
}

std::vector<int> ids(const std::vector<Rec *> &ptrs)
{
    std::vector<int> out;
    for (const Rec *r : ptrs)
        out.push_back(r->id);
    return out;
}

// The key lists of the cases: edge counts, the orders that matter, and a
// random list with many equal keys.
std::vector<std::vector<int>> cases()
{
    std::vector<std::vector<int>> out = {
        {}, {5}, {2, 1}, {1, 2}, {3, 2, 1}, {4, 3, 2, 1}, {5, 4, 3, 2, 1},
        {2, 2, 3, 3, 1}, {7, 7, 7, 7, 7, 7},
    };
    std::vector<int> up(14), down(200);
    for (int i = 0; i < 14; i++)
        up[i] = i;
    for (int i = 0; i < 200; i++)
        down[i] = 200 - i;
    out.push_back(up);
    out.push_back(down);
    // The fixed seed gives the same list on each run. The keys lie in 0..49, so 1000 elements
    // share at most 50 keys and ties are frequent.
    std::mt19937 rng(12345);
    std::vector<int> random(1000);
    for (int &k : random)
        k = int(rng() % 50);
    out.push_back(random);
    return out;
}

TEST(HppSort, SameComparisonsAndResultAsSsort)
{
    for (const auto &keys : cases()) {
        std::vector<Rec> theirs = recs_of(keys), ours = theirs;
        Pairs c_pairs, our_pairs;
        g_pairs = &c_pairs;
        ssort(theirs.data(), int32_t(theirs.size()), sizeof(Rec), c_rec_cmp);
        // The C++ comparison is asked less(second, first), which is true just when the C one
        // returns 1. Logging b before a restores the C order: when C compares records 0 and 1, a
        // is record 1 and b is record 0, and both logs get (0, 1).
        zo::sort(ours.begin(), ours.end(), [&our_pairs](const Rec &a, const Rec &b) {
            our_pairs.emplace_back(b.id, a.id); // less(second, first)
            return a.key < b.key;
        });
        EXPECT_EQ(our_pairs, c_pairs) << keys.size();
        // Equal ids show that ties ended in the same places, which the is_sorted check below
        // cannot see.
        EXPECT_EQ(ids(ours), ids(theirs)) << keys.size();
        EXPECT_TRUE(std::is_sorted(ours.begin(), ours.end(),
                                   [](const Rec &a, const Rec &b) { return a.key < b.key; }));
    }
}

TEST(HppSort, SameComparisonsAndResultAsAssort)
{
    for (const auto &keys : cases()) {
        std::vector<Rec> recs = recs_of(keys);
        std::vector<Rec *> theirs, ours;
        for (Rec &r : recs)
            theirs.push_back(&r);
        ours = theirs;
        Pairs c_pairs, our_pairs;
        g_pairs = &c_pairs;
        // The element size is that of a pointer because the slots are exchanged, not the records.
        // The last argument is the context, which c_slot_cmp ignores.
        assort(theirs.data(), int32_t(theirs.size()), sizeof(void *), c_slot_cmp, nullptr);
        zo::sort_slots(ours.begin(), ours.end(), [&our_pairs](const Rec *a, const Rec *b) {
            our_pairs.emplace_back(b->id, a->id);
            return a->key < b->key;
        });
        EXPECT_EQ(our_pairs, c_pairs) << keys.size();
        EXPECT_EQ(ids(ours), ids(theirs)) << keys.size();
        EXPECT_EQ(ids(recs), ids(recs_of(keys))); // the records never move
    }
}

TEST(HppSort, TheShellSortsKnownComparisonsAndInstability)
{
    // Keys 2a 2b 3a 3b 1: seven comparisons, and the 2s end reversed.
    std::vector<Rec> recs = recs_of({2, 2, 3, 3, 1});
    int calls = 0;
    // Gap 4 compares ids 0 and 4 and swaps them, giving 4 1 2 3 0. Gap 1 then needs four
    // comparisons to reach the end and two more as id 0 moves down past both 3s and stops at the
    // equal id 1: 1 + 4 + 2 = 7.
    zo::sort(recs.data(), recs.data() + recs.size(), [&calls](const Rec &a, const Rec &b) {
        calls++;
        return a.key < b.key;
    });
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(ids(recs), (std::vector<int>{4, 1, 0, 2, 3}));
    // Fourteen in order: 1 + 10 + 13 comparisons, with gaps 13, 4 and 1.
    std::array<int, 14> in_order{};
    for (int i = 0; i < 14; i++)
        in_order[i] = i;
    calls = 0;
    zo::sort(in_order.begin(), in_order.end(), [&calls](int a, int b) { return ++calls, a < b; });
    // In ordered input each element is compared once per gap with the one that far before it: 14 -
    // 13 = 1, 14 - 4 = 10 and 14 - 1 = 13.
    EXPECT_EQ(calls, 24);
}

TEST(HppSort, StatelessComparisonsAndOtherElementTypes)
{
    std::vector<int> xs{5, -3, 9, 0, 9, 2};
    zo::sort(xs.begin(), xs.end(), std::greater<>());
    EXPECT_EQ(xs, (std::vector<int>{9, 9, 5, 2, 0, -3}));
    int arr[] = {3, 1, 2};
    zo::sort(std::begin(arr), std::end(arr), std::less<int>());
    EXPECT_TRUE(std::is_sorted(std::begin(arr), std::end(arr)));
    struct Odd { unsigned char b[3]; }; // exchanged byte by byte
    std::vector<Odd> odd{{{3, 0, 9}}, {{1, 7, 7}}, {{2, 5, 5}}};
    // Only b[0] is compared, while the checks read other bytes, so they fail unless whole elements
    // move: {1, 7, 7} must come first and {3, 0, 9} last.
    zo::sort(odd.begin(), odd.end(), [](const Odd &a, const Odd &b) { return a.b[0] < b.b[0]; });
    EXPECT_EQ(odd[0].b[1], 7);
    EXPECT_EQ(odd[2].b[2], 9);
    std::vector<const char *> words{"pear", "apple", "fig"};
    zo::sort_slots(words.begin(), words.end(),
                   [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    EXPECT_STREQ(words[0], "apple");
    EXPECT_STREQ(words[2], "pear");
}

TEST(HppSort, NestedSortsKeepTheirOwnComparison)
{
    // A comparison that sorts something itself: the outer one must be
    // found again after the inner sort returns.
    std::vector<int> outer{4, 2, 3, 1};
    int inner_sorts = 0;
    zo::sort(outer.begin(), outer.end(), [&inner_sorts](int a, int b) {
        std::vector<int> inner{b, a, 7};
        // The inner order is descending, the reverse of the outer one, so an inner comparison left
        // in force would spoil the outer result.
        zo::sort(inner.begin(), inner.end(), [](int x, int y) { return x > y; });
        inner_sorts++;
        return a < b;
    });
    EXPECT_EQ(outer, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_GT(inner_sorts, 0);
}

TEST(HppSort, ThreadsKeepTheirOwnComparison)
{
    // A sign of 1 sorts upwards; with -1 the test becomes -a < -b, which sorts downwards. The two
    // threads thus need opposite answers for the same pair.
    auto run = [](int sign, std::vector<int> *out) {
        std::vector<int> v(2000);
        // 7919 and 2000 have no common factor, so the values are 0..1999 in mixed order, each
        // once. The largest product is about 15.8 million and fits an int.
        for (int i = 0; i < 2000; i++)
            v[i] = (i * 7919) % 2000;
        for (int round = 0; round < 20; round++)
            zo::sort(v.begin(), v.end(), [sign](int a, int b) { return sign * a < sign * b; });
        *out = v;
    };
    std::vector<int> up, down;
    std::thread t1(run, 1, &up), t2(run, -1, &down);
    // Both joins must come before up and down are read, because the threads write them.
    t1.join();
    t2.join();
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
}

TEST(HppSort, FunctionObjectsNeverAmbiguousWithStdSortAndWholeRanges)
{
    // Unqualified, with both namespaces open: the object zo::sort is found,
    // and an object takes no part in argument-dependent lookup.
    std::vector<int> v{3, 1, 2};
    {
        using namespace zo;
        sort(v.begin(), v.end(), [](int a, int b) { return a > b; });
    }
    EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
    std::array<int, 4> arr{4, 1, 3, 2};
    zo::sort(arr, std::less<>());
    EXPECT_EQ(arr, (std::array<int, 4>{1, 2, 3, 4}));
    int plain[] = {2, 3, 1};
    zo::sort(plain, [](int a, int b) { return a < b; });
    EXPECT_EQ(plain[0], 1);
    EXPECT_EQ(plain[2], 3);
    std::string s = "sort";
    zo::sort(s.begin(), s.end(), [](char a, char b) { return a < b; });
    EXPECT_EQ(s, "orst");
    std::vector<const char *> words{"b", "c", "a"};
    zo::sort_slots(words, [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    EXPECT_STREQ(words[0], "a");
    static_assert(zo::is_contiguous_iterator<std::vector<int>::const_iterator>::value);
    static_assert(zo::is_contiguous_iterator<std::string::iterator>::value);
    static_assert(zo::is_contiguous_iterator<int *>::value);
    // A reverse iterator has random access but runs down through memory, so its range cannot be
    // handed over as a base address and a count.
    static_assert(!zo::is_contiguous_iterator<std::vector<int>::reverse_iterator>::value);
}

} // namespace
