// SPDX-License-Identifier: MIT
// The example of the C++ interface's documentation, run as written, with
// each comment's claim checked.
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "tempdir.h"
#include "zolocale.hpp"
#include "zolocale/arena_resource.hpp"

namespace {

struct Entry { const char *name; int value; };
struct EntryHash { uint32_t operator()(const Entry &e) const { return hash_pjw(e.name); } };
struct EntryEq { bool operator()(const Entry &a, const Entry &b) const { return strcmp(a.name, b.name) == 0; } };

TEST(HppExample, BehavesAsItsCommentsSay)
{
    // The example names a directory relative to the working directory.
    TempDir tmp;
    tmp.mkdir("catalogs");
    tmp.write("catalogs/app.de_DE", "Open=Oeffnen\n");
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    {
        zo::Arena arena;                                   // empty; released by its destructor
        EXPECT_EQ(arena.total_size(), 0u);
        int *n = arena.make<int>(42);                      // null when memory runs out
        ASSERT_NE(n, nullptr);
        uint32_t before = arena.max_free();
        { auto guard = arena.scope(); (void)arena.allocate(1000); }   // rolled back at the brace
        EXPECT_EQ(arena.max_free(), before);
        zo::ArenaResource res(arena);
        std::pmr::vector<int> v(&res); v.push_back(*n);   // the vector's memory is the arena's
        EXPECT_EQ(arena.max_free(), before - zo::Arena::alignment);
        zo::SymbolTable<Entry, EntryHash, EntryEq> table(arena, 127);
        ASSERT_NE(table.emplace(Entry{"one", 1}), nullptr); // if (... == nullptr) { /* no memory */ }
        const Entry *e = table.find(Entry{"one", 0});      // null when absent
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->value, 1);
        EXPECT_EQ(table.find(Entry{"two", 0}), nullptr);
        std::error_code ec = zo::set_directory("catalogs");
        EXPECT_FALSE(ec);
        ec = zo::set_locale("app", "de_DE");               // ec.message() says what failed
        EXPECT_FALSE(ec) << ec.message();
        const char *text = zo::tr("Open");
        EXPECT_STREQ(text, "Oeffnen");
        std::vector<int> xs{3, 1, 2};
        zo::sort(xs.begin(), xs.end(), [](int a, int b) { return a < b; });
        EXPECT_EQ(xs, (std::vector<int>{1, 2, 3}));

        ec = zo::set_locale("app", "fr_FR");
        EXPECT_EQ(ec, zo::errc::cannot_open);
        EXPECT_EQ(ec.message(), "the catalogue file cannot be opened or read");
        EXPECT_STREQ(zo::tr("Open"), "Oeffnen"); // a failed load changes nothing
    }
    zo::unload();
    ASSERT_EQ(chdir("/"), 0);
}

} // namespace
