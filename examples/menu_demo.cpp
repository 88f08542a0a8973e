// SPDX-License-Identifier: MIT
// The C++ interface in a few lines: the user's locale from the environment,
// the menu's translated texts in a typed table in an arena, listed sorted.
//   menu_demo [CATALOGUE_DIR]     e.g. LANG=de_DE.UTF-8 menu_demo examples/catalogs
#include <cstdio>
#include <cstring>

#include <zolocale.hpp>

namespace {

struct Item {
    const char *key;  // the text the program passes to zo::tr
    const char *text; // what the user sees
};
struct ItemHash {
    uint32_t operator()(const Item &i) const { return hash_pjw(i.key); }
};
struct ItemEq {
    bool operator()(const Item &a, const Item &b) const { return std::strcmp(a.key, b.key) == 0; }
};

} // namespace

int main(int argc, char **argv)
{
    if (std::error_code ec = zo::set_directory(argc > 1 ? argv[1] : "catalogs")) {
        std::fprintf(stderr, "menu_demo: %s\n", ec.message().c_str());
        return 2;
    }
    if (std::error_code ec = zo::set_locale_from_environment("demo"))
        std::fprintf(stderr, "menu_demo: no catalogue for this locale (%s): keys shown\n",
                     ec.message().c_str());
    std::printf("locale '%.*s'\n", int(zo::locale().size()), zo::locale().data());

    zo::Arena arena;
    zo::SymbolTable<Item, ItemHash, ItemEq> menu(arena, 31);
    if (!menu)
        return 1;
    for (const char *key : {"File", "Open", "Save", "Close", "Quit"})
        if (menu.emplace(Item{key, zo::tr(key)}) == nullptr)
            return 1;
    const Item *open = menu.find(Item{"Open", nullptr});
    std::printf("Open is shown as '%s'\n", open != nullptr ? open->text : "?");
    {
        auto scratch = arena.scope(); // the line's buffer goes back at the brace
        if (char *line = static_cast<char *>(arena.allocate(256))) {
            std::snprintf(line, 256, "%s | %s | %s", zo::tr("File"), zo::tr("Save"), zo::tr("Quit"));
            std::printf("%s\n", line);
        }
    }
    auto by_text = [](const Item &a, const Item &b) { return std::strcmp(a.text, b.text) < 0; };
    std::error_code ec = menu.for_each_sorted(by_text, [](const Item &i) {
        std::printf("  %-8s %s\n", i.key, i.text);
    });
    return ec ? 1 : 0;
}
