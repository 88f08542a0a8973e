// SPDX-License-Identifier: MIT
// Arena blocks and allocation: block sizes, first fit, rounding, release,
// failures and the checks that abort.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>

#include <gtest/gtest.h>
#include <zolocale/heap.h>

#include "arena_check.h"
#include "support.h"

using namespace arena;

namespace {

TEST(HeapFigures, ConstantsFitTogether)
{
    EXPECT_EQ(HE_BLOCK_MIN, block_size(13));
    EXPECT_EQ(HE_BLOCK_MAX, block_size(22));
    EXPECT_EQ(HE_ENOMEM, -30000001);
    // Pieces start on the rounding only if the header ends on it, and the
    // rounding must align every record the library puts into a piece.
    EXPECT_EQ(kHeader % kRound, 0u);
    EXPECT_EQ(kRound & (kRound - 1), 0u);
    EXPECT_GE(kRound, 4u);
    EXPECT_EQ(kRound % alignof(HeMark), 0u);
    EXPECT_EQ(kRound % alignof(void *), 0u);
}

// A new block's size for a request: the smallest class that holds the
// header and the request, from the standard block up to the largest.
struct SizeCase {
    uint32_t nb;
    uint32_t size;
};
const SizeCase kSizes[] = {
    {0, block_size(13)},
    {1, block_size(13)},
    {usable(13), block_size(13)},
    {usable(13) + 1, block_size(14)},
    {usable(14), block_size(14)},
    {usable(14) + 1, block_size(15)},
    {usable(15), block_size(15)},
    {usable(15) + 1, block_size(16)},
    {usable(16), block_size(16)},
    {usable(16) + 1, block_size(17)},
    {usable(17), block_size(17)},
    {usable(17) + 1, block_size(18)},
    {usable(18), block_size(18)},
    {usable(18) + 1, block_size(19)},
    {usable(19), block_size(19)},
    {usable(19) + 1, block_size(20)},
    {usable(20), block_size(20)},
    {usable(20) + 1, block_size(21)},
    {usable(21), block_size(21)},
    {usable(21) + 1, block_size(22)},
    {usable(22), block_size(22)},
};

TEST(HeapBlockSize, PreallocTakesTheSmallestClassThatHolds)
{
    for (const SizeCase &c : kSizes) {
        HeBlock *a = nullptr;
        ASSERT_EQ(he_prealloc(&a, static_cast<int32_t>(c.nb)), 0) << c.nb;
        ASSERT_NE(a, nullptr) << c.nb;
        EXPECT_EQ(block_count(a), 1u) << c.nb;
        EXPECT_EQ(a->size, c.size) << c.nb;
        EXPECT_EQ(a->left, c.size - kHeader) << c.nb; // nothing carved
        EXPECT_EQ(he_total_size(a), c.size) << c.nb;
        EXPECT_TRUE(arena_ok(a)) << c.nb;
        he_free(a);
    }
}

TEST(HeapBlockSize, AllocCarvesTheRoundedRequestFromItsNewBlock)
{
    for (const SizeCase &c : kSizes) {
        HeBlock *a = nullptr;
        void *p = nullptr;
        ASSERT_EQ(he_alloc(&a, &p, static_cast<int32_t>(c.nb), 0), 0) << c.nb;
        ASSERT_NE(a, nullptr) << c.nb;
        EXPECT_EQ(block_count(a), 1u) << c.nb;
        EXPECT_EQ(a->size, c.size) << c.nb;
        EXPECT_EQ(a->left, c.size - kHeader - round_up(c.nb)) << c.nb;
        EXPECT_EQ(p, start_of(a) + kHeader) << c.nb; // right after the header
        EXPECT_TRUE(arena_ok(a)) << c.nb;
        he_free(a);
    }
}

// Requests that no block can hold, up to the largest count.  They fail and
// leave the arena as it was: no block is added for them.
const uint32_t kTooLarge[] = {kMaxFree + 1, kMaxFree + kRound, INT32_MAX - kRound, INT32_MAX};

TEST_F(HeapArena, TooLargeForAnyBlockFailsOnAnEmptyArena)
{
    for (uint32_t nb : kTooLarge) {
        EXPECT_EQ(he_prealloc(&a, static_cast<int32_t>(nb)), HE_ENOMEM) << nb;
        EXPECT_EQ(a, nullptr) << nb;
        void *p = &p;
        EXPECT_EQ(he_alloc(&a, &p, static_cast<int32_t>(nb), 1), HE_ENOMEM) << nb;
        EXPECT_EQ(p, nullptr) << nb;
        EXPECT_EQ(a, nullptr) << nb;
    }
}

TEST_F(HeapArena, TooLargeForAnyBlockLeavesTheArenaUnchanged)
{
    carve(kMaxFree); // a full largest block
    block_with_room(5 * kRound);
    HeBlock *newest = a;
    const uint32_t total = he_total_size(a);
    for (uint32_t nb : kTooLarge) {
        EXPECT_EQ(he_prealloc(&a, static_cast<int32_t>(nb)), HE_ENOMEM) << nb;
        void *p = &p;
        EXPECT_EQ(he_alloc(&a, &p, static_cast<int32_t>(nb), 0), HE_ENOMEM) << nb;
        EXPECT_EQ(p, nullptr) << nb;
        EXPECT_EQ(a, newest) << nb;
        EXPECT_EQ(block_count(a), 2u) << nb;
        EXPECT_EQ(a->left, 5 * kRound) << nb;
        EXPECT_EQ(a->next->left, 0u) << nb;
        EXPECT_EQ(he_total_size(a), total) << nb;
    }
    // The arena still serves what fits.
    EXPECT_NE(carve(5 * kRound), nullptr);
    EXPECT_EQ(a, newest);
}

// Each request takes its count rounded up, and the zero flag clears exactly
// that many bytes.
TEST_F(HeapArena, RoundingAndZeroFill)
{
    const uint32_t counts[] = {0, 1, 2, 3, kRound - 1, kRound, kRound + 1, 2 * kRound - 1,
                               2 * kRound, 3 * kRound + 1};
    for (uint32_t nb : counts) {
        he_trim(a);
        ASSERT_EQ(he_prealloc(&a, 0), 0);
        memset(fill_point(a), 0xAB, a->left); // dirty the free space
        const uint32_t left = a->left;
        void *p = nullptr;
        ASSERT_EQ(he_alloc(&a, &p, static_cast<int32_t>(nb), 1), 0) << nb;
        const uint32_t taken = left - a->left;
        EXPECT_EQ(taken, round_up(nb)) << nb;
        EXPECT_EQ(taken % kRound, 0u) << nb;
        const unsigned char *b = static_cast<unsigned char *>(p);
        for (uint32_t i = 0; i < taken; i++)
            ASSERT_EQ(b[i], 0) << nb << " byte " << i;
        EXPECT_EQ(b[taken], 0xAB) << nb << ": zeroed past the piece";
        // Without the flag the bytes are left as they are.
        void *q = nullptr;
        ASSERT_EQ(he_alloc(&a, &q, 1, 0), 0);
        EXPECT_EQ(q, b + taken) << nb;
        EXPECT_EQ(*static_cast<unsigned char *>(q), 0xAB) << nb;
    }
    EXPECT_EQ(block_count(a), 1u);
}

TEST_F(HeapArena, AnyNonZeroFlagZeroes)
{
    ASSERT_EQ(he_prealloc(&a, 0), 0);
    memset(fill_point(a), 0xAB, a->left);
    void *p = nullptr;
    ASSERT_EQ(he_alloc(&a, &p, static_cast<int32_t>(kRound), -7), 0);
    for (uint32_t i = 0; i < kRound; i++)
        EXPECT_EQ(static_cast<unsigned char *>(p)[i], 0) << i;
}

TEST_F(HeapArena, SuccessivePiecesAreAdjacentAndAligned)
{
    const uint32_t counts[] = {1, 2 * kRound, 3, 0, 5 * kRound + 1, 7, kRound, 0, 100};
    char *expect = nullptr;
    for (uint32_t nb : counts) {
        void *p = nullptr;
        ASSERT_EQ(he_alloc(&a, &p, static_cast<int32_t>(nb), 0), 0) << nb;
        if (expect == nullptr)
            expect = start_of(a) + kHeader;
        EXPECT_EQ(p, expect) << nb;
        EXPECT_EQ((static_cast<char *>(p) - start_of(a)) % kRound, 0) << nb;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kRound, 0u) << nb;
        expect = static_cast<char *>(p) + round_up(nb);
    }
    EXPECT_EQ(block_count(a), 1u);
}

TEST_F(HeapArena, ZeroCountOnAnEmptyArenaAddsAStandardBlock)
{
    void *p = nullptr;
    ASSERT_EQ(he_alloc(&a, &p, 0, 1), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size, kStdSize);
    EXPECT_EQ(a->left, kStdFree);
    EXPECT_EQ(p, start_of(a) + kHeader);
}

TEST_F(HeapArena, ZeroCountOnANonEmptyArenaChangesNothing)
{
    carve(3 * kRound);
    HeBlock *newest = a;
    const uint32_t left = a->left;
    void *p = nullptr;
    ASSERT_EQ(he_alloc(&a, &p, 0, 1), 0);
    EXPECT_EQ(p, fill_point(a));
    EXPECT_EQ(a, newest);
    EXPECT_EQ(a->left, left);
    EXPECT_EQ(carve(kRound), p); // the next piece starts at the same byte

    // A full newest block still serves it, at its end.
    block_with_room(0);
    ASSERT_EQ(he_alloc(&a, &p, 0, 0), 0);
    EXPECT_EQ(p, start_of(a) + a->size);
    EXPECT_EQ(block_count(a), 2u);
}

TEST_F(HeapArena, PreallocZero)
{
    ASSERT_EQ(he_prealloc(&a, 0), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size, kStdSize);
    EXPECT_EQ(a->left, kStdFree);
    carve(kStdFree); // even a full block has room for nothing
    HeBlock *newest = a;
    ASSERT_EQ(he_prealloc(&a, 0), 0);
    EXPECT_EQ(a, newest);
    EXPECT_EQ(block_count(a), 1u);
    EXPECT_EQ(a->left, 0u);
}

TEST_F(HeapArena, PreallocReservesWhatTheNextAllocTakes)
{
    block_with_room(kRound);
    ASSERT_EQ(he_prealloc(&a, static_cast<int32_t>(usable(14))), 0);
    EXPECT_EQ(block_count(a), 2u);
    EXPECT_EQ(a->size, block_size(14));
    const uint32_t total = he_total_size(a);
    carve(usable(14));
    EXPECT_EQ(he_total_size(a), total);
    EXPECT_EQ(a->left, 0u);
    // An older block with room satisfies it: nothing is added.
    ASSERT_EQ(he_prealloc(&a, static_cast<int32_t>(kRound)), 0);
    EXPECT_EQ(he_total_size(a), total);
}

// First fit, newest first: an older block serves what the newer ones cannot
// hold; a block is added only when no block has room.
TEST_F(HeapArena, FirstFitOverOlderBlocks)
{
    HeBlock *older = block_with_room(64 * kRound);
    HeBlock *newest = block_with_room(kRound);

    char *p = carve(2 * kRound); // too big for the newest
    EXPECT_TRUE(holds(older, p));
    EXPECT_EQ(older->left, 62 * kRound);
    EXPECT_EQ(newest->left, kRound);
    EXPECT_EQ(block_count(a), 2u);

    char *q = carve(kRound); // the newest fits, and is tried first
    EXPECT_TRUE(holds(newest, q));
    EXPECT_EQ(newest->left, 0u);
    EXPECT_EQ(older->left, 62 * kRound);

    char *r = carve(kRound); // adjacent to p in the older block
    EXPECT_EQ(r, p + 2 * kRound);
    EXPECT_EQ(a, newest);

    carve(62 * kRound + kRound); // nobody has room: a block is added
    EXPECT_EQ(block_count(a), 3u);
    EXPECT_EQ(older->left, 61 * kRound);
}

TEST_F(HeapArena, ABlockAddedForALargeRequestServesLaterSmallOnesFirst)
{
    HeBlock *older = block_with_room(64 * kRound);
    carve(usable(14)); // a full 16376-byte block in front
    carve(usable(13) + 1); // a 16376-byte block with room in front of it
    HeBlock *big = a;
    EXPECT_EQ(big->size, block_size(14));
    EXPECT_EQ(block_count(a), 3u);
    char *p = carve(2 * kRound);
    EXPECT_TRUE(holds(big, p));
    EXPECT_EQ(older->left, 64 * kRound);
}

TEST_F(HeapArena, ARequestOfMaxFreeNeedsNoNewBlock)
{
    block_with_room(100 * kRound);
    carve(usable(15) - 300 * kRound);
    block_with_room(2 * kRound);
    const uint32_t most = he_max_free(&a);
    EXPECT_EQ(most, 300 * kRound);
    const uint32_t total = he_total_size(a);
    carve(most);
    EXPECT_EQ(he_total_size(a), total);
    EXPECT_EQ(block_count(a), 3u);
}

TEST(HeapFree, NullDoesNothing)
{
    he_free(nullptr);
}

TEST(HeapFree, ReleasesEveryBlockAndKeepsTheHandle)
{
    HeBlock *a = nullptr;
    void *p = nullptr;
    for (uint32_t nb : {usable(13), usable(14), usable(22), kRound})
        ASSERT_EQ(he_alloc(&a, &p, static_cast<int32_t>(nb), 0), 0);
    EXPECT_EQ(block_count(a), 4u);
    HeBlock *const handle = a;
    he_free(a); // the leak checker of the sanitizer build sees the rest
    EXPECT_EQ(a, handle);
    a = nullptr; // an empty arena again
    ASSERT_EQ(he_alloc(&a, &p, 1, 0), 0);
    EXPECT_EQ(block_count(a), 1u);
    he_free(a);
}

TEST(HeapAppHeap, StartsEmptyAndIsAnOrdinaryHandle)
{
    ASSERT_EQ(gbAppHeap, nullptr);
    void *p = nullptr;
    ASSERT_EQ(he_alloc(&gbAppHeap, &p, 10, 1), 0);
    EXPECT_EQ(p, start_of(gbAppHeap) + kHeader);
    EXPECT_TRUE(arena_ok(gbAppHeap));
    he_free(gbAppHeap);
    gbAppHeap = nullptr;
}

// --- malloc failing -------------------------------------------------------

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

// The child's verdict when the cap is not in force (an emulator may keep
// the limit to itself): the test is skipped rather than the machine filled.
constexpr int kNoCap = 77;
constexpr size_t kHeadroom = 1 << 20;

// Cap the process's address space a little above what it uses now, and
// check that a mapping well past the cap is refused.
int cap_address_space()
{
    unsigned long pages = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return kNoCap;
    int got = fscanf(f, "%lu", &pages);
    fclose(f);
    if (got != 1)
        return kNoCap;
    struct rlimit rl;
    rl.rlim_cur = rl.rlim_max = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + kHeadroom;
    if (setrlimit(RLIMIT_AS, &rl) != 0)
        return kNoCap;
    const size_t probe_size = 64 * kHeadroom;
    void *probe = mmap(nullptr, probe_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
    if (probe != MAP_FAILED) {
        munmap(probe, probe_size);
        return kNoCap;
    }
    return 0;
}

// Take blocks of nb bytes from malloc until it has no more, and say whether
// it ran out within a bound.  The chain keeps the calls from being dropped.
bool use_up(size_t nb, void **chain)
{
    for (size_t taken = 0; taken < (size_t(256) << 20); taken += nb) {
        void *q = malloc(nb);
        if (q == nullptr)
            return true;
        *static_cast<void **>(q) = *chain;
        *chain = q;
    }
    return false;
}

// Runs in a child: the number of the first check that fails, or 0.
int run_out_of_memory()
{
    HeBlock *a = nullptr;
    void *p = nullptr;
    if (he_alloc(&a, &p, static_cast<int32_t>(kStdFree - (kMark - kRound)), 0) != 0)
        return 1;
    HeBlock *const newest = a;
    const uint32_t left = a->left; // less than a mark record needs
    if (int status = cap_address_space())
        return status;

    // No largest block can be had any more.
    void *chain = nullptr;
    if (!use_up(HE_BLOCK_MAX, &chain))
        return kNoCap;
    if (he_prealloc(&a, static_cast<int32_t>(kMaxFree)) != HE_ENOMEM)
        return 3;
    if (a != newest || a->left != left || a->next != nullptr)
        return 4;
    void *const untouched = &p;
    p = untouched;
    if (he_alloc(&a, &p, static_cast<int32_t>(kMaxFree), 1) != HE_ENOMEM || p != untouched)
        return 5;
    if (a != newest || a->left != left || a->next != nullptr)
        return 6;

    // Nor any standard block.
    if (!use_up(HE_BLOCK_MIN, &chain))
        return kNoCap;
    if (he_alloc(&a, &p, static_cast<int32_t>(left + 1), 0) != HE_ENOMEM || p != untouched)
        return 7;
    HeMark *mark = reinterpret_cast<HeMark *>(&chain);
    if (he_mark(&a, &mark) != HE_ENOMEM || mark != reinterpret_cast<HeMark *>(&chain))
        return 8;
    if (a != newest || a->left != left || a->next != nullptr || he_total_size(a) != kStdSize)
        return 9;

    // Still usable for what fits.
    if (he_alloc(&a, &p, static_cast<int32_t>(left), 0) != 0 || p != start_of(a) + kStdSize - left)
        return 10;
    return 0;
}

TEST(HeapOutOfMemory, FailsAndLeavesTheArenaUnchanged)
{
#ifdef ZO_TEST_ASAN
    GTEST_SKIP() << "the sanitizer's allocator does not return null";
#endif
    if (RUNNING_ON_VALGRIND)
        GTEST_SKIP() << "valgrind keeps its own address space";
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0)
        _exit(run_out_of_memory());
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kNoCap)
        GTEST_SKIP() << "the address-space cap is not in force here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
}

// --- programming errors -----------------------------------------------------

// An arena of two blocks, both too full for a request of 2 * kRound.
HeBlock *two_full_blocks()
{
    HeBlock *a = nullptr;
    void *p = nullptr;
    he_alloc(&a, &p, static_cast<int32_t>(kStdFree - kRound), 0);
    he_alloc(&a, &p, static_cast<int32_t>(kStdFree - kRound), 0);
    return a;
}

struct DeathCase {
    const char *func;
    const char *expr;
    void (*run)();
};

const DeathCase kDeaths[] = {
    {"he_prealloc", "nb >= 0",
     [] { HeBlock *a = nullptr; he_prealloc(&a, -1); }},
    {"he_prealloc", "nb >= 0",
     [] { HeBlock *a = nullptr; he_prealloc(&a, INT32_MIN); }},
    {"he_alloc", "nb >= 0",
     [] { HeBlock *a = nullptr; void *p; he_alloc(&a, &p, -1, 0); }},
    {"he_alloc", "pptr != ((void *)0)",
     [] { HeBlock *a = nullptr; he_alloc(&a, nullptr, 8, 0); }},
    {"he_alloc", "pptr != ((void *)0)", // checked before the count
     [] { HeBlock *a = nullptr; he_alloc(&a, nullptr, -1, 0); }},
    {"he_prealloc", "hp->magic == 0x50414548", // the newest, passed over
     [] { HeBlock *a = two_full_blocks(); a->magic = 0; he_prealloc(&a, 2 * kRound); }},
    {"he_prealloc", "hp->magic == 0x50414548", // an older one, passed over
     [] { HeBlock *a = two_full_blocks(); a->next->magic++; he_prealloc(&a, 2 * kRound); }},
    {"he_alloc", "hp->magic == 0x50414548",
     [] { HeBlock *a = two_full_blocks(); void *p; a->magic = 0; he_alloc(&a, &p, 2 * kRound, 0); }},
    {"he_alloc", "hp->magic == 0x50414548",
     [] { HeBlock *a = two_full_blocks(); void *p; a->next->magic = HE_MARK_MAGIC;
          he_alloc(&a, &p, 2 * kRound, 0); }},
    {"he_free", "hep->magic == 0x50414548",
     [] { HeBlock *a = two_full_blocks(); a->magic = 0; he_free(a); }},
    {"he_free", "hep->magic == 0x50414548",
     [] { HeBlock *a = two_full_blocks(); a->next->magic = 0; he_free(a); }},
};

TEST(HeapDeathTest, ChecksReportTheirTextAndFunction)
{
    for (const DeathCase &c : kDeaths)
        EXPECT_DEATH(c.run(), assert_re("heap", c.func, c.expr)) << c.func << ": " << c.expr;
}

TEST(HeapDeathTest, TheServingBlockIsNotChecked)
{
    HeBlock *a = two_full_blocks();
    a->magic = 0; // the newest serves the next request
    void *p = nullptr;
    EXPECT_EQ(he_prealloc(&a, static_cast<int32_t>(kRound)), 0);
    EXPECT_EQ(he_alloc(&a, &p, static_cast<int32_t>(kRound), 0), 0);
    EXPECT_TRUE(holds(a, p));
    a->magic = HE_BLOCK_MAGIC;
    EXPECT_TRUE(arena_ok(a));
    he_free(a);
}

// The default and release builds define NDEBUG, which turns <cassert> off;
// the library's checks must not depend on it.
TEST(HeapDeathTest, ChecksStayOnWithNdebug)
{
#ifdef NDEBUG
    assert(!"this assert is compiled out");
#endif
    EXPECT_DEATH({ HeBlock *a = nullptr; he_prealloc(&a, -1); },
                 assert_re("heap", "he_prealloc", "nb >= 0"));
}

} // namespace
