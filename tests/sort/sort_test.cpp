// SPDX-License-Identifier: MIT
// The two Shell sorts: comparison sequences, exchanges and memory bounds.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"

#include "zolocale/sort.h"


namespace {

struct Rec {
    int key; // what the comparison looks at
    int id;  // the element's index before the sort
};

using Pairs = std::vector<std::pair<long, long>>;

// What one sort call saw.  A comparison either orders by key or, when
// `fixed` is set, returns `value` whatever it is given.
struct Trace {
    bool fixed = false;
    int value = 0;
    const char *base = nullptr; // the array being sorted
    long count = 0;
    Pairs pairs;       // (index, index) of every comparison
    bool bad = false;  // an argument outside the array or not an element
    void *ctx = nullptr;
    std::vector<void *> ctxs; // assort: the ctx of every call
};

Trace *g_trace; // ssort's comparison has no context argument

int result(Trace *t, const Rec *a, const Rec *b)
{
    if (t->fixed)
        return t->value;
    return a->key > b->key ? 1 : a->key < b->key ? -1 : 0;
}

long index_of(Trace *t, const void *p, size_t size)
{
    ptrdiff_t off = static_cast<const char *>(p) - t->base;
    if (off < 0 || off % static_cast<ptrdiff_t>(size) != 0 ||
        off / static_cast<ptrdiff_t>(size) >= t->count)
        t->bad = true;
    return static_cast<long>(off / static_cast<ptrdiff_t>(size));
}

int rec_cmp(const void *a, const void *b)
{
    Trace *t = g_trace;
    t->pairs.emplace_back(index_of(t, a, sizeof(Rec)), index_of(t, b, sizeof(Rec)));
    return result(t, static_cast<const Rec *>(a), static_cast<const Rec *>(b));
}

int slot_cmp(const void *a, const void *b, void *ctx)
{
    Trace *t = g_trace;
    t->ctxs.push_back(ctx);
    t->pairs.emplace_back(index_of(t, a, sizeof(void *)), index_of(t, b, sizeof(void *)));
    return result(t, *static_cast<Rec *const *>(a), *static_cast<Rec *const *>(b));
}

enum Kind { SSORT, ASSORT };

// Sort recs (whose ids are 0, 1, ...) with one of the sorts, passing
// `count` (normally recs.size()).  Returns the ids in their final order.
std::vector<int> run(Kind kind, std::vector<Rec> recs, Trace &t, int32_t count,
                     int32_t asize = sizeof(void *))
{
    g_trace = &t;
    t.count = std::max<long>(count, 0);
    std::vector<int> ids;
    if (kind == SSORT) {
        t.base = reinterpret_cast<const char *>(recs.data());
        ssort(recs.data(), count, sizeof(Rec), rec_cmp);
        for (const Rec &r : recs)
            ids.push_back(r.id);
    } else {
        const std::vector<Rec> before = recs;
        std::vector<Rec *> slots;
        for (Rec &r : recs)
            slots.push_back(&r);
        t.base = reinterpret_cast<const char *>(slots.data());
        assort(slots.data(), count, asize, slot_cmp, t.ctx);
        for (Rec *p : slots)
            ids.push_back(p->id);
        // Only slots move: the records behind them stay where they were.
        for (size_t i = 0; i < recs.size(); i++)
            EXPECT_EQ(recs[i].id, before[i].id) << i;
        for (void *c : t.ctxs)
            EXPECT_EQ(c, t.ctx);
    }
    EXPECT_FALSE(t.bad) << "comparison given an address outside the array";
    return ids;
}

std::vector<Rec> from_keys(const std::vector<int> &keys)
{
    std::vector<Rec> recs;
    for (size_t i = 0; i < keys.size(); i++)
        recs.push_back({keys[i], static_cast<int>(i)});
    return recs;
}

std::vector<int> iota(int n)
{
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        v[static_cast<size_t>(i)] = i;
    return v;
}

class Sort : public ::testing::TestWithParam<Kind> {};

TEST_P(Sort, TwoTwoThreeThreeOneExample)
{
    // Keys 2a, 2b, 3a, 3b, 1, compared by key only.
    Trace t;
    std::vector<int> ids = run(GetParam(), from_keys({2, 2, 3, 3, 1}), t, 5);
    Pairs want = {{0, 4}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 3}, {1, 2}};
    EXPECT_EQ(t.pairs, want);
    // 1, 2b, 2a, 3a, 3b: the two 2s end reversed.
    EXPECT_EQ(ids, (std::vector<int>{4, 1, 0, 2, 3}));
}

TEST_P(Sort, ComparisonsOnSortedInput)
{
    static const struct {
        int32_t count;
        size_t comparisons; // sum of count - h over the gaps h below count
        std::pair<long, long> first;
    } rows[] = {
        {INT32_MIN, 0, {}}, {-1, 0, {}}, {0, 0, {}}, {1, 0, {}},
        {2, 1, {0, 1}},
        {3, 2, {0, 1}},     // gap 1 only
        {4, 3, {0, 1}},     // the gap-4 pass makes no comparison
        {5, 5, {0, 4}},
        {13, 21, {0, 4}},   // 9 with gap 4, 12 with gap 1
        {14, 24, {0, 13}},  // 1 with gap 13, 10 with gap 4, 13 with gap 1
        {40, 102, {0, 13}},
        {41, 106, {0, 40}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.count);
        int n = std::max(r.count, 1); // a real array even for no count
        Trace t;
        std::vector<int> ids = run(GetParam(), from_keys(iota(n)), t, r.count);
        EXPECT_EQ(ids, iota(n)); // nothing exchanged
        ASSERT_EQ(t.pairs.size(), r.comparisons);
        if (r.comparisons > 0) {
            EXPECT_EQ(t.pairs[0], r.first);
        }
    }
}

TEST_P(Sort, TwoElementsOneComparisonOneExchange)
{
    Trace t;
    EXPECT_EQ(run(GetParam(), from_keys({9, 3}), t, 2), (std::vector<int>{1, 0}));
    EXPECT_EQ(t.pairs, (Pairs{{0, 1}}));
}

TEST_P(Sort, OnlyAPositiveResultExchanges)
{
    // Five elements, every comparison giving the same result.
    const Pairs one_each = {{0, 4}, {0, 1}, {1, 2}, {2, 3}, {3, 4}};
    const Pairs all_the_way = {{0, 4}, {0, 1}, {1, 2}, {0, 1}, {2, 3}, {1, 2},
                               {0, 1}, {3, 4}, {2, 3}, {1, 2}, {0, 1}};
    static const struct {
        int value;
        bool exchanges;
    } rows[] = {
        {INT32_MIN, false}, {-2, false}, {-1, false}, {0, false},
        {1, true}, {2, true}, {INT32_MAX, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.value);
        Trace t;
        t.fixed = true;
        t.value = r.value;
        std::vector<int> ids = run(GetParam(), from_keys({0, 0, 0, 0, 0}), t, 5);
        EXPECT_EQ(t.pairs, r.exchanges ? all_the_way : one_each);
        const std::vector<int> swapped = {0, 3, 2, 1, 4};
        EXPECT_EQ(ids, r.exchanges ? swapped : iota(5));
    }
}

TEST_P(Sort, ReverseOrderEndsAscending)
{
    for (int n : {2, 3, 4, 5, 12, 13, 14, 39, 40, 41, 121, 122, 1000}) {
        SCOPED_TRACE(n);
        std::vector<int> keys = iota(n);
        std::reverse(keys.begin(), keys.end());
        Trace t;
        std::vector<int> ids = run(GetParam(), from_keys(keys), t, n);
        std::vector<int> want = iota(n);
        std::reverse(want.begin(), want.end());
        EXPECT_EQ(ids, want);
    }
}

TEST_P(Sort, ShuffledKeysWithRepeatsEndAscending)
{
    std::mt19937 rng(4);
    for (int n : {6, 17, 100, 365, 2000}) {
        SCOPED_TRACE(n);
        std::vector<int> keys(static_cast<size_t>(n));
        for (int &k : keys)
            k = static_cast<int>(rng() % static_cast<unsigned>(n / 3 + 1)) - n / 6;
        Trace t;
        std::vector<int> ids = run(GetParam(), from_keys(keys), t, n);
        std::vector<int> got, want = keys;
        for (int id : ids)
            got.push_back(keys[static_cast<size_t>(id)]);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, iota(n)); // every element once
    }
}

TEST_P(Sort, EqualElementsAreLeftAlone)
{
    Trace t;
    std::vector<int> ids = run(GetParam(), from_keys(std::vector<int>(50, 7)), t, 50);
    EXPECT_EQ(ids, iota(50));
    EXPECT_EQ(t.pairs.size(), size_t(50 - 40 + 50 - 13 + 50 - 4 + 50 - 1));
}

TEST_P(Sort, CountBelowTheArrayLengthSortsOnlyThatPrefix)
{
    Trace t;
    std::vector<int> ids = run(GetParam(), from_keys({5, 4, 3, 2, 1, 0}), t, 3);
    EXPECT_EQ(ids, (std::vector<int>{2, 1, 0, 3, 4, 5}));
}

INSTANTIATE_TEST_SUITE_P(Both, Sort, ::testing::Values(SSORT, ASSORT),
                         [](const ::testing::TestParamInfo<Kind> &i) {
                             return i.param == SSORT ? "ssort" : "assort";
                         });

TEST(SortAssort, SizeIsIgnoredAndCtxArrivesUnchanged)
{
    std::mt19937 rng(11);
    std::vector<int> keys(60);
    for (int &k : keys)
        k = static_cast<int>(rng() % 20);
    Trace ref;
    std::vector<int> want = run(ASSORT, from_keys(keys), ref, 60);

    int local = 0;
    void *ctxs[] = {nullptr, &local, reinterpret_cast<void *>(uintptr_t(1)),
                    reinterpret_cast<void *>(UINTPTR_MAX)};
    int32_t sizes[] = {0, -1, 1, 3, 4, 8, INT32_MAX, INT32_MIN};
    for (void *ctx : ctxs)
        for (int32_t size : sizes) {
            SCOPED_TRACE(size);
            Trace t;
            t.ctx = ctx; // never dereferenced by the sort
            EXPECT_EQ(run(ASSORT, from_keys(keys), t, 60, size), want);
            EXPECT_EQ(t.pairs, ref.pairs);
            EXPECT_EQ(t.ctxs.size(), t.pairs.size());
        }
}

// ssort over 3-byte elements {key, ~key, index}: whole elements move, and
// nothing outside the array is read or written.
const unsigned char *g_lo, *g_hi;
std::vector<std::pair<long, long>> g_pairs3;
bool g_bad3;

int three_cmp(const void *a, const void *b)
{
    const unsigned char *p = static_cast<const unsigned char *>(a);
    const unsigned char *q = static_cast<const unsigned char *>(b);
    for (const unsigned char *x : {p, q})
        if (x < g_lo || x + 3 > g_hi || (x - g_lo) % 3 != 0)
            g_bad3 = true;
    g_pairs3.emplace_back((p - g_lo) / 3, (q - g_lo) / 3);
    return p[0] - q[0];
}

TEST(SortSsort, ThreeByteElementsStayInsideTheArray)
{
    const size_t guard = 16;
    std::mt19937 rng(3);
    for (int n : {1, 2, 5, 13, 14, 40, 77}) {
        SCOPED_TRACE(n);
        size_t bytes = size_t(n) * 3;
        size_t total = (guard + bytes + guard + 7) / 8 * 8; // ends on a granule
        alignas(16) unsigned char buf[16 + 77 * 3 + 24];
        ASSERT_LE(total, sizeof buf);
        memset(buf, 0xEE, total);
        unsigned char *base = buf + guard;
        for (int k = 0; k < n; k++) {
            unsigned char key = static_cast<unsigned char>(rng() % 12 + 0xF0 * (k % 2));
            base[3 * k] = key;
            base[3 * k + 1] = static_cast<unsigned char>(~key);
            base[3 * k + 2] = static_cast<unsigned char>(k);
        }
        g_lo = base;
        g_hi = base + bytes;
        g_pairs3.clear();
        g_bad3 = false;
        POISON(buf, guard);
        POISON(base + bytes, total - guard - bytes);
        ssort(base, n, 3, three_cmp);
        UNPOISON(buf, total);
        EXPECT_FALSE(g_bad3);
        for (size_t i = 0; i < guard; i++)
            EXPECT_EQ(buf[i], 0xEE) << "in front, " << i;
        for (size_t i = guard + bytes; i < total; i++)
            EXPECT_EQ(buf[i], 0xEE) << "behind, " << i - guard - bytes;
        std::vector<bool> seen(static_cast<size_t>(n));
        for (int k = 0; k < n; k++) {
            const unsigned char *e = base + 3 * k;
            EXPECT_EQ(e[1], static_cast<unsigned char>(~e[0])) << k; // whole
            ASSERT_LT(e[2], n);
            EXPECT_FALSE(seen[e[2]]) << k;
            seen[e[2]] = true;
            if (k > 0) {
                EXPECT_LE(e[-3], e[0]) << k;
            }
        }
    }
}

// With an element size of 0 or less no byte moves; the passes still run
// over the addresses base + k * size, which for size 0 are all base.
int g_calls;
bool g_all_base;
const void *g_base;

int counting_cmp(const void *a, const void *b)
{
    g_calls++;
    g_all_base = g_all_base && a == g_base && b == g_base;
    return 1;
}

TEST(SortSsort, SizeOfZeroOrLessMovesNoByte)
{
    for (int32_t size : {0, -1, -3}) {
        SCOPED_TRACE(size);
        unsigned char buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        g_calls = 0;
        g_all_base = true;
        g_base = buf;
        ssort(buf, 8, size, counting_cmp);
        EXPECT_GT(g_calls, 0);
        if (size == 0) {
            EXPECT_TRUE(g_all_base);
        }
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(buf[i], i + 1);
    }
}

} // namespace
