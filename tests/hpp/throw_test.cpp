// SPDX-License-Identifier: MIT
// Callables that throw: the exception reaches the caller after the C call
// has returned, the C call does nothing more once it was thrown, and what
// the call allocated is freed (LeakSanitizer and valgrind see the sorted
// listing's scratch block).  Without exceptions there is nothing to test.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "zolocale.hpp"

#if defined(__cpp_exceptions)
namespace {

struct Boom : std::runtime_error {
    Boom() : std::runtime_error("boom") {}
};

// A comparison that throws on its nth call and counts every call.
struct ThrowingLess {
    int *calls;
    int nth;
    bool operator()(int a, int b) const
    {
        if (++*calls == nth)
            throw Boom();
        return a < b;
    }
};

std::vector<int> shuffled(int n)
{
    std::vector<int> v(std::size_t(n), 0);
    for (int i = 0; i < n; i++)
        v[std::size_t(i)] = (i * 7919) % n;
    return v;
}

bool same_elements(std::vector<int> a, std::vector<int> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

TEST(HppThrow, SortsRethrowAfterTheCSortAndCallNothingMore)
{
    for (int nth : {1, 2, 50, 400}) {
        std::vector<int> v = shuffled(300), before = v;
        int calls = 0;
        EXPECT_THROW(zo::sort(v.begin(), v.end(), ThrowingLess{&calls, nth}), Boom) << nth;
        EXPECT_EQ(calls, nth); // not one call after the throw
        EXPECT_TRUE(same_elements(v, before)) << nth; // a permutation, nothing lost

        std::vector<int> vals = shuffled(300);
        std::vector<int *> slots;
        for (int &x : vals)
            slots.push_back(&x);
        calls = 0;
        auto by_value = [&calls, nth](const int *a, const int *b) {
            if (++calls == nth)
                throw Boom();
            return *a < *b;
        };
        EXPECT_THROW(zo::sort_slots(slots.begin(), slots.end(), by_value), Boom) << nth;
        EXPECT_EQ(calls, nth);
        std::vector<int> pointed;
        for (int *p : slots)
            pointed.push_back(*p);
        EXPECT_TRUE(same_elements(pointed, vals)) << nth;
    }
    // A later sort on the same thread is not disturbed by the one that threw.
    std::vector<int> v = shuffled(100);
    zo::sort(v, [](int a, int b) { return a < b; });
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

TEST(HppThrow, ANestedSortsExceptionStaysWithIt)
{
    std::vector<int> outer = shuffled(50);
    int caught = 0;
    zo::sort(outer, [&caught](int a, int b) {
        std::vector<int> inner{3, 2, 1};
        try {
            zo::sort(inner, [](int, int) -> bool { throw Boom(); });
        } catch (const Boom &) {
            caught++;
        }
        return a < b;
    });
    EXPECT_TRUE(std::is_sorted(outer.begin(), outer.end()));
    EXPECT_GT(caught, 0);
}

struct Key {
    int k;
};
struct KeyHash {
    uint32_t operator()(const Key &x) const noexcept { return uint32_t(x.k); }
};
struct KeyEq {
    bool operator()(const Key &a, const Key &b) const noexcept { return a.k == b.k; }
};

TEST(HppThrow, ListingsRethrowAfterTheListingAndFreeItsScratch)
{
    zo::Arena arena;
    zo::SymbolTable<Key, KeyHash, KeyEq> table(arena, 13);
    ASSERT_TRUE(table);
    for (int i = 0; i < 200; i++)
        ASSERT_NE(table.emplace(Key{i}), nullptr);

    int visits = 0;
    auto visitor = [&visits](Key &) {
        if (++visits == 5)
            throw Boom();
    };
    EXPECT_THROW(table.for_each(visitor), Boom);
    EXPECT_EQ(visits, 5);

    visits = 0;
    auto by_key = [](const Key &a, const Key &b) { return a.k < b.k; };
    EXPECT_THROW((void)table.for_each_sorted(by_key, visitor), Boom);
    EXPECT_EQ(visits, 5);

    int compares = 0, sorted_visits = 0;
    auto throwing_less = [&compares](const Key &a, const Key &b) {
        if (++compares == 10)
            throw Boom();
        return a.k < b.k;
    };
    EXPECT_THROW((void)table.for_each_sorted(throwing_less, [&sorted_visits](Key &) { sorted_visits++; }),
                 Boom);
    EXPECT_EQ(compares, 10);
    EXPECT_EQ(sorted_visits, 0); // an order that is not one is never listed

    // The table and the listing work as before.
    std::vector<int> seen;
    EXPECT_FALSE(table.for_each_sorted(by_key, [&seen](Key &e) { seen.push_back(e.k); }));
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

} // namespace
#endif
