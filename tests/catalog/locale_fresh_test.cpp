// SPDX-License-Identifier: MIT
// The catalogue record before any call has touched it, as it is when the
// library has just been loaded.  This program itself never calls the
// library: every case runs in a child forked from that untouched state and
// reports through its exit status how many of its checks failed.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "zolocale/locale.h"

namespace {

int failures;

#define CHECK(cond)                                                            \
    ((cond) ? (void)0                                                          \
            : (void)(fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond), \
                     failures++))

// Run body in a child; it passes when every CHECK in it held.
#define IN_FRESH_PROCESS(body)                                                 \
    EXPECT_EXIT((body(), _exit(failures)), ::testing::ExitedWithCode(0), "")

bool untouched()
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(&gbZOLocale);
    for (size_t i = 0; i < sizeof gbZOLocale; i++)
        if (p[i] != 0)
            return false;
    return true;
}

// Initialised, nothing loaded, the default directory.
bool initialised_default()
{
    char dir[sizeof gbZOLocale.dir] = "/usr/share/locale/";
    return gbZOLocale.magic == ZO_LOCALE_MAGIC && memcmp(gbZOLocale.name, "\0\0\0\0\0\0", 6) == 0 &&
           gbZOLocale.id == 0 && memcmp(gbZOLocale.dir, dir, sizeof dir) == 0 &&
           gbZOLocale.table == nullptr && gbZOLocale.arena == nullptr;
}

TEST(CatalogLocaleFresh, LookupBeforeAnyLoad)
{
    IN_FRESH_PROCESS([] {
        CHECK(untouched());
        const char *key = "Cancel";
        CHECK(zo_getsymbol(key) == key);
        CHECK(initialised_default());
        CHECK(strcmp(zo_getlocale(), "") == 0);
        CHECK(zo_getlocale_id() == 0);
    });
}

TEST(CatalogLocaleFresh, UnloadLeavesTheRecordUninitialised)
{
    IN_FRESH_PROCESS([] {
        CHECK(untouched());
        CHECK(zo_setlocale(nullptr, nullptr) == 0);
        CHECK(zo_setlocale("app", nullptr) == 0);
        CHECK(untouched());
        CHECK(zo_getlocale_id() == 0); // the next call initialises
        CHECK(initialised_default());
    });
}

TEST(CatalogLocaleFresh, NullDirectoryLeavesTheRecordUninitialised)
{
    IN_FRESH_PROCESS([] {
        CHECK(zo_setlocale_env(nullptr) == ZO_EARG);
        CHECK(untouched());
        CHECK(zo_setlocale_env("/srv/catalogues") == 0);
        CHECK(gbZOLocale.magic == ZO_LOCALE_MAGIC);
        CHECK(strcmp(gbZOLocale.dir, "/srv/catalogues") == 0);
    });
}

TEST(CatalogLocaleFresh, FailedFirstLoad)
{
    IN_FRESH_PROCESS([] {
        CHECK(zo_setlocale("zolocale-test-no-such-catalogue", "xx_XX") == ZO_EOPEN);
        CHECK(initialised_default());
        const char *key = "Cancel";
        CHECK(zo_getsymbol(key) == key);
    });
}

// The first call a load: the default directory, then "/" all the same.
// The catalogue name climbs out of it to a fixture file.
TEST(CatalogLocaleFresh, FirstLoadUsesTheDefaultDirectory)
{
    struct stat st;
    if (stat("/usr/share/locale", &st) != 0)
        GTEST_SKIP() << "no /usr/share/locale";
    char tmpl[] = "/tmp/zolocale-fresh.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl, file = dir + "/app.de_DE";
    FILE *fp = fopen(file.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fputs("Cancel=Abbrechen\n", fp);
    fclose(fp);
    static std::string catalog;
    catalog = "../../.." + dir + "/app"; // /usr/share/locale//../../../tmp/...

    IN_FRESH_PROCESS([] {
        CHECK(untouched());
        CHECK(zo_setlocale(catalog.c_str(), "de_DE") == 0);
        CHECK(strcmp(zo_getsymbol("Cancel"), "Abbrechen") == 0);
        CHECK(strcmp(gbZOLocale.dir, "/usr/share/locale/") == 0);
        CHECK(strcmp(zo_getlocale(), "de_DE") == 0);
    });
    remove(file.c_str());
    rmdir(dir.c_str());
}

} // namespace
