// SPDX-License-Identifier: MIT
// The exact figures of 32-bit targets (armhf): header and record sizes,
// block and piece amounts, listing limits and the exported record's layout.
// The rest of the suite derives its sizes from the types; these tests pin
// the numbers themselves, so they run only where pointers are 4 bytes wide
// and are skipped elsewhere.
#include <gtest/gtest.h>

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <zolocale.h>

namespace {

class AbiWidth32 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (sizeof(void *) != 4)
            GTEST_SKIP() << "the figures hold for 32-bit pointers only";
    }
};

// Used bytes of a block: its header and every piece carved so far.
uint32_t used(const HeBlock *blk)
{
    return blk->size - blk->left;
}

TEST_F(AbiWidth32, RecordSizes)
{
    EXPECT_EQ(sizeof(HeBlock), 16u);
    EXPECT_EQ(sizeof(HeMark), 12u);
    EXPECT_EQ(sizeof(SymLink), 8u);
    EXPECT_EQ(sizeof(MsgEntry), 8u);
    EXPECT_EQ(HE_ROUNDING, 4u);
    EXPECT_EQ(offsetof(SymTab, bucket), 20u);
}

// One request on an empty arena: the block it gets and what is left.
TEST_F(AbiWidth32, BlockForFirstRequest)
{
    static const struct {
        int32_t nb;
        uint32_t size, left;
    } rows[] = {
        {0, 8184, 8168},             // a standard block holds 8168 bytes
        {1, 8184, 8164},             // rounded to 4
        {8168, 8184, 0},             // fills a standard block exactly
        {8169, 16376, 8188},         // rounded to 8172, next class
        {16360, 16376, 0},
        {2097128, 2097144, 0},
        {2097129, 4194296, 2097148}, // rounded to 2097132
        {4194280, 4194296, 0},       // the largest piece there is
    };
    for (const auto &r : rows) {
        HeBlock *hp = nullptr;
        void *p = nullptr;
        ASSERT_EQ(he_alloc(&hp, &p, r.nb, 0), 0) << r.nb;
        ASSERT_NE(hp, nullptr);
        EXPECT_EQ(hp->size, r.size) << r.nb;
        EXPECT_EQ(hp->left, r.left) << r.nb;
        EXPECT_EQ(static_cast<char *>(p), reinterpret_cast<char *>(hp) + 16) << r.nb;
        EXPECT_EQ(hp->next, nullptr);
        he_free(hp);
    }
}

TEST_F(AbiWidth32, TooLargeRequestFails)
{
    HeBlock *hp = nullptr;
    void *p = &hp;
    EXPECT_EQ(he_alloc(&hp, &p, 4194281, 0), HE_ENOMEM); // rounded to 4194284
    EXPECT_EQ(p, nullptr);
    he_free(hp);
}

// Every piece is a multiple of 4 bytes: requests of 1 to 4 take 4.
TEST_F(AbiWidth32, PiecesRoundToFourBytes)
{
    static const struct {
        int32_t nb;
        uint32_t taken;
    } rows[] = {{0, 0}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {12, 12}, {13, 16}};
    HeBlock *hp = nullptr;
    ASSERT_EQ(he_prealloc(&hp, 0), 0);
    for (const auto &r : rows) {
        uint32_t before = hp->left;
        void *p = nullptr;
        ASSERT_EQ(he_alloc(&hp, &p, r.nb, 1), 0);
        EXPECT_EQ(before - hp->left, r.taken) << r.nb;
        // The piece is where the fill point was, and zero-filled.
        EXPECT_EQ(static_cast<char *>(p), reinterpret_cast<char *>(hp) + (hp->size - before));
        for (uint32_t i = 0; i < r.taken; i++)
            EXPECT_EQ(static_cast<unsigned char *>(p)[i], 0u) << r.nb << " byte " << i;
    }
    EXPECT_EQ(hp->next, nullptr);
    he_free(hp);
}

TEST_F(AbiWidth32, MarkInFreshStandardBlock)
{
    HeBlock *hp = nullptr;
    ASSERT_EQ(he_prealloc(&hp, 0), 0);
    HeMark *mk = nullptr;
    ASSERT_EQ(he_mark(&hp, &mk), 0);
    EXPECT_EQ(hp->left, 8156u);
    EXPECT_EQ(he_max_free(&hp), 8156u);
    // The record is the first piece of the free region.
    EXPECT_EQ(reinterpret_cast<char *>(mk), reinterpret_cast<char *>(hp) + 16);
    he_truncate(&hp, mk);
    EXPECT_EQ(hp->left, 8168u);
    he_free(hp);
}

// A mark needs 12 free bytes: with 8 in the newest block and 100 in an
// older one, the record goes into the older block.
TEST_F(AbiWidth32, MarkRecordPlacementThreshold)
{
    HeBlock *hp = nullptr;
    void *p = nullptr;
    ASSERT_EQ(he_alloc(&hp, &p, 8168 - 100, 0), 0);
    HeBlock *older = hp;
    ASSERT_EQ(he_alloc(&hp, &p, 8169, 0), 0); // a new 16376-byte block
    ASSERT_NE(hp, older);
    ASSERT_EQ(he_alloc(&hp, &p, 8188 - 8, 0), 0);
    ASSERT_EQ(hp->left, 8u);
    HeMark *mk = nullptr;
    ASSERT_EQ(he_mark(&hp, &mk), 0);
    EXPECT_EQ(older->left, 88u);
    EXPECT_EQ(hp->left, 8u);
    EXPECT_EQ(he_total_size(hp), 8184u + 16376u);
    he_free(hp);
}

int count_visit(void *, uintptr_t user)
{
    ++*reinterpret_cast<int *>(user);
    return 0;
}

uint32_t zero_hash(const void *)
{
    return 0;
}

int never_cmp(const void *, const void *)
{
    ADD_FAILURE() << "the listing called a comparison";
    return 0;
}

// A sorted listing's scratch array has one 4-byte slot per symbol, and the
// largest block holds 4194280 bytes: 1048570 slots.  A table whose nSyms
// claims more links than its chains hold is only sized by nSyms.
TEST_F(AbiWidth32, SortedListingLimit)
{
    static const struct {
        int32_t nSyms;
        int32_t status;
    } rows[] = {{0, 0}, {1048570, 0}, {1048571, HS_ENOMEM}, {INT32_MAX, HS_ENOMEM}};
    EXPECT_EQ(sizeof(SymLink *), 4u);
    for (const auto &r : rows) {
        HeBlock *hp = nullptr;
        SymTab *tabp = hsMakeTab(&hp, 7, zero_hash, never_cmp);
        ASSERT_NE(tabp, nullptr);
        tabp->nSyms = r.nSyms;
        int visits = 0;
        EXPECT_EQ(hsPtab(tabp, count_visit, reinterpret_cast<uintptr_t>(&visits), never_cmp),
                  r.status)
            << r.nSyms;
        EXPECT_EQ(visits, 0);
        EXPECT_EQ(hsPtab(tabp, count_visit, reinterpret_cast<uintptr_t>(&visits), nullptr), 0);
        he_free(hp);
    }
}

TEST_F(AbiWidth32, LocaleStateLayout)
{
    EXPECT_EQ(offsetof(LocaleState, magic), 0u);
    EXPECT_EQ(offsetof(LocaleState, name), 4u);
    EXPECT_EQ(offsetof(LocaleState, id), 12u);
    EXPECT_EQ(offsetof(LocaleState, dir), 16u);
    EXPECT_EQ(offsetof(LocaleState, table), 144u);
    EXPECT_EQ(offsetof(LocaleState, arena), 148u);
    EXPECT_EQ(sizeof(LocaleState), 152u);
    EXPECT_EQ(sizeof gbZOLocale, 152u);
}

// A catalogue entry is one piece: the link, the two pointers, the key and
// its NUL and the value and its NUL, rounded up to 4 bytes.
class AbiWidth32Catalogue : public AbiWidth32 {
protected:
    void SetUp() override
    {
        AbiWidth32::SetUp();
        if (IsSkipped())
            return;
        char tmpl[] = "/tmp/zow32.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/w32.xx_XX";
        ASSERT_EQ(zo_setlocale_env(dir_.c_str()), 0);
    }
    void TearDown() override
    {
        if (dir_.empty())
            return;
        zo_setlocale("w32", nullptr);
        unlink(path_.c_str());
        rmdir(dir_.c_str());
        zo_setlocale_env("/usr/share/locale/");
    }
    // Load a catalogue of the given text; returns the bytes its arena holds.
    uint32_t load(const char *text)
    {
        FILE *fp = fopen(path_.c_str(), "wb");
        EXPECT_NE(fp, nullptr);
        if (fp == nullptr)
            return 0;
        fputs(text, fp);
        fclose(fp);
        EXPECT_EQ(zo_setlocale("w32", "xx_XX"), 0);
        const HeBlock *blk = gbZOLocale.arena;
        EXPECT_NE(blk, nullptr);
        if (blk == nullptr)
            return 0;
        EXPECT_EQ(blk->next, nullptr);
        return used(blk);
    }
    std::string dir_, path_;
};

TEST_F(AbiWidth32Catalogue, EntrySize)
{
    // The header, then the table: 20 bytes and 211 chain heads of 4 bytes.
    const uint32_t base = 16 + 20 + 211 * 4;
    EXPECT_EQ(load(""), base);
    static const struct {
        const char *line, *key, *value;
        uint32_t piece; // link 8 + round4(8 + key + 1 + value + 1)
    } rows[] = {
        {"a=\n", "a", "", 8 + 12},           // 11 -> 12
        {"ab=c\n", "ab", "c", 8 + 16},       // 13 -> 16
        {"abc=de\n", "abc", "de", 8 + 16},   // 15 -> 16
        {"abcd=ef\n", "abcd", "ef", 8 + 16}, // 16
        {"abcd=efg\n", "abcd", "efg", 8 + 20}, // 17 -> 20
        {"'k'='v'\r\n", "k", "v", 8 + 12},   // quotes and CR are not stored
    };
    for (const auto &r : rows) {
        EXPECT_EQ(load(r.line), base + r.piece) << r.line;
        const char *v = zo_getsymbol(r.key);
        ASSERT_STREQ(v, r.value) << r.line;
        // The texts follow the two pointers: key, NUL, value, NUL.
        const MsgEntry *e = reinterpret_cast<const MsgEntry *>(v - strlen(r.key) - 1 - 8);
        EXPECT_EQ(e->key, reinterpret_cast<const char *>(e) + 8) << r.line;
        EXPECT_EQ(e->value, v) << r.line;
    }
    // Pieces add up: two entries cost their two pieces.
    EXPECT_EQ(load("a=\nabcd=efg\n"), base + 20 + 28);
}

} // namespace
