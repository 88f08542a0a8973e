// SPDX-License-Identifier: MIT
// Catalogue files that are broken, hostile or huge: each loads to the
// entries its lines give (and no others).  Files that cannot be read are
// tested with the other failed loads, in tests/catalog.
#include <stdint.h>
#include <string.h>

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

class HardeningBadFile : public ::testing::Test {
protected:
    CatalogDir dir_;
};

TEST_F(HardeningBadFile, LoadsExactlyTheUsableLines)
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

TEST_F(HardeningBadFile, BinaryGarbageLoadsConsistently)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        dir_.write("bad", "xx", garbage(64 * 1024, seed));
        ASSERT_EQ(zo_setlocale("bad", "xx"), 0) << seed;
        check_catalogue();
        EXPECT_STREQ(zo_getsymbol("\x01not a key"), "\x01not a key");
    }
}

TEST_F(HardeningBadFile, HundredThousandDuplicateKeys)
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

TEST_F(HardeningBadFile, FiftyMegabyteCatalogue)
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

} // namespace
