// SPDX-License-Identifier: MIT
// Allocation failures: every malloc call a table, a mark or a sorted listing
// makes is failed in turn, and each failure must leave everything as it was
// with nothing leaked.  A load's are failed with the other failed loads, in
// tests/catalog.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "zolocale.h"

namespace {

int blocks_of(const HeBlock *hp)
{
    int n = 0;
    for (; hp != nullptr; hp = hp->next)
        n++;
    return n;
}

uint32_t int_hash(const void *isym)
{
    return *static_cast<const uint32_t *>(isym);
}

int int_cmp(const void *a, const void *b)
{
    uint32_t x = *static_cast<const uint32_t *>(a), y = *static_cast<const uint32_t *>(b);
    return x < y ? -1 : x > y;
}

// Fill the newest block of *hp until fewer than `keep` bytes are free.
void fill_newest(HeBlock **hp, uint32_t keep)
{
    void *p = nullptr;
    ASSERT_EQ(he_alloc(hp, &p, int32_t((*hp)->left - (keep - HE_ROUNDING)), 0), 0);
    ASSERT_LT((*hp)->left, keep);
}

// Fixture: an arena with one block that is full but for a few bytes.
class HardeningFullArena : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ALLOC_SHIM();
        ASSERT_EQ(he_prealloc(&arena_, 0), 0);
        fill_newest(&arena_, HE_ROUNDING * 2);
        left_ = arena_->left;
    }
    void TearDown() override { he_free(arena_); }

    void expect_unchanged()
    {
        EXPECT_EQ(blocks_of(arena_), 1);
        EXPECT_EQ(arena_->left, left_);
    }

    HeBlock *arena_ = nullptr;
    uint32_t left_ = 0;
};

TEST_F(HardeningFullArena, MakeTabFailsWithNull)
{
    for (int32_t chains : {1, 211, 5000}) { // 5000 heads need a larger block
        ArmedAllocs armed(1);
        EXPECT_EQ(hsMakeTab(&arena_, chains, int_hash, int_cmp), nullptr) << chains;
        AllocCounts c = armed.stop();
        EXPECT_EQ(c.failed, 1);
        EXPECT_EQ(c.mallocs, 0);
        expect_unchanged();
    }
    HeBlock *empty = nullptr;
    ArmedAllocs armed(1);
    EXPECT_EQ(hsMakeTab(&empty, 0, int_hash, int_cmp), nullptr);
    EXPECT_EQ(empty, nullptr) << "an empty arena stays empty";
}

TEST_F(HardeningFullArena, NewSymFailsWithNullAndTableUnchanged)
{
    HeBlock *tab_arena = nullptr;
    SymTab *tabp = hsMakeTab(&tab_arena, 7, int_hash, int_cmp);
    ASSERT_NE(tabp, nullptr);
    uint32_t *first = static_cast<uint32_t *>(hsNewSym(tabp, sizeof(uint32_t)));
    ASSERT_NE(first, nullptr);
    *first = 42;
    hsAddSym(tabp, first);
    fill_newest(&tab_arena, HE_ROUNDING * 2);
    uint32_t left = tab_arena->left;

    for (int32_t size : {int32_t(sizeof(uint32_t)), 20000}) {
        ArmedAllocs armed(1);
        EXPECT_EQ(hsNewSym(tabp, size), nullptr) << size;
        EXPECT_EQ(armed.stop().mallocs, 0);
        EXPECT_EQ(tabp->nSyms, 1);
        EXPECT_EQ(blocks_of(tab_arena), 1);
        EXPECT_EQ(tab_arena->left, left);
        uint32_t probe = 42;
        EXPECT_EQ(hsFindSym(tabp, &probe), first);
    }
    he_free(tab_arena);
}

TEST_F(HardeningFullArena, MarkFailsAndLeavesTheMarkVariable)
{
    ASSERT_LT(arena_->left, sizeof(HeMark)) << "the record needs a new block";
    HeMark *mark = reinterpret_cast<HeMark *>(&left_); // any value that must stay
    HeMark *const was = mark;
    ArmedAllocs armed(1);
    EXPECT_EQ(he_mark(&arena_, &mark), HE_ENOMEM);
    AllocCounts c = armed.stop();
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(c.mallocs, 0);
    EXPECT_EQ(mark, was);
    expect_unchanged();
}

int count_visit(void *, uintptr_t user)
{
    ++*reinterpret_cast<int *>(user);
    return 0;
}

TEST(HardeningFailedListing, SortedListingReportsAndVisitsNothing)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    HeBlock *arena = nullptr;
    SymTab *tabp = hsMakeTab(&arena, 3, int_hash, int_cmp);
    ASSERT_NE(tabp, nullptr);
    for (uint32_t k = 0; k < 3000; k++) { // slots for 3000 need a larger block
        uint32_t *s = static_cast<uint32_t *>(hsNewSym(tabp, sizeof k));
        ASSERT_NE(s, nullptr);
        *s = k;
        hsAddSym(tabp, s);
    }
    uint32_t size = he_total_size(arena);
    for (auto list : {hsPtab, dumpHash}) {
        int visits = 0;
        ArmedAllocs armed(1);
        EXPECT_EQ(list(tabp, count_visit, reinterpret_cast<uintptr_t>(&visits), int_cmp),
                  HS_ENOMEM);
        AllocCounts c = armed.stop();
        EXPECT_EQ(c.failed, 1);
        EXPECT_EQ(c.mallocs, c.frees);
        EXPECT_EQ(visits, 0);
        EXPECT_EQ(he_total_size(arena), size);

        ArmedAllocs counting; // succeeding: one scratch block, given back
        EXPECT_EQ(list(tabp, count_visit, reinterpret_cast<uintptr_t>(&visits), int_cmp), 0);
        c = counting.stop();
        EXPECT_EQ(c.mallocs, 1);
        EXPECT_EQ(c.frees, 1);
        EXPECT_EQ(visits, 3000);

        ArmedAllocs table_order(1); // table order allocates nothing
        EXPECT_EQ(list(tabp, count_visit, reinterpret_cast<uintptr_t>(&visits), nullptr), 0);
        EXPECT_EQ(table_order.stop().failed, 0);
        EXPECT_EQ(visits, 6000);
    }
    he_free(arena);
}

} // namespace
