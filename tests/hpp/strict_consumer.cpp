// SPDX-License-Identifier: MIT
// A consumer of both C++ headers compiled with the strict warnings users
// turn on (-Wconversion -Wshadow -Wformat=2, clang's -Wcomma, ...) and
// -Werror, once per language version: the headers must draw none.
#include <cstdio>
#include <cstring>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "zolocale.hpp"
#include "zolocale/arena_resource.hpp"

namespace {

struct Entry {
    const char *name;
    int value;
};
struct EntryHash {
    std::uint32_t operator()(const Entry &e) const noexcept { return hash_pjw(e.name); }
};
struct EntryEq {
    bool operator()(const Entry &a, const Entry &b) const noexcept { return std::strcmp(a.name, b.name) == 0; }
};

} // namespace

int main()
{
    zo::Arena arena;
    zo::ArenaResource res(arena);
    std::pmr::vector<int> v(&res);
    v.push_back(3);
    v.push_back(1);
    zo::sort(v.begin(), v.end(), [](int a, int b) { return a < b; });
    zo::SymbolTable<Entry, EntryHash, EntryEq> table(arena, 7);
    if (!table || table.emplace(Entry{"one", 1}) == nullptr)
        return 1;
    int sum = 0;
    for (const Entry &e : table)
        sum += e.value;
    std::error_code ec = table.for_each_sorted([](const Entry &a, const Entry &b) { return a.value < b.value; },
                                               [&sum](Entry &e) { sum += e.value; });
    std::error_code cause;
    if (zo::set_locale("app", "de_DE", &cause))
        std::fprintf(stderr, "%s (%s)\n", zo::tr("no catalogue"), cause.message().c_str());
    char line[64];
    zo::tr_snprintf(line, sizeof line, "%d files in %s", sum, "/");
    std::puts(line);
    std::printf(zo::tr("%d entries\n"), v[0]);
    return ec ? 1 : 0;
}
