// SPDX-License-Identifier: MIT
// zo::tr_snprintf: the translation only when it reads the key's arguments.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "catalog_dir.h"
#include "zolocale.hpp"

namespace {

// Keys and translations as a catalogue holds them.
const char *const g_catalogue =
    "%d files in %s=%d Dateien in %s\n"
    "%s: %d=%2$d bei %1$s\n"            // reordered: fine
    "%s is ready=%s ist bereit %s\n"    // reads an argument never passed
    "%ld bytes=%d Bytes\n"              // another length
    "%d left=%s übrig\n"                // another type
    "%s and %s=nur %s\n"                // loses an argument
    "%d%% done=%d%% fertig\n"
    "Width %*d=Breite %*d\n"
    "Bad %d=%d %\n"                     // malformed
    "No directives=Keine Direktiven\n"
    "Plain=%s%s%s%s%n\n";               // would read what nobody passed

TEST(HppTrPrintf, UsesTheTranslationOnlyWhenItReadsTheKeysArguments)
{
    CatalogDir dir;
    dir.write("app", "de_DE", g_catalogue);
    ASSERT_FALSE(zo::set_locale("app", "de_DE"));
    char buf[128];
    struct Row {
        std::string got, want;
    } rows[] = {
        {(zo::tr_snprintf(buf, sizeof buf, "%d files in %s", 3, "/tmp"), buf), "3 Dateien in /tmp"},
        {(zo::tr_snprintf(buf, sizeof buf, "%s: %d", "disk", 7), buf), "7 bei disk"},
        {(zo::tr_snprintf(buf, sizeof buf, "%s is ready", "tea"), buf), "tea is ready"},
        {(zo::tr_snprintf(buf, sizeof buf, "%ld bytes", 5L), buf), "5 bytes"},
        {(zo::tr_snprintf(buf, sizeof buf, "%d left", 2), buf), "2 left"},
        // Leaving the last argument out, or a '%' that reads nothing, cannot
        // make printf misread: such a translation is used.
        {(zo::tr_snprintf(buf, sizeof buf, "%s and %s", "a", "b"), buf), "nur a"},
        {(zo::tr_snprintf(buf, sizeof buf, "%d%% done", 50), buf), "50% fertig"},
        {(zo::tr_snprintf(buf, sizeof buf, "Width %*d", 4, 9), buf), "Breite    9"},
        {(zo::tr_snprintf(buf, sizeof buf, "Bad %d", 1), buf), "1 "},
        {(zo::tr_snprintf(buf, sizeof buf, "No directives"), buf), "Keine Direktiven"},
        {(zo::tr_snprintf(buf, sizeof buf, "Plain"), buf), "Plain"},
        {(zo::tr_snprintf(buf, sizeof buf, "Not in it %u", 8u), buf), "Not in it 8"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.got, r.want);
    const char *key = "%s is ready";
    EXPECT_EQ(zo::tr_format(key), key);
    EXPECT_STREQ(zo::tr_format("%s: %d"), "%2$d bei %1$s");
}

TEST(HppTrPrintf, ReturnsWhatSnprintfReturns)
{
    CatalogDir dir;
    dir.write("app", "de_DE", g_catalogue);
    ASSERT_FALSE(zo::set_locale("app", "de_DE"));
    char small[6];
    // Filled with a non-zero byte, so the terminator that EXPECT_STREQ relies on must come from
    // the call.
    std::memset(small, 'x', sizeof small);
    int n = zo::tr_snprintf(small, sizeof small, "%d files in %s", 12, "home");
    // The result is the untruncated length, 18 here, although six bytes hold just five characters
    // and the terminator.
    EXPECT_EQ(n, int(std::strlen("12 Dateien in home")));
    EXPECT_STREQ(small, "12 Da"); // cut and terminated
    // A null buffer with size 0 only measures: nothing is written and 14 comes back.
    EXPECT_EQ(zo::tr_snprintf(nullptr, 0, "%d files in %s", 1, "x"), int(std::strlen("1 Dateien in x")));
    zo::unload();
    char buf[32];
    // After unload() the key itself is printed: "1 files in x" is 12 characters.
    EXPECT_EQ(zo::tr_snprintf(buf, sizeof buf, "%d files in %s", 1, "x"), 12);
    EXPECT_STREQ(buf, "1 files in x"); // no catalogue: the key
}

} // namespace
