// SPDX-License-Identifier: MIT
// Out of memory: each part of the C++ interface reports the library's
// failed malloc and leaves its arena as it was (a failed set_locale is
// tested with the other failed loads, in tests/catalog).
#include <cstdint>
#include <memory_resource>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "zolocale.hpp"
#include "zolocale/arena_resource.hpp"

namespace {

struct Key {
    int k;
};
struct KeyHash {
    uint32_t operator()(const Key &x) const { return uint32_t(x.k); }
};
struct KeyEq {
    bool operator()(const Key &a, const Key &b) const { return a.k == b.k; }
};
using Table = zo::SymbolTable<Key, KeyHash, KeyEq>;

// Use up the newest block's free space: the next piece needs a new block.
void fill(zo::Arena &arena)
{
    ASSERT_FALSE(arena.prealloc(0)); // an empty arena gets its first block
    ASSERT_NE(arena.allocate(arena.max_free()), nullptr);
    ASSERT_EQ(arena.max_free(), 0u);
}

TEST(HppOutOfMemory, ArenaCallsGiveNullOrAnErrorAndChangeNothing)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    zo::Arena arena;
    {
        ArmedAllocs fail(1);
        EXPECT_EQ(arena.allocate(16), nullptr);
        EXPECT_EQ(fail.stop().failed, 1);
    }
    {
        ArmedAllocs fail(1);
        EXPECT_EQ(arena.make<int>(1), nullptr);
    }
    {
        ArmedAllocs fail(1);
        EXPECT_EQ(arena.prealloc(100), zo::errc::arena_out_of_memory);
    }
    EXPECT_EQ(*arena.handle(), nullptr);
    {
        ArmedAllocs fail(1);
        Table table(arena); // the header needs the first block
        EXPECT_FALSE(table);
    }
    EXPECT_EQ(*arena.handle(), nullptr);
}

TEST(HppOutOfMemory, AScopeWithoutItsMarkIsFalseAndRollsNothingBack)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    zo::Arena arena;
    fill(arena);
    uint32_t total = arena.total_size();
    {
        ArmedAllocs fail(1);
        auto guard = arena.scope(); // the record needs a new block
        EXPECT_FALSE(guard);
        fail.stop();
        EXPECT_EQ(arena.total_size(), total);
        ASSERT_NE(arena.allocate(100), nullptr);
    }
    EXPECT_GT(arena.total_size(), total); // kept: there was no mark
}

TEST(HppOutOfMemory, TableCallsReportAndKeepTheTable)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    zo::Arena arena;
    Table table(arena);
    ASSERT_TRUE(table);
    ASSERT_NE(table.emplace(Key{1}), nullptr);
    fill(arena);
    {
        ArmedAllocs fail(1);
        EXPECT_EQ(table.emplace(Key{2}), nullptr);
    }
    EXPECT_EQ(table.size(), 1u);
    int visits = 0;
    {
        ArmedAllocs fail(1); // the sorted listing's scratch block
        std::error_code ec = table.for_each_sorted([](const Key &a, const Key &b) { return a.k < b.k; },
                                                   [&visits](const Key &) { visits++; });
        EXPECT_EQ(ec, zo::errc::listing_out_of_memory);
        EXPECT_EQ(ec, std::errc::not_enough_memory);
    }
    EXPECT_EQ(visits, 0);
    EXPECT_FALSE(table.for_each_sorted([](const Key &a, const Key &b) { return a.k < b.k; },
                                       [&visits](const Key &) { visits++; }));
    EXPECT_EQ(visits, 1);
}

#if defined(__cpp_exceptions)
TEST(HppOutOfMemory, ThePmrResourceThrowsBadAlloc)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    zo::Arena arena;
    zo::ArenaResource res(arena);
    std::pmr::vector<int> v(&res);
    ArmedAllocs fail(1);
    EXPECT_THROW(v.push_back(1), std::bad_alloc);
    EXPECT_TRUE(v.empty());
}
#else
TEST(HppOutOfMemoryDeathTest, ThePmrResourceAbortsWithoutExceptions)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    EXPECT_DEATH(
        {
            zo::Arena arena;
            zo::ArenaResource res(arena);
            std::pmr::vector<int> v(&res);
            alloc_arm(1);
            v.push_back(1);
        },
        "zolocale.hpp: zo::ArenaResource: the arena has no memory");
}
#endif

} // namespace
