// SPDX-License-Identifier: MIT
// zo::Arena, its scope guard and zo::ArenaResource.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "zolocale.hpp"
#include "zolocale/arena_resource.hpp"

namespace {

// The first `n` free bytes of the newest block are still free: the piece
// after a rollback starts where `p` started.
bool same_fill_point(zo::Arena &arena, const void *p)
{
    void *q = arena.allocate(1);
    return q == p;
}

TEST(HppArena, EmptyUntilFirstPieceAndReleasedByDestructor)
{
    zo::Arena arena;
    EXPECT_EQ(arena.total_size(), 0u);
    EXPECT_EQ(arena.max_free(), 0u);
    EXPECT_EQ(*arena.handle(), nullptr);
    ASSERT_NE(arena.allocate(100), nullptr);
    EXPECT_EQ(arena.total_size(), HE_BLOCK_MIN);
    // The destructor's he_free is checked by the sanitizers and valgrind.
}

// Tables and guards keep the address of the arena's handle: an arena does
// not move, and one that must change hands lives behind a unique_ptr.
static_assert(!std::is_move_constructible_v<zo::Arena> && !std::is_move_assignable_v<zo::Arena>);
static_assert(!std::is_copy_constructible_v<zo::Arena>);

TEST(HppArena, ArenasBehindPointersKeepTheirTablesWhenTheVectorGrows)
{
    struct Key { int k; };
    struct KeyHash { uint32_t operator()(const Key &x) const { return uint32_t(x.k); } };
    struct KeyEq { bool operator()(const Key &a, const Key &b) const { return a.k == b.k; } };
    using Table = zo::SymbolTable<Key, KeyHash, KeyEq>;
    std::vector<std::unique_ptr<zo::Arena>> arenas;
    std::vector<std::unique_ptr<Table>> tables;
    for (int i = 0; i < 40; i++) { // the vectors reallocate many times
        arenas.push_back(std::make_unique<zo::Arena>());
        tables.push_back(std::make_unique<Table>(*arenas.back(), 7));
        ASSERT_TRUE(*tables.back());
        for (int k = 0; k < 300; k++) // new blocks: hsNewSym writes the handle
            ASSERT_NE(tables[std::size_t(i) / 2]->emplace(Key{k + 1000 * i}), nullptr);
    }
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(tables[std::size_t(i) / 2]->find(Key{7 + 1000 * i})->k, 7 + 1000 * i);
    tables.clear(); // before their arenas
}

TEST(HppArena, PiecesHaveTheAlignmentAskedFor)
{
    zo::Arena arena;
    for (std::size_t align : {std::size_t(1), std::size_t(4), zo::Arena::alignment, std::size_t(16),
                              std::size_t(64), std::size_t(4096)}) {
        for (int i = 0; i < 3; i++) { // each after a 1-byte piece that moves the fill point
            ASSERT_NE(arena.allocate(1), nullptr);
            void *p = arena.allocate(24, align);
            ASSERT_NE(p, nullptr) << align;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << align;
            std::memset(p, 0xAB, 24); // in the piece: ASan sees an overrun
        }
    }
    struct alignas(32) Wide { double d[4]; };
    Wide *w = arena.make<Wide>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) % 32, 0u);
}

TEST(HppArena, MakeConstructsAndAggregatesAreBraceInitialised)
{
    struct Point { int x, y; };
    struct Pair {
        Pair(int a, int b) : sum(a + b) {}
        int sum;
    };
    zo::Arena arena;
    Point *p = arena.make<Point>(3, 4);
    Pair *q = arena.make<Pair>(3, 4);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(p->x + p->y, 7);
    EXPECT_EQ(q->sum, 7);
}

TEST(HppArena, FailuresAreNullOrAnErrorCodeAndKeepTheArena)
{
    zo::Arena arena;
    ASSERT_NE(arena.make<int>(1), nullptr);
    uint32_t total = arena.total_size();
    struct { std::size_t n, align; } rows[] = {
        {std::size_t(INT32_MAX) + 1, 1},                 // no 32-bit count
        {std::size_t(INT32_MAX), 64},                    // with its padding
        {SIZE_MAX, 1},
    };
    for (const auto &r : rows)
        EXPECT_EQ(arena.allocate(r.n, r.align), nullptr) << r.n;
    EXPECT_EQ(arena.total_size(), total); // refused before any C call
    EXPECT_EQ(arena.prealloc(std::size_t(INT32_MAX) + 1), zo::errc::arena_out_of_memory);
    EXPECT_EQ(arena.prealloc(std::size_t(INT32_MAX) + 1), std::errc::not_enough_memory);
    EXPECT_FALSE(arena.prealloc(20000));
    EXPECT_GE(arena.max_free(), 20000u);
}

TEST(HppArena, TrimEmptiesEveryBlockAndKeepsIt)
{
    zo::Arena arena;
    ASSERT_FALSE(arena.prealloc(10000));
    ASSERT_NE(arena.allocate(100), nullptr);
    uint32_t total = arena.total_size();
    arena.trim();
    EXPECT_EQ(arena.total_size(), total);
    EXPECT_EQ(arena.max_free(), 16376u - sizeof(HeBlock));
}

// The guard's rollback on each way out of a function.
enum class Exit { normal, early_return, released };

int work(zo::Arena &arena, Exit how, void **kept)
{
    auto guard = arena.scope();
    EXPECT_TRUE(guard);
    for (int i = 0; i < 300; i++) // more than a block: blocks are added
        if (arena.allocate(64) == nullptr)
            return -1;
    *kept = arena.allocate(8);
    if (how == Exit::early_return)
        return 1; // the error path that must not forget the rollback
    if (how == Exit::released)
        guard.release();
    return 0;
}

TEST(HppArenaScope, RollsBackOnEveryExitUnlessReleased)
{
    struct { Exit how; bool rolled_back; } rows[] = {
        {Exit::normal, true}, {Exit::early_return, true}, {Exit::released, false},
    };
    for (const auto &r : rows) {
        zo::Arena arena;
        ASSERT_NE(arena.make<int>(5), nullptr);
        uint32_t total = arena.total_size();
        void *start = arena.allocate(0); // the fill point before the guard
        void *kept = nullptr;
        work(arena, r.how, &kept);
        if (r.rolled_back) {
            EXPECT_EQ(arena.total_size(), total) << int(r.how);
            EXPECT_TRUE(same_fill_point(arena, start)) << int(r.how);
        } else {
            EXPECT_GT(arena.total_size(), total);
            EXPECT_NE(kept, nullptr);
        }
    }
}

TEST(HppArenaScope, OverAnEmptyArenaReleasesEveryBlock)
{
    zo::Arena arena;
    {
        auto guard = arena.scope();
        EXPECT_TRUE(guard);
        ASSERT_NE(arena.allocate(5000), nullptr);
        ASSERT_NE(arena.allocate(5000), nullptr);
        auto inner = arena.scope(); // a real mark inside
        ASSERT_NE(arena.allocate(9000), nullptr);
    }
    EXPECT_EQ(*arena.handle(), nullptr);
    EXPECT_EQ(arena.total_size(), 0u);
}

TEST(HppArenaScope, NestedGuardsEachReturnToTheirMark)
{
    zo::Arena arena;
    ASSERT_NE(arena.allocate(16), nullptr);
    void *at_outer = arena.allocate(0);
    {
        auto outer = arena.scope();
        ASSERT_NE(arena.allocate(100), nullptr);
        void *at_inner = arena.allocate(0);
        {
            auto inner = arena.scope();
            ASSERT_NE(arena.allocate(10000), nullptr);
        }
        EXPECT_TRUE(same_fill_point(arena, at_inner));
        auto moved = std::move(outer); // the mark goes with the guard
        EXPECT_FALSE(outer);
        EXPECT_TRUE(moved);
        moved.rollback();
        EXPECT_FALSE(moved);
        EXPECT_TRUE(same_fill_point(arena, at_outer));
    }
    // The spent guards roll nothing back when they end.
    EXPECT_EQ(arena.allocate(0), static_cast<char *>(at_outer) + zo::Arena::alignment);
}

TEST(HppArenaResource, PmrContainersLiveInTheArena)
{
    zo::Arena arena;
    zo::ArenaResource res(arena);
    EXPECT_EQ(&res.arena(), &arena);
    {
        std::pmr::vector<std::pmr::string> words(&res);
        for (int i = 0; i < 1000; i++)
            words.emplace_back(std::string(40, char('a' + i % 26))); // long: not in place
        EXPECT_EQ(std::string_view(words[999]), std::string(40, char('a' + 999 % 26)));
        EXPECT_EQ(words.get_allocator().resource(), &res);
        EXPECT_GT(arena.total_size(), 40000u);
    }
    // Deallocation gave nothing back: the memory stays with the arena.
    uint32_t total = arena.total_size();
    EXPECT_GT(total, 40000u);
    zo::ArenaResource other(arena);
    EXPECT_TRUE(res.is_equal(res));
    EXPECT_FALSE(res.is_equal(other));
    EXPECT_FALSE(res.is_equal(*std::pmr::new_delete_resource()));
    void *p = res.allocate(0, 1);
    void *q = res.allocate(0, 1);
    EXPECT_NE(p, q); // two live allocations never share an address
    void *r = res.allocate(10, 256);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % 256, 0u);
}

TEST(HppArena, SizesNearTheLimitsNeverWrap)
{
    zo::Arena arena;
    ASSERT_NE(arena.make<int>(1), nullptr);
    uint32_t total = arena.total_size();
    struct { std::size_t n, align; } too_big[] = {
        {SIZE_MAX, 1}, {SIZE_MAX - 8, 64}, {zo::Arena::max_piece + 1, 1},
        {zo::Arena::max_piece - (64 - zo::Arena::alignment) + 1, 64}, // with its padding
    };
    for (const auto &r : too_big)
        EXPECT_EQ(arena.allocate(r.n, r.align), nullptr) << r.n << " " << r.align;
    EXPECT_EQ(arena.total_size(), total);
    // The largest alignment works, and the largest piece.
    void *p = arena.allocate(16, zo::Arena::max_alignment);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % zo::Arena::max_alignment, 0u);
    std::memset(p, 1, 16);
    void *q = arena.allocate(zo::Arena::max_piece, 1);
    ASSERT_NE(q, nullptr);
    std::memset(q, 1, zo::Arena::max_piece);
}

TEST(HppArenaDeathTest, BadAlignmentsAreProgrammingErrors)
{
    std::size_t bad[] = {0, 3, 24, zo::Arena::max_alignment * 2,
                         std::size_t(1) << (sizeof(std::size_t) * 8 - 1)};
    for (std::size_t align : bad) {
        EXPECT_DEATH(
            {
                zo::Arena arena;
                (void)arena.allocate(8, align);
            },
            "zolocale.hpp: zo::Arena::allocate: the alignment is not a power of two") << align;
        if (align != 0 && (align & (align - 1)) == 0)
            continue; // the resource takes larger powers of two from upstream
        EXPECT_DEATH(
            {
                zo::Arena arena;
                zo::ArenaResource res(arena);
                (void)res.allocate(8, align);
            },
            "zolocale.hpp: zo::ArenaResource: the alignment is not a power of two") << align;
    }
}

// An upstream resource that counts what it holds.
class CountingResource final : public std::pmr::memory_resource {
public:
    std::size_t live_bytes = 0, allocations = 0;

private:
    void *do_allocate(std::size_t n, std::size_t align) override
    {
        live_bytes += n;
        allocations++;
        return std::pmr::new_delete_resource()->allocate(n, align);
    }
    void do_deallocate(void *p, std::size_t n, std::size_t align) override
    {
        live_bytes -= n;
        std::pmr::new_delete_resource()->deallocate(p, n, align);
    }
    bool do_is_equal(const std::pmr::memory_resource &o) const noexcept override { return this == &o; }
};

static_assert(!std::is_copy_constructible_v<zo::ArenaResource> && !std::is_move_constructible_v<zo::ArenaResource>);

TEST(HppArenaResource, PiecesNoBlockHoldsComeFromUpstreamAndGoBack)
{
    CountingResource up;
    zo::Arena arena;
    {
        zo::ArenaResource res(arena, &up);
        EXPECT_EQ(res.upstream(), &up);
        {
            std::pmr::vector<char> big(&res);
            big.resize(6u << 20); // 6 MiB: more than any block
            std::memset(big.data(), 7, big.size());
            EXPECT_GE(up.live_bytes, 6u << 20);
            EXPECT_EQ(arena.total_size(), 0u);
        }
        EXPECT_EQ(up.live_bytes, 0u); // each large piece given back as it went
        // A piece never deallocated goes back with the resource, and so
        // does one that needs more alignment than a block holds.
        void *p = res.allocate(zo::Arena::max_piece + 1, 16);
        void *q = res.allocate(64, zo::Arena::max_alignment * 2);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(q) % (zo::Arena::max_alignment * 2), 0u);
        std::memset(p, 1, zo::Arena::max_piece + 1);
        std::memset(q, 1, 64);
        EXPECT_GT(up.live_bytes, 0u);
        void *small = res.allocate(100, 8);
        res.deallocate(small, 100, 8); // the arena's: nothing for upstream
    }
    EXPECT_EQ(up.live_bytes, 0u);
    EXPECT_EQ(up.allocations, 3u);
}

} // namespace
