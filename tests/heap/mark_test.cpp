// SPDX-License-Identifier: MIT
// Arena marks and rollback, emptying, and the two statistics.
#include <stdint.h>
#include <string.h>

#include <vector>

#include <gtest/gtest.h>
#include <zolocale/heap.h>

#include "arena_check.h"
#include "support.h"

using namespace arena;

namespace {

// Every byte of [p, p + n) is `b`.
::testing::AssertionResult all_bytes(const void *p, size_t n, unsigned char b)
{
    const unsigned char *c = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++)
        if (c[i] != b)
            return ::testing::AssertionFailure()
                   << "byte " << i << " of " << n << " is " << int(c[i]) << ", not " << int(b);
    return ::testing::AssertionSuccess();
}

// What a mark stands for: the handle, and the free count of every block.
struct State {
    HeBlock *newest;
    std::vector<uint32_t> lefts;
    uint32_t total;
    bool operator==(const State &o) const
    {
        return newest == o.newest && lefts == o.lefts && total == o.total;
    }
};
State state_of(HeBlock *hep)
{
    State s{hep, {}, he_total_size(hep)};
    for (HeBlock *blk = hep; blk != nullptr; blk = blk->next)
        s.lefts.push_back(blk->left);
    return s;
}

using HeapMark = HeapArena;

// The usual placement: the record takes the first bytes of the newest
// block's free region, which a rollback regains and fills.
TEST_F(HeapMark, RecordInTheMarkedBlock)
{
    ASSERT_EQ(he_prealloc(&a, 0), 0);
    HeBlock *blk = a;
    HeMark *m = nullptr;
    ASSERT_EQ(he_mark(&a, &m), 0);
    EXPECT_EQ(reinterpret_cast<char *>(m), start_of(blk) + kHeader);
    EXPECT_EQ(m->magic, HE_MARK_MAGIC);
    EXPECT_EQ(m->block, blk);
    EXPECT_EQ(m->left, kStdFree); // read before the record was carved
    EXPECT_EQ(blk->left, kStdFree - kMark);
    EXPECT_EQ(he_max_free(&a), kStdFree - kMark);

    he_truncate(&a, m);
    EXPECT_EQ(a, blk);
    EXPECT_EQ(block_count(a), 1u);
    EXPECT_EQ(blk->left, kStdFree);
    EXPECT_TRUE(all_bytes(start_of(blk) + kHeader, kStdFree, 0xC5)); // the record too
}

TEST_F(HeapMark, RollbackFillsExactlyTheRegionFreeAtMarkTime)
{
    char *before = carve(10 * kRound, 0x11);
    const uint32_t left = a->left;
    HeMark *m = nullptr;
    ASSERT_EQ(he_mark(&a, &m), 0);
    char *after = carve(20 * kRound, 0x22);
    EXPECT_EQ(after, reinterpret_cast<char *>(m) + kMark);

    he_truncate(&a, m);
    EXPECT_EQ(a->left, left);
    EXPECT_TRUE(all_bytes(before, 10 * kRound, 0x11));
    EXPECT_TRUE(all_bytes(before + 10 * kRound, left, 0xC5));
    EXPECT_EQ(fill_point(a), before + 10 * kRound);
    EXPECT_EQ(carve(kRound), before + 10 * kRound); // carved again from there
}

// The newest block lacks room for the record but an older one has it: the
// record goes there, and the rollback leaves it alone.
TEST_F(HeapMark, RecordInAnOlderBlock)
{
    const uint32_t small = kMark - kRound;      // too little for the record
    const uint32_t room = kMark + 22 * kRound;  // enough for it
    HeBlock *older = block_with_room(room);
    HeBlock *newest = block_with_room(small);
    memset(fill_point(newest), 0x33, small);
    const uint32_t total = he_total_size(a);

    HeMark *m = nullptr;
    ASSERT_EQ(he_mark(&a, &m), 0);
    EXPECT_TRUE(holds(older, m));
    EXPECT_EQ(reinterpret_cast<char *>(m), start_of(older) + older->size - room);
    EXPECT_EQ(older->left, room - kMark);
    EXPECT_EQ(newest->left, small);
    EXPECT_EQ(m->block, newest);
    EXPECT_EQ(m->left, small);
    EXPECT_EQ(he_total_size(a), total); // no block added

    he_truncate(&a, m);
    EXPECT_EQ(a, newest);
    EXPECT_EQ(block_count(a), 2u);
    EXPECT_TRUE(all_bytes(fill_point(newest), small, 0xC5));
    EXPECT_TRUE(all_bytes(fill_point(newest) - 4, 4, 0x11)); // the filler before it
    EXPECT_EQ(older->left, room - kMark);
    EXPECT_EQ(m->magic, HE_MARK_MAGIC); // the record is intact
    EXPECT_EQ(m->block, newest);
    EXPECT_EQ(m->left, small);
}

// No block has room for the record: a standard block is added for it, and
// the rollback releases it together with the record.
TEST_F(HeapMark, RecordInANewBlock)
{
    const uint32_t small = kMark - kRound;
    block_with_room(small);
    HeBlock *prev = block_with_room(small);
    memset(fill_point(prev), 0x33, small);

    HeMark *m = nullptr;
    ASSERT_EQ(he_mark(&a, &m), 0);
    ASSERT_NE(a, prev);
    EXPECT_EQ(a->next, prev);
    EXPECT_EQ(a->size, kStdSize);
    EXPECT_EQ(reinterpret_cast<char *>(m), start_of(a) + kHeader);
    EXPECT_EQ(m->block, prev);
    EXPECT_EQ(m->left, small);
    EXPECT_EQ(he_total_size(a), 3 * kStdSize);

    he_truncate(&a, m); // the record goes back to malloc with its block
    EXPECT_EQ(a, prev);
    EXPECT_EQ(he_total_size(a), 2 * kStdSize);
    EXPECT_EQ(prev->left, small);
    EXPECT_TRUE(all_bytes(fill_point(prev), small, 0xC5));
}

TEST_F(HeapMark, RollbackReleasesTheBlocksAddedSince)
{
    carve(kRound);
    HeBlock *marked = a;
    const State at_mark = state_of(a);
    HeMark *m = nullptr;
    ASSERT_EQ(he_mark(&a, &m), 0);
    carve(usable(13));     // adds a standard block
    carve(usable(14));     // and a 16376-byte one
    carve(2 * kRound);     // from the marked block
    EXPECT_EQ(block_count(a), 3u);

    he_truncate(&a, m);
    EXPECT_EQ(a, marked);
    EXPECT_TRUE(state_of(a) == at_mark);
    EXPECT_EQ(he_total_size(a), kStdSize);
}

// Blocks older than the marked one keep what was carved from them after
// the mark: only he_trim or he_free takes it back.
TEST_F(HeapMark, APieceFromAnOlderBlockSurvivesRollback)
{
    HeBlock *older = block_with_room(64 * kRound);
    HeBlock *marked = block_with_room(2 * kMark);
    HeMark *m = nullptr;
    ASSERT_EQ(he_mark(&a, &m), 0);
    EXPECT_EQ(marked->left, kMark);
    char *p = carve(32 * kRound, 0x5A); // too big for the marked block
    ASSERT_TRUE(holds(older, p));

    he_truncate(&a, m);
    EXPECT_EQ(marked->left, 2 * kMark);
    EXPECT_TRUE(all_bytes(fill_point(marked), 2 * kMark, 0xC5));
    EXPECT_EQ(older->left, 32 * kRound);
    EXPECT_TRUE(all_bytes(p, 32 * kRound, 0x5A));
}

TEST_F(HeapMark, NestedMarksRollBackEachToItsOwnState)
{
    carve(3 * kRound);
    const State at_a = state_of(a);
    HeMark *ma = nullptr;
    ASSERT_EQ(he_mark(&a, &ma), 0);
    carve(100 * kRound);
    const State at_b = state_of(a);
    HeMark *mb = nullptr;
    ASSERT_EQ(he_mark(&a, &mb), 0);
    carve(usable(13)); // a new block
    carve(50 * kRound);

    he_truncate(&a, mb);
    EXPECT_TRUE(state_of(a) == at_b);
    EXPECT_EQ(ma->magic, HE_MARK_MAGIC); // the earlier record is untouched
    carve(usable(14));
    carve(7 * kRound);
    EXPECT_TRUE(arena_ok(a));

    he_truncate(&a, ma);
    EXPECT_TRUE(state_of(a) == at_a);
}

// A mark whose block is not in the arena: the walk releases the whole arena
// and stops at the empty handle; nothing is filled anywhere.
TEST_F(HeapMark, TruncateWithAMarkFromAnotherArena)
{
    HeBlock *other = nullptr;
    void *p = nullptr;
    ASSERT_EQ(he_prealloc(&other, 0), 0);
    paint(other, 0x5A);
    ASSERT_EQ(he_alloc(&other, &p, 64, 0), 0);
    HeMark *m = nullptr;
    ASSERT_EQ(he_mark(&other, &m), 0);
    BlockImage image(other);

    carve(kRound);
    carve(usable(14));
    he_truncate(&a, m);
    EXPECT_EQ(a, nullptr); // all released: the leak checker would tell
    EXPECT_TRUE(image.same_as(other));

    he_truncate(&a, m); // an empty arena: nothing to walk
    EXPECT_EQ(a, nullptr);
    EXPECT_TRUE(image.same_as(other));
    he_free(other);
}

TEST_F(HeapMark, TruncateWithARecordNamingAReleasedBlock)
{
    // A copy of a record whose block went back to malloc: the handle never
    // meets it, so the walk ends at null without reading the stale block.
    HeBlock *gone = nullptr;
    ASSERT_EQ(he_prealloc(&gone, 0), 0);
    carve(kRound);
    HeMark *m = nullptr;
    ASSERT_EQ(he_mark(&gone, &m), 0);
    HeMark copy = *m;
    he_free(gone); // our block was taken while it lived: never the same address
    he_truncate(&a, &copy);
    EXPECT_EQ(a, nullptr);
}

TEST_F(HeapMark, TrimEmptiesEveryBlockAndWritesNothingElse)
{
    carve(usable(13) - 10 * kRound);
    carve(usable(14) - 20 * kRound);
    ASSERT_EQ(block_count(a), 2u);
    HeBlock *std_blk = a->next;
    paint(a, 0x5A);
    paint(std_blk, 0xA5);
    BlockImage old_new(a), old_std(std_blk);

    he_trim(a);
    EXPECT_EQ(a->left, usable(14));
    EXPECT_EQ(std_blk->left, usable(13));
    EXPECT_EQ(he_max_free(&a), usable(14));
    EXPECT_EQ(he_total_size(a), block_size(13) + block_size(14));
    EXPECT_EQ(block_count(a), 2u);
    // Only `left` changed: compare with the images, `left` put back.
    old_new.left = a->left;
    old_std.left = std_blk->left;
    EXPECT_TRUE(old_new.same_as(a));
    EXPECT_TRUE(old_std.same_as(std_blk));
    // Carving starts again right after the newest block's header.
    EXPECT_EQ(carve(kRound), start_of(a) + kHeader);
}

TEST_F(HeapMark, TrimNullDoesNothing)
{
    he_trim(nullptr);
    he_trim(a);
    EXPECT_EQ(a, nullptr);
}

TEST_F(HeapMark, MaxFreeIsTheLargestLeftOfAnyBlock)
{
    EXPECT_EQ(he_max_free(&a), 0u); // empty arena
    block_with_room(40 * kRound);
    EXPECT_EQ(he_max_free(&a), 40 * kRound);
    block_with_room(kRound);
    EXPECT_EQ(he_max_free(&a), 40 * kRound); // an older block counts
    carve(usable(15) - 90 * kRound);
    EXPECT_EQ(he_max_free(&a), 90 * kRound);
    carve(90 * kRound);
    EXPECT_EQ(he_max_free(&a), 40 * kRound);
}

TEST_F(HeapMark, TotalSizeCountsWholeBlocks)
{
    EXPECT_EQ(he_total_size(nullptr), 0u);
    ASSERT_EQ(he_prealloc(&a, 0), 0);
    EXPECT_EQ(he_total_size(a), kStdSize);
    carve(kStdFree); // however much is carved
    EXPECT_EQ(he_total_size(a), kStdSize);
    carve(usable(20));
    EXPECT_EQ(he_total_size(a), kStdSize + block_size(20));
}

// --- programming errors -----------------------------------------------------

// A fresh standard block, and one added after a mark taken in it.
struct Marked {
    HeBlock *a = nullptr;
    HeMark *m = nullptr;
    Marked()
    {
        void *p;
        he_prealloc(&a, 0);
        he_mark(&a, &m);
        he_alloc(&a, &p, static_cast<int32_t>(kStdFree), 0);
    }
};

struct DeathCase {
    const char *func;
    const char *expr;
    void (*run)();
};

const DeathCase kDeaths[] = {
    {"he_mark", "hep != ((void *)0)", [] { he_mark(nullptr, nullptr); }},
    {"he_mark", "*hep != ((void *)0)",
     [] { HeBlock *a = nullptr; HeMark *m; he_mark(&a, &m); }},
    {"he_mark", "*hep != ((void *)0)", // checked before the mark's address
     [] { HeBlock *a = nullptr; he_mark(&a, nullptr); }},
    {"he_mark", "hmk != ((void *)0)",
     [] { HeBlock *a = nullptr; he_prealloc(&a, 0); a->magic = 0; he_mark(&a, nullptr); }},
    {"he_mark", "(*hep)->magic == 0x50414548",
     [] { HeBlock *a = nullptr; HeMark *m; he_prealloc(&a, 0); a->magic = 0; he_mark(&a, &m); }},
    {"he_alloc", "hp->magic == 0x50414548", // an older block that the record passes over
     [] { HeBlock *a = nullptr; HeMark *m; void *p;
          he_alloc(&a, &p, static_cast<int32_t>(kStdFree), 0);
          he_alloc(&a, &p, static_cast<int32_t>(kStdFree), 0);
          a->next->magic = 0; he_mark(&a, &m); }},
    {"he_truncate", "hep != ((void *)0)", [] { he_truncate(nullptr, nullptr); }},
    {"he_truncate", "hmk != ((void *)0)",
     [] { HeBlock *a = nullptr; he_prealloc(&a, 0); he_truncate(&a, nullptr); }},
    {"he_truncate", "hMark.magic == 0x4b4d5048",
     [] { Marked k; HeMark fake = *k.m; fake.magic = HE_BLOCK_MAGIC; he_truncate(&k.a, &fake); }},
    {"he_truncate", "hMark.magic == 0x4b4d5048", // a spent mark reads 0xC5
     [] { Marked k; he_truncate(&k.a, k.m); he_truncate(&k.a, k.m); }},
    {"he_truncate", "(*hep)->magic == 0x50414548",
     [] { Marked k; k.a->magic = 0; he_truncate(&k.a, k.m); }},
};

TEST(HeapMarkDeathTest, ChecksReportTheirTextAndFunction)
{
    for (const DeathCase &c : kDeaths)
        EXPECT_DEATH(c.run(), assert_re("heap", c.func, c.expr)) << c.func << ": " << c.expr;
}

TEST(HeapMarkDeathTest, TheMarkedBlockIsNotChecked)
{
    Marked k;
    k.m->block->magic = 0;
    he_truncate(&k.a, k.m);
    EXPECT_EQ(block_count(k.a), 1u);
    k.a->magic = HE_BLOCK_MAGIC;
    EXPECT_TRUE(arena_ok(k.a));
    he_free(k.a);
}

} // namespace
