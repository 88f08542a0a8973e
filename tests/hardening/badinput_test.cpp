// SPDX-License-Identifier: MIT
// Catalogue files and names that are broken, hostile or huge: each loads to
// the entries its lines give (and no others), or fails without touching the
// catalogue in force.
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "catalog_check.h"
#include "catalog_dir.h"
#include "zolocale.h"

namespace {

using Entries = std::map<std::string, std::string>;

std::string garbage(size_t n, uint32_t seed)
{
    std::string s(n, '\0');
    for (char &c : s) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    return s;
}

std::string repeat(const std::string &unit, size_t times)
{
    std::string s;
    for (size_t i = 0; i < times; i++)
        s += unit;
    return s;
}

// A line of exactly len bytes before its line feed: "k=" then v's then
// "ab=c".  Lines longer than 2046 bytes are read in pieces.
std::string line_of(size_t len)
{
    return "k=" + std::string(len - 6, 'v') + "ab=c";
}

struct FileCase {
    const char *name;
    std::string bytes;
    Entries expect; // exactly the keys and newest values the load must give
};

// Files whose every entry is known: the load must give exactly these.
std::vector<FileCase> file_cases()
{
    std::vector<FileCase> cases = {
        {"only separators", repeat("=", 5000) + "\n" + repeat("==\n", 1000), {}},
        {"separators after blanks", repeat(" \t=\r\n", 500), {}},
        {"only quotes", repeat("'", 3000) + "\n" + repeat("\"", 3000) + "\n'\n\"\n''\n\"\"'\n", {}},
        {"quoted separators only", repeat("'='\n\"=\"\n", 300), {}},
        {"CR-only line ends", "a=1\rb=2\rc=3\r", {{"a", "1"}}}, // one line: value up to the CR
        {"CR-only with quotes", "'a'='1'\rb=2\r", {{"a", "1"}}},
        {"NUL bytes only", std::string(4096, '\0'), {}},
    };
    // Lines around the read limit: the first piece is at most 2046 bytes,
    // and the rest of the line is a line of its own ("b=c" for 2049).
    for (size_t len = 2045; len <= 2049; len++) {
        std::string line = line_of(len);
        Entries e = {{"k", line.substr(2, std::min<size_t>(len, 2046) - 2)}, {"end", "1"}};
        if (len == 2049)
            e["b"] = "c";
        cases.push_back({"long line", line + "\nend=1\n", e});
    }
    // A NUL at each position of a short line ends the line's text there;
    // one in place of the line feed hides the next line as well.
    const std::string line = "key=value\n";
    for (size_t i = 0; i < line.size(); i++) {
        std::string bytes = line;
        bytes[i] = '\0';
        Entries e;
        if (i + 1 < line.size())
            e["next"] = "1";
        if (i >= 4)
            e["key"] = line.substr(4, i - 4);
        cases.push_back({"NUL in line", bytes + "next=1\n", e});
    }
    return cases;
}

class BadFile : public ::testing::Test {
protected:
    CatalogDir dir_;
};

TEST_F(BadFile, LoadsExactlyTheUsableLines)
{
    int i = 0;
    for (const FileCase &c : file_cases()) {
        SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(i++));
        dir_.write("bad", "xx", c.bytes);
        ASSERT_EQ(zo_setlocale("bad", "xx"), 0);
        EXPECT_EQ(check_catalogue(), c.expect);
        EXPECT_EQ(size_t(gbZOLocale.table->nSyms), c.expect.size()); // no duplicates here
    }
}

TEST_F(BadFile, BinaryGarbageLoadsConsistently)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        dir_.write("bad", "xx", garbage(64 * 1024, seed));
        ASSERT_EQ(zo_setlocale("bad", "xx"), 0) << seed;
        check_catalogue();
        EXPECT_STREQ(zo_getsymbol("\x01not a key"), "\x01not a key");
    }
}

TEST_F(BadFile, HundredThousandDuplicateKeys)
{
    std::string bytes;
    for (int i = 0; i < 100000; i++)
        bytes += "dup=" + std::to_string(i) + "\n";
    dir_.write("dup", "xx", bytes);
    ASSERT_EQ(zo_setlocale("dup", "xx"), 0);
    EXPECT_EQ(gbZOLocale.table->nSyms, 100000);
    EXPECT_STREQ(zo_getsymbol("dup"), "99999");
    // The older entries stand behind the newest, newest first.
    MsgEntry probe = {"dup", nullptr};
    void *s = hsFindSym(gbZOLocale.table, &probe);
    for (int i = 99999; i >= 99990; i--) {
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(static_cast<MsgEntry *>(s)->value, std::to_string(i).c_str());
        s = hsNextSym(gbZOLocale.table, s);
    }
}

TEST_F(BadFile, FiftyMegabyteCatalogue)
{
    const long total = heavy_size(50L << 20, 2L << 20);
    const std::string pad(2000, 'x');
    std::string bytes;
    bytes.reserve(size_t(total) + 4096);
    long n = 0;
    for (; long(bytes.size()) < total; n++)
        bytes += "key" + std::to_string(n) + "=" + pad + std::to_string(n) + "\n";
    dir_.write("big", "xx", bytes);
    bytes.clear();
    ASSERT_EQ(zo_setlocale("big", "xx"), 0);
    EXPECT_EQ(gbZOLocale.table->nSyms, n);
    for (long i = 0; i < n; i += 97)
        EXPECT_EQ(zo_getsymbol(("key" + std::to_string(i)).c_str()), pad + std::to_string(i));
    EXPECT_EQ(zo_getsymbol(("key" + std::to_string(n - 1)).c_str()), pad + std::to_string(n - 1));
}

// Files and names that cannot be read: the load fails with ZO_EOPEN and
// the catalogue in force stays, pointers into it included.
class UnreadableCatalogue : public ::testing::Test {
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

TEST_F(UnreadableCatalogue, DirectoryInPlaceOfTheFile)
{
    ASSERT_EQ(mkdir(dir_.file("app", "dir").c_str(), 0755), 0);
    expect_refused("app", "dir");
}

TEST_F(UnreadableCatalogue, FileWithoutReadPermission)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: file permissions do not stop reads";
    dir_.write("app", "fr_FR", "Cancel=Annuler\n");
    ASSERT_EQ(chmod(dir_.file("app", "fr_FR").c_str(), 0), 0);
    expect_refused("app", "fr_FR");
}

TEST_F(UnreadableCatalogue, LocaleWithSlash)
{
    // A file that such a locale would reach exists: it is still refused.
    ASSERT_EQ(mkdir(dir_.file("app", "sub").c_str(), 0755), 0);
    dir_.write("app", "sub/x", "Cancel=reached\n");
    for (const char *locale : {"sub/x", "/", "../app.de_DE", "de_DE/", "/etc/passwd"})
        expect_refused("app", locale);
}

// Paths over 255 bytes are cut at 255 bytes: the file of the cut name is
// read, and a name only the full path has is not found.
TEST_F(UnreadableCatalogue, NamesOverflowingThePath)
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
