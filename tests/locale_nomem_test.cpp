// Loads that run out of memory, and when the previous catalogue goes.  The
// program's malloc (fail_malloc.c) fails on request and reports when a
// watched block is freed; it is not built with the sanitizers, whose own
// allocator it would bypass.
#include <stdio.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "fail_malloc.h"
#include "tempdir.h"
#include "zolocale/locale.h"

namespace {

class LocaleNoMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A tool that replaces malloc itself (valgrind) bypasses ours.
        if (!fm_active())
            GTEST_SKIP() << "malloc is not the test program's own";
        ASSERT_EQ(zo_setlocale(nullptr, nullptr), 0);
        ASSERT_EQ(zo_setlocale_env(tmp.path().c_str()), 0);
        tmp.write("app.de_DE", "Cancel=Abbrechen\nOpen=\xc3\x96" "ffnen\n");
        // Large enough for several arena blocks.
        std::string big;
        for (int i = 0; i < 400; i++)
            big += "Key" + std::to_string(i) + "=" + std::string(60, 'v') + "\n";
        big += "Cancel=Annuler\n";
        tmp.write("app.fr_FR", big);
    }
    void TearDown() override
    {
        fm_fail_after = -1;
        fm_watch = nullptr;
        zo_setlocale(nullptr, nullptr);
    }
    TempDir tmp;
};

TEST_F(LocaleNoMemory, FailedAllocationChangesNothing)
{
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    const char *cancel = zo_getsymbol("Cancel");
    const char *open = zo_getsymbol("Open");

    // Let the n-th allocation of the load and all after it fail, for n =
    // 0, 1, ... until the load gets all it needs.
    int nomem = 0;
    int32_t status = -1;
    for (long n = 0; status != 0; n++) {
        ASSERT_LT(n, 1000);
        SCOPED_TRACE("allocations granted: " + std::to_string(n));
        unsigned char before[sizeof gbZOLocale];
        memcpy(before, &gbZOLocale, sizeof before);
        fm_watch = gbZOLocale.arena;
        fm_watch_freed_at = -1;
        const long live = fm_live;
        fm_fail_after = n;
        status = zo_setlocale("app", "fr_FR");
        fm_fail_after = -1;
        if (status == 0)
            break;
        // Opening the file needs memory too; the arena's blocks give ZO_ENOMEM.
        ASSERT_TRUE(status == ZO_EOPEN || status == ZO_ENOMEM) << status;
        nomem += status == ZO_ENOMEM;
        EXPECT_EQ(memcmp(before, &gbZOLocale, sizeof before), 0);
        EXPECT_EQ(fm_watch_freed_at, -1) << "the previous catalogue was released";
        EXPECT_EQ(fm_live, live) << "the new arena was not released";
        EXPECT_STREQ(cancel, "Abbrechen");
        EXPECT_STREQ(open, "\xc3\x96" "ffnen");
        EXPECT_EQ(zo_getsymbol("Cancel"), cancel);
        EXPECT_STREQ(zo_getlocale(), "de_DE");
    }
    // The table's block and at least one entry's block after it failed.
    EXPECT_GE(nomem, 2);
    EXPECT_STREQ(zo_getsymbol("Cancel"), "Annuler");
    EXPECT_STREQ(zo_getlocale(), "fr_FR");
}

TEST_F(LocaleNoMemory, PreviousCatalogueGoesOnlyOnceTheNewOneIsRead)
{
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    fm_watch = gbZOLocale.arena;
    fm_watch_freed_at = -1;
    const long start = fm_mallocs;
    ASSERT_EQ(zo_setlocale("app", "fr_FR"), 0);
    // Released during the load, and no allocation came after it.
    EXPECT_GT(fm_watch_freed_at, start + 1);
    EXPECT_EQ(fm_watch_freed_at, fm_mallocs);
    EXPECT_STREQ(zo_getsymbol("Key399"), std::string(60, 'v').c_str());
}

} // namespace
