// SPDX-License-Identifier: MIT
// Allocation failures: every malloc call a load, a table, a mark or a sorted
// listing makes is failed in turn, and each failure must leave everything
// as it was with nothing leaked.
#include <string.h>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "catalog_dir.h"
#include "zolocale.h"

namespace {

// A catalogue whose entries need several standard blocks.
std::string big_catalogue(const char *tag, int entries)
{
    std::string s = "# generated\n";
    for (int i = 0; i < entries; i++)
        s += "key" + std::to_string(i) + "=" + tag + " value number " + std::to_string(i) + "\n";
    return s;
}

int blocks_of(const HeBlock *hp)
{
    int n = 0;
    for (; hp != nullptr; hp = hp->next)
        n++;
    return n;
}

struct LoadCase {
    const char *name;
    bool previous; // a catalogue is loaded before the failing loads
};

void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class FailedLoad : public ::testing::TestWithParam<LoadCase> {};

// Fail the n-th allocation of a load for n = 1, 2, ... until a load gets
// through: each failed load returns ZO_ENOMEM, frees all it took and
// leaves the record, the previous catalogue and its translations alone.
TEST_P(FailedLoad, EveryAllocationFailsCleanly)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    CatalogDir dir;
    dir.write("app", "de_DE", big_catalogue("old", 50));
    dir.write("app", "fr_FR", big_catalogue("new", 3000)); // about 20 blocks
    const char *old_value = nullptr;
    if (GetParam().previous) {
        ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
        old_value = zo_getsymbol("key7");
        ASSERT_STREQ(old_value, "old value number 7");
    }
    LocaleState before;
    memcpy(&before, &gbZOLocale, sizeof before);
    int old_blocks = blocks_of(gbZOLocale.arena);
    uint32_t old_size = he_total_size(gbZOLocale.arena);

    long n = 1;
    for (;; n++) {
        ArmedAllocs armed(n);
        int32_t status = zo_setlocale("app", "fr_FR");
        AllocCounts c = armed.stop();
        if (c.failed == 0) { // the load needed fewer than n allocations
            ASSERT_EQ(status, 0);
            EXPECT_EQ(c.mallocs, blocks_of(gbZOLocale.arena));
            EXPECT_EQ(c.frees, old_blocks) << "the previous catalogue goes with the load";
            break;
        }
        ASSERT_EQ(status, ZO_ENOMEM) << "failing allocation " << n;
        EXPECT_EQ(c.mallocs, c.frees) << "failing allocation " << n;
        ASSERT_EQ(memcmp(&gbZOLocale, &before, sizeof before), 0) << "failing allocation " << n;
        EXPECT_EQ(he_total_size(gbZOLocale.arena), old_size);
        if (old_value != nullptr) {
            EXPECT_EQ(zo_getsymbol("key7"), old_value);
            EXPECT_STREQ(old_value, "old value number 7");
        } else {
            EXPECT_STREQ(zo_getsymbol("key7"), "key7");
        }
    }
    EXPECT_GT(n, 10) << "the catalogue should need many blocks";
    EXPECT_STREQ(zo_getsymbol("key2999"), "new value number 2999");
    EXPECT_STREQ(zo_getlocale(), "fr_FR");
}

INSTANTIATE_TEST_SUITE_P(Loads, FailedLoad,
                         ::testing::Values(LoadCase{"FirstLoad", false},
                                           LoadCase{"ReplacingLoad", true}),
                         [](const ::testing::TestParamInfo<LoadCase> &i) {
                             return std::string(i.param.name);
                         });

// The previous catalogue goes only once the new file has been read: its
// arena is released after the new catalogue's last allocation.
TEST(Load, PreviousCatalogueGoesOnlyOnceTheNewOneIsComplete)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    CatalogDir dir;
    dir.write("app", "de_DE", big_catalogue("old", 50));
    dir.write("app", "fr_FR", big_catalogue("new", 3000));
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    alloc_watch(gbZOLocale.arena);
    ArmedAllocs armed;
    ASSERT_EQ(zo_setlocale("app", "fr_FR"), 0);
    AllocCounts c = armed.stop();
    alloc_watch(nullptr);
    EXPECT_GT(c.mallocs, 10);
    EXPECT_EQ(c.watch_freed_after, c.mallocs);
    EXPECT_STREQ(zo_getsymbol("key2999"), "new value number 2999");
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
class FullArena : public ::testing::Test {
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

TEST_F(FullArena, MakeTabFailsWithNull)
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

TEST_F(FullArena, NewSymFailsWithNullAndTableUnchanged)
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

TEST_F(FullArena, MarkFailsAndLeavesTheMarkVariable)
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

TEST(FailedListing, SortedListingReportsAndVisitsNothing)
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
