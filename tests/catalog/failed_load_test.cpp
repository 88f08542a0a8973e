// SPDX-License-Identifier: MIT
// A failed load keeps the previous catalogue: whether the memory runs out
// at any of its allocations, the file cannot be read or its name is
// refused, the record, the catalogue in force, pointers into it and its
// lookup index stay as they were, through the C and the C++ interface.
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "arena_check.h"
#include "catalog_dir.h"
#include "index_probe.h"
#include "zolocale.h"
#include "zolocale.hpp"

namespace {

// A catalogue whose entries need several standard blocks.
std::string big_catalogue(const char *tag, int entries)
{
    std::string s = "# generated\n";
    for (int i = 0; i < entries; i++)
        s += "key" + std::to_string(i) + "=" + tag + " value number " + std::to_string(i) + "\n";
    return s;
}

int blocks_of(HeBlock *hp)
{
    return int(arena::block_count(hp));
}

struct LoadCase {
    const char *name;
    bool previous; // a catalogue is loaded before the failing loads
};

void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class CatalogFailedLoadAllocations : public ::testing::TestWithParam<LoadCase> {};

// Fail the n-th allocation of a load for n = 1, 2, ... until a load gets
// through: each failed load returns ZO_ENOMEM, frees all it took and
// leaves the record, the previous catalogue and its translations alone.
TEST_P(CatalogFailedLoadAllocations, EveryAllocationFailsCleanly)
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

INSTANTIATE_TEST_SUITE_P(Loads, CatalogFailedLoadAllocations,
                         ::testing::Values(LoadCase{"FirstLoad", false},
                                           LoadCase{"ReplacingLoad", true}),
                         [](const ::testing::TestParamInfo<LoadCase> &i) {
                             return std::string(i.param.name);
                         });

// The previous catalogue goes only once the new file has been read: its
// arena is released after the new catalogue's last allocation.
TEST(CatalogFailedLoad, PreviousCatalogueGoesOnlyOnceTheNewOneIsComplete)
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

// A declared load that fails after its plural rule was read, at any of
// its allocations or for want of the mapping of a long line, keeps the
// previous catalogue and the previous rule with it.
TEST(CatalogFailedLoad, DeclaredLoadKeepsThePreviousRule)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    CatalogDir dir;
    // the previous rule: form 2 for 0, form 0 for 1, form 1 else
    dir.write("app", "ar", "#zolocale escapes\n#plural nplurals=3; plural=n==0 ? 2 : n==1 ? 0 : 1;\n"
                           "f\\|fs=one\\|other\\|zero\n");
    std::string text = "#zolocale escapes\n#plural nplurals=1; plural=0;\n";
    for (int i = 0; i < 3000; i++)
        text += "k" + std::to_string(i) + "\\|ks=a long form of entry " + std::to_string(i) + "\\|b\n";
    dir.write("app", "ja", text);
    dir.write("app", "long", "#zolocale escapes\n#plural nplurals=1; plural=0;\nf=" +
                                 std::string(100000, 'x') + "\n");
    ASSERT_EQ(zo_setlocale("app", "ar"), 0);
    auto previous_in_force = [] {
        return strcmp(zo_ngetsymbol("f", "fs", 0), "zero") == 0 &&
               strcmp(zo_ngetsymbol("f", "fs", 7), "other") == 0 &&
               strcmp(zo_getlocale(), "ar") == 0;
    };
    long n = 1;
    for (;; n++) {
        ArmedAllocs armed(n);
        int32_t status = zo_setlocale("app", "ja");
        AllocCounts c = armed.stop();
        if (c.failed == 0) {
            ASSERT_EQ(status, 0);
            break;
        }
        ASSERT_EQ(status, ZO_ENOMEM) << "allocation " << n;
        ASSERT_TRUE(previous_in_force()) << "allocation " << n;
    }
    EXPECT_GT(n, 5);
    EXPECT_STREQ(zo_ngetsymbol("k7", "ks", 0), "a long form of entry 7"); // the new rule: one form
    ASSERT_EQ(zo_setlocale("app", "ar"), 0);
    {
        ArmedAllocs armed;
        alloc_fail_maps(true);
        EXPECT_EQ(zo_setlocale("app", "long"), ZO_ENOMEM);
        alloc_fail_maps(false);
    }
    EXPECT_TRUE(previous_in_force());
    ASSERT_EQ(zo_setlocale("app", "long"), 0);
    EXPECT_EQ(strlen(zo_getsymbol("f")), 100000u);
}

// Unload, reload and a failed load: the index goes with its catalogue,
// comes with the next one, and stays with the catalogue a failed load keeps.
TEST(CatalogFailedLoad, IndexUnloadReloadAndFailedLoad)
{
    CatalogDir dir;
    dir.write("app", "de_DE", indexed_catalogue());
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    ASSERT_TRUE(answered_by_index("key3"));
    ASSERT_EQ(zo_setlocale("app", nullptr), 0);
    EXPECT_STREQ(zo_getsymbol("key3"), "key3");
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    EXPECT_TRUE(answered_by_index("key3"));
    EXPECT_STREQ(zo_getsymbol("dup4"), "new4");
    EXPECT_EQ(zo_setlocale("app", "xx_XX"), ZO_EOPEN);
    EXPECT_TRUE(answered_by_index("key3"));

    dir.write("app", "fr_FR", "key3=trois\n"); // small: the chains answer
    ASSERT_EQ(zo_setlocale("app", "fr_FR"), 0);
    EXPECT_STREQ(zo_getsymbol("key3"), "trois");
    EXPECT_FALSE(answered_by_index("key3"));
    EXPECT_STREQ(zo_getsymbol("key4"), "key4");
}

TEST(CatalogFailedLoad, HppSetLocaleKeepsThePreviousCatalogue)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    CatalogDir dir;
    dir.write("app", "de_DE", "Open=Oeffnen\n");
    dir.write("app", "fr_FR", "Open=Ouvrir\n");
    ASSERT_FALSE(zo::set_locale("app", "de_DE"));
    {
        ArmedAllocs fail(1);
        std::error_code ec = zo::set_locale("app", "fr_FR");
        EXPECT_EQ(ec, zo::errc::out_of_memory);
        EXPECT_EQ(ec.message(), "no memory for the catalogue's table or an entry");
    }
    EXPECT_EQ(zo::locale(), "de_DE");
    EXPECT_STREQ(zo::tr("Open"), "Oeffnen");
}

// Files and names that cannot be read: the load fails with ZO_EOPEN and
// the catalogue in force stays, pointers into it included.
class CatalogFailedLoadUnreadable : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.write("app", "de_DE", "Cancel=Abbrechen\n");
        ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
        cancel_ = zo_getsymbol("Cancel");
        memcpy(&before_, &gbZOLocale, sizeof before_);
    }
    void expect_refused(const char *catalog, const char *locale)
    {
        EXPECT_EQ(zo_setlocale(catalog, locale), ZO_EOPEN) << catalog << "." << locale;
        EXPECT_EQ(memcmp(&gbZOLocale, &before_, sizeof before_), 0);
        EXPECT_EQ(zo_getsymbol("Cancel"), cancel_);
        EXPECT_STREQ(cancel_, "Abbrechen");
    }

    CatalogDir dir_;
    const char *cancel_ = nullptr;
    LocaleState before_;
};

TEST_F(CatalogFailedLoadUnreadable, DirectoryInPlaceOfTheFile)
{
    ASSERT_EQ(mkdir(dir_.file("app", "dir").c_str(), 0755), 0);
    expect_refused("app", "dir");
}

TEST_F(CatalogFailedLoadUnreadable, FileWithoutReadPermission)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: file permissions do not stop reads";
    dir_.write("app", "fr_FR", "Cancel=Annuler\n");
    ASSERT_EQ(chmod(dir_.file("app", "fr_FR").c_str(), 0), 0);
    expect_refused("app", "fr_FR");
}

TEST_F(CatalogFailedLoadUnreadable, LocaleWithSlash)
{
    // A file that such a locale would reach exists: it is still refused.
    ASSERT_EQ(mkdir(dir_.file("app", "sub").c_str(), 0755), 0);
    dir_.write("app", "sub/x", "Cancel=reached\n");
    for (const char *locale : {"sub/x", "/", "../app.de_DE", "de_DE/", "/etc/passwd"})
        expect_refused("app", locale);
}

// Paths over 255 bytes are cut at 255 bytes: the file of the cut name is
// read, and a name only the full path has is not found.
TEST_F(CatalogFailedLoadUnreadable, NamesOverflowingThePath)
{
    const size_t room = 255 - (dir_.path().size() + 1); // bytes for "catalog.locale"
    ASSERT_GT(room, 20u);
    ASSERT_LT(room, 250u) << "the cut name must be a valid file name";

    // Cut inside the locale: "ccc.de_DE_LONG_SUFFIX" loses the locale's end.
    const std::string catalog(room - 9, 'c');
    dir_.write_name(catalog + ".de_DE_LO", "Cancel=cut locale\n");
    ASSERT_EQ(zo_setlocale(catalog.c_str(), "de_DE_LONG_SUFFIX"), 0);
    EXPECT_STREQ(zo_getsymbol("Cancel"), "cut locale");
    EXPECT_STREQ(zo_getlocale(), "de_DE");

    // Cut inside a catalogue name of 300 bytes: the locale plays no part.
    const std::string longcat(300, 'L');
    dir_.write_name(longcat.substr(0, room), "Cancel=cut catalogue\n");
    ASSERT_EQ(zo_setlocale(longcat.c_str(), "fr_FR"), 0);
    EXPECT_STREQ(zo_getsymbol("Cancel"), "cut catalogue");
    EXPECT_STREQ(zo_getlocale(), "fr_FR");

    // A catalogue name of 1000 bytes whose cut name is not there.
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    cancel_ = zo_getsymbol("Cancel");
    memcpy(&before_, &gbZOLocale, sizeof before_);
    expect_refused(std::string(1000, 'n').c_str(), "de_DE");
}

} // namespace
