// SPDX-License-Identifier: MIT
// Programs that must not compile, or must draw a warning, one per CASE
// (compile_check.cmake compiles each and checks the compiler's verdict and
// message); CASE ok must compile cleanly with every warning an error.
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <string>
#include <vector>

#include "zolocale.hpp"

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
using Table = zo::SymbolTable<Entry, EntryHash, EntryEq>;

#if CASE == 0 // ok: what the others get wrong, done right
int main()
{
    std::vector<int> v{2, 1};
    {
        using namespace std;
        using namespace zo; // an unqualified sort is zo's: an object takes no ADL part
        sort(v.begin(), v.end(), [](int a, int b) { return a < b; });
    }
    zo::Arena arena;
    auto guard = arena.scope();
    const std::string key = "Open";
    const char *t = zo::tr(key);
    std::printf(zo::tr("%d files\n"), 8);
    std::printf(zo::tr("Thermostat")); // quiet under -Wformat-security: a literal without directives
    std::printf(zo::tr_format("%s\n"), t);
    unsigned long n = v.size();
    std::printf(zo::tr_n("one file\n", "%lu files\n", n), n); // the key may leave out the count
    std::printf(zo::tr_format_nctx("Inbox", "%lu message\n", "%lu messages\n", n), n);
    std::printf(zo::tr_format_ctx("Menu", "%s\n"), zo::tr_ctx("Menu", "Open"));
    char buf[32];
    if (zo::tr_snprintf_n(buf, sizeof buf, "one file", "%lu files", n, n) < 0)
        return 1;
    zo::sort(v, [](int a, int b) { return a < b; }); // a whole contiguous range
    Table table(arena);
    Entry *e = table.emplace(Entry{"one", 1});
    const Table &view = table;
    const Entry *c = view.find(Entry{"one", 0});
    for (const Entry &x : view)
        c = &x;
    view.for_each([&c](const Entry &x) { c = &x; });
    if (e != c || !zo::format::compatible("%d", "%i"))
        return 1;
    return v[0];
}
#elif CASE == 1 // a std::deque is not contiguous
int main()
{
    std::deque<int> d{2, 1};
    zo::sort(d.begin(), d.end(), [](int a, int b) { return a < b; });
}
#elif CASE == 2 // nor is a reverse iterator
int main()
{
    std::vector<int> v{2, 1};
    zo::sort(v.rbegin(), v.rend(), [](int a, int b) { return a < b; });
}
#elif CASE == 3 // a const rvalue string dies at the semicolon
const std::string make_label();
int main() { return *zo::tr(make_label()); }
#elif CASE == 4 // a guard dropped at once rolls back at once
int main()
{
    zo::Arena arena;
    arena.scope();
}
#elif CASE == 5 // an arena cannot move: tables keep its handle's address
int main()
{
    std::vector<zo::Arena> arenas;
    arenas.emplace_back();
}
#elif CASE == 6 // the translated format is checked against the arguments
int main() { std::printf(zo::tr("%d files\n"), "eight"); }
#elif CASE == 7
int main() { std::printf(zo::tr_format("%d files\n"), "eight"); }
#elif CASE == 8 // a zolocale error code dropped
int main() { zo::set_locale("app", "de_DE"); }
#elif CASE == 9 // the plural calls: both texts are checked, as for ngettext
int main() { std::printf(zo::tr_format_n("%lu file\n", "%s files\n", 2), 2ul); }
#elif CASE == 10
int main() { std::printf(zo::tr_nctx("Inbox", "%s message\n", "%lu messages\n", 2), 2ul); }
#elif CASE == 11
int main()
{
    char buf[32];
    return zo::tr_snprintf_n(buf, sizeof buf, "one file", "%lu files", 2, "two");
}
#elif CASE == 12 // a plural look-up dropped
int main() { zo::tr_n("one file", "%lu files", 2); }
#elif CASE == 13 // a whole range that is not contiguous: the reason, not "no match"
int main()
{
    std::deque<int> d{2, 1};
    zo::sort(d, [](int a, int b) { return a < b; });
}
#elif CASE == 14
int main()
{
    std::list<int *> l;
    zo::sort_slots(l, [](const int *a, const int *b) { return *a < *b; });
}
#elif CASE == 20 // the ends of a range of two iterator types
int main()
{
    std::vector<int> v{2, 1};
    zo::sort(v.begin(), v.cend(), [](int a, int b) { return a < b; });
}
#elif CASE == 21 // elements that cannot be exchanged
int main()
{
    const std::vector<int> v{2, 1};
    zo::sort(v, [](int a, int b) { return a < b; });
}
#elif CASE == 15 // a const table gives no mutable entry
int main()
{
    zo::Arena arena;
    const Table table(arena);
    Entry *e = table.find(Entry{"one", 0});
    return e != nullptr;
}
#elif CASE == 16
int main()
{
    zo::Arena arena;
    const Table table(arena);
    for (Entry &e : table)
        e.value = 0;
}
#elif CASE == 17
int main()
{
    zo::Arena arena;
    const Table table(arena);
    table.for_each([](Entry &e) { e.value = 0; });
}
#elif CASE == 18 // an entry dropped: its null is the only sign of no memory
int main()
{
    zo::Arena arena;
    Table table(arena);
    table.emplace(Entry{"one", 1});
}
#elif CASE == 19 // a check dropped
int main() { zo::format::compatible("%d", "%s"); }
#elif CASE == 22 // (clang) a key that the plural's arguments would misread
int main()
{
    char buf[32];
    return zo::tr_snprintf_n(buf, sizeof buf, "%s file", "%lu files", 2, 2ul);
}
#endif
