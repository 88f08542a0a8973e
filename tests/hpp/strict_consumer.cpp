// SPDX-License-Identifier: MIT
// A consumer of the C++ headers (zolocale.hpp, zolocale/arena_resource.hpp,
// zolocale/format.hpp) and of zolocale/env.h, compiled with the strict
// warnings users turn on and -Werror, once per language version, with and
// without exceptions: g++'s -Wconversion -Wsign-conversion -Wuseless-cast
// -Wcast-align=strict -Wold-style-cast -Wzero-as-null-pointer-constant ...,
// clang's -Weverything (tests/hpp/CMakeLists.txt).  The headers must draw
// none, so it instantiates every template kind they have: plain and
// over-aligned table entries, const and mutable tables, probes of another
// type, both sorts in both forms, every translated call.
#include <cstdio>
#include <cstring>
#include <memory_resource>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "zolocale.hpp"
#include "zolocale/arena_resource.hpp"
#include "zolocale/env.h"
#include "zolocale/format.hpp"

namespace {

// Keyed by name alone: hash and equality never look at value, so a probe such as Entry{"one", 0}
// finds the entry holding 2, and value may change while the entry is linked.
struct Entry {
    const char *name;
    int value;
};
struct EntryHash {
    std::uint32_t operator()(const Entry &e) const noexcept { return hash_pjw(e.name); }
    // Must give the hash the Entry overload gives for the same name, or find() would search the
    // wrong chain. The copy supplies the terminating NUL that hash_pjw needs and a view may lack;
    // as the operator is noexcept, a failed allocation here terminates.
    std::uint32_t operator()(std::string_view s) const noexcept
    {
        std::string copy(s);
        return hash_pjw(copy.c_str());
    }
};
struct EntryEq {
    bool operator()(const Entry &a, const Entry &b) const noexcept { return std::strcmp(a.name, b.name) == 0; }
    // The probe comes first and the table's entry second; the two types differ, so the order
    // matters.
    bool operator()(std::string_view s, const Entry &e) const noexcept { return s == e.name; }
};

// Stricter-aligned than an arena piece: the table boxes it.
struct alignas(16) Wide {
    double x;
    long key;
    // Stands in for an Eq argument, which the table of Wide is not given. It ignores x: the probe
    // {0.0, 3} matches the stored {1.5, 3}.
    friend bool operator==(const Wide &a, const Wide &b) noexcept { return a.key == b.key; }
};
struct WideHash {
    std::size_t operator()(const Wide &w) const noexcept { return static_cast<std::size_t>(w.key); }
};

struct ByValue {
    bool operator()(const Entry &a, const Entry &b) const { return a.value < b.value; }
};

// Returns 25 when every step works and -1 on a failure; the caller tests only the sign.
long tables(zo::Arena &arena)
{
    zo::SymbolTable<Entry, EntryHash, EntryEq> table(arena, 7);
    if (!table || table.emplace(Entry{"one", 1}) == nullptr || table.emplace("two", 2) == nullptr)
        return -1;
    long sum = 0;
    // Values become 2 and 3. The names stay as they are, so each entry remains in the chain it was
    // hashed to.
    for (Entry &e : table)
        e.value += 1;
    const auto &view = table;
    // The running sum from here: 5 after this loop, 8 after find, 10 after find_all, 15 after
    // for_each. Doubling makes the values 4 and 6, and the sorted listing brings it to 25.
    for (const Entry &e : view)
        sum += e.value;
    if (const Entry *e = view.find(std::string_view("two")))
        sum += e->value;
    for (const Entry &e : view.find_all(Entry{"one", 0}))
        sum += e.value;
    view.for_each([&sum](const Entry &e) { sum += e.value; });
    table.for_each([](Entry &e) { e.value *= 2; });
    std::error_code ec = view.for_each_sorted(ByValue{}, [&sum](const Entry &e) { sum += e.value; });
    if (ec || !view.contains(Entry{"two", 0}) || view.size() != 2 || view.get() == nullptr)
        return -1;
    if (Entry *e = table.find(Entry{"one", 0}); e == nullptr || !table.erase(e))
        return -1;

    zo::SymbolTable<Wide, WideHash> wide(arena);
    if (!wide)
        return -1;
    for (long k = 0; k < 4; k++)
        if (wide.emplace(Wide{0.5 * static_cast<double>(k), k}) == nullptr)
            return -1;
    if (const Wide *w = wide.find(Wide{0.0, 3}); w == nullptr || !wide.erase(w))
        return -1;
    wide.clear();
    // The table was just cleared, so size() adds 0.
    return sum + static_cast<long>(wide.size());
}

// Returns 1 + 7 = 8, which main() checks.
int sorts()
{
    std::vector<int> v{3, 1, 2};
    zo::sort(v.begin(), v.end(), [](int a, int b) { return a < b; });
    int raw[] = {9, 8, 7};
    zo::sort(raw, [](int a, int b) { return a < b; });
    std::vector<int *> slots{&v[0], &v[1], &v[2]};
    // Only the pointers move; v stays 1 2 3. This descending sort puts 3 first, so the ascending
    // one after it has real work to do.
    zo::sort_slots(slots, [](const int *a, const int *b) { return *a > *b; });
    zo::sort_slots(slots.begin(), slots.end(), [](const int *a, const int *b) { return *a < *b; });
    return *slots[0] + raw[0];
}

int formats()
{
    static_assert(zo::format::compatible("%s: %d", "%2$d: %1$s"));
    static_assert(zo::format::is_format("%d%%"));
    zo::format::Mismatch m;
    bool ok = !zo::format::check("%d files", "%s files", &m) && m.problem == zo::format::Problem::type_differs;
    // Three arguments: the star's width, the integer and the string.
    zo::format::Shape sh = zo::format::shape("%*d %s");
    return ok && sh.ok && sh.args == 3 && zo::format::has_directives("%m") ? 0 : 1;
}

} // namespace

int main()
{
    zo::Arena arena;
    {
        zo::Arena::Scope guard = arena.scope();
        if (arena.allocate(100, 64) == nullptr || arena.make<Entry>("x", 1) == nullptr)
            return 1;
    }
    if (arena.prealloc(1000))
        return 1;
    // Declared after the arena and before the vector, so destruction runs vector, resource, arena,
    // and none outlives what it uses.
    zo::ArenaResource res(arena);
    std::pmr::vector<int> v(&res);
    v.push_back(3);
    long sum = tables(arena);
    if (sum < 0)
        return 1;
    std::error_code cause;
    // A missing catalogue is only reported: the calls below must work untranslated too.
    if (zo::set_locale("app", "de_DE", &cause))
        std::fprintf(stderr, "%s (%s)\n", zo::tr("no catalogue"), cause.message().c_str());
    if (zo_setlocale_from_environment("app") != 0 && zo::set_locale_from_environment("app", &cause))
        std::fprintf(stderr, "%s\n", zo::tr("no catalogue for the environment"));
    std::error_code full = zo::errc::out_of_memory;
    char line[64];
    zo::tr_snprintf(line, sizeof line, "%ld files in %s", sum, "/");
    std::puts(line);
    unsigned long n = v.size();
    // The first n selects the plural form, the second is the argument %lu prints.
    zo::tr_snprintf_n(line, sizeof line, "%lu file", "%lu files", n, n);
    std::puts(line);
    std::printf(zo::tr("%d entries\n"), v[0]);
    std::printf(zo::tr_format("%s\n"), full.message().c_str());
    std::printf(zo::tr_format_ctx("Menu", "%s\n"), zo::tr_ctx("Menu", "Open"));
    // The singular has no directive; printf evaluates and ignores the surplus n.
    std::printf(zo::tr_n("one file\n", "%lu files\n", n), n);
    std::printf(zo::tr_nctx("Inbox", "%lu message\n", "%lu messages\n", n), n);
    std::printf(zo::tr_format_n("%lu day\n", "%lu days\n", n), n);
    std::printf(zo::tr_format_nctx("Inbox", "%lu message\n", "%lu messages\n", n), n);
    std::printf("%s %d\n", std::string(zo::locale()).c_str(), zo::locale_id());
    zo::unload();
    // full holds a zo::errc value, yet compares equal to the standard condition through its error
    // category.
    return sorts() == 8 && formats() == 0 && full == std::errc::not_enough_memory ? 0 : 1;
}
