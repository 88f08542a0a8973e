// SPDX-License-Identifier: MIT
// Long runs: thousands of loads and unloads must neither leak nor grow the
// catalogue's arena, and a catalogue of a million entries loads whole.
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "catalog_dir.h"
#include "catalog_view.h"
#include "zolocale.h"

namespace {

std::string catalogue(const char *tag, int entries)
{
    std::string s;
    for (int i = 0; i < entries; i++)
        s += "key" + std::to_string(i) + "=" + tag + std::to_string(i) + "\n";
    return s;
}

// Bytes of the arena handed out so far, headers included.
uint32_t bytes_in_use(const HeBlock *hp)
{
    uint32_t n = 0;
    for (; hp != nullptr; hp = hp->next)
        n += hp->size - hp->left;
    return n;
}

class HardeningStress : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.write("app", "de_DE", catalogue("de", 300));
        dir_.write("app", "fr_FR", catalogue("fr", 200));
    }
    CatalogDir dir_;
};

TEST_F(HardeningStress, TenThousandLoadUnloadCycles)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    uint32_t total = 0, used = 0;
    ArmedAllocs armed;
    for (int i = 0; i < 10000; i++) {
        ASSERT_EQ(zo_setlocale("app", "de_DE"), 0) << i;
        if (i == 0) {
            total = he_total_size(gbZOLocale.arena);
            used = bytes_in_use(gbZOLocale.arena);
        }
        ASSERT_EQ(he_total_size(gbZOLocale.arena), total) << i;
        ASSERT_EQ(bytes_in_use(gbZOLocale.arena), used) << i;
        ASSERT_EQ(zo_setlocale("app", nullptr), 0);
    }
    AllocCounts c = armed.stop();
    EXPECT_GT(c.mallocs, 10000);
    EXPECT_EQ(c.mallocs, c.frees);
    EXPECT_STREQ(zo_getsymbol("key1"), "key1");
}

TEST_F(HardeningStress, TenThousandAlternatingLoads)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    const char *locales[2] = {"de_DE", "fr_FR"};
    const char *first[2] = {"de0", "fr0"};
    uint32_t total[2] = {0, 0}, used[2] = {0, 0};
    ArmedAllocs armed;
    for (int i = 0; i < 10000; i++) {
        int k = i % 2;
        ASSERT_EQ(zo_setlocale("app", locales[k]), 0) << i;
        if (i < 2) {
            total[k] = he_total_size(gbZOLocale.arena);
            used[k] = bytes_in_use(gbZOLocale.arena);
        }
        ASSERT_EQ(he_total_size(gbZOLocale.arena), total[k]) << i;
        ASSERT_EQ(bytes_in_use(gbZOLocale.arena), used[k]) << i;
        ASSERT_STREQ(zo_getsymbol("key0"), first[k]);
    }
    ASSERT_EQ(zo_setlocale("app", nullptr), 0);
    AllocCounts c = armed.stop();
    EXPECT_GT(c.mallocs, 10000);
    EXPECT_EQ(c.mallocs, c.frees);
}

// A million entries: the listing must visit each line's entry exactly once
// with its value, and lookups find the keys.  A lookup walks one of only
// 211 chains, so looking up every one of a million keys would take
// minutes; every key is looked up below 50 000 entries, a spread sample
// above.
TEST_F(HardeningStress, MillionEntries)
{
    const long n = heavy_size(1000000, 50000);
    {
        std::string bytes;
        bytes.reserve(size_t(n) * 24);
        for (long i = 0; i < n; i++)
            bytes += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
        dir_.write("huge", "xx", bytes);
    }
    ASSERT_EQ(zo_setlocale("huge", "xx"), 0);
    ASSERT_EQ(gbZOLocale.table->nSyms, n);

    std::vector<char> seen(size_t(n), 0);
    long bad = 0;
    for (const MsgEntry *e : catalogue_entries()) {
        long i = -1;
        char tail = 0;
        if (sscanf(e->key, "k%ld%c", &i, &tail) != 1 || i < 0 || i >= n || seen[size_t(i)] ||
            e->value != "v" + std::to_string(i))
            bad++;
        else
            seen[size_t(i)] = 1;
    }
    EXPECT_EQ(bad, 0);
    long step = n <= 50000 ? 1 : 97;
    for (long i = 0; i < n; i += step) {
        std::string key = "k" + std::to_string(i);
        ASSERT_EQ(zo_getsymbol(key.c_str()), "v" + std::to_string(i));
    }
    std::string last = "k" + std::to_string(n - 1);
    EXPECT_EQ(zo_getsymbol(last.c_str()), "v" + std::to_string(n - 1));
    EXPECT_STREQ(zo_getsymbol("k-1"), "k-1");
}

} // namespace
