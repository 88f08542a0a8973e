// SPDX-License-Identifier: MIT
/*
** zocat list [-d DIR] [--sorted] CATALOG LOCALE: the loaded catalogue as
** catalogue lines, so that loading the listing gives the same translations.
** The sorted listing sorts the visible entries in an array of its own
** (from malloc), so that it works for any catalogue that loads.  A
** declared catalogue's entries (contexts, plural forms, texts a plain line
** cannot hold) are listed as a declared file, with its plural rule, the
** plural keys and forms read from the file by the loader's own reader.
*/
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands.h"
#include "common.h"
#include "catfile.h"
#include "catparse.h"
#include "spelling.h"

using namespace zocat;

namespace {

/* The file's own reading of a declared catalogue: its entries by key. */
const std::unordered_map<std::string, CatEntry> *declared_entries = nullptr;

/* Hidden by a later entry of its key: loading the listing would not give it. */
bool hidden(const MsgEntry *e)
{
    return zo_getsymbol(e->key) != e->value;
}

/* Print one entry as a catalogue line; false when it has none. */
bool print_entry(const MsgEntry *e)
{
    std::string line;
    if (declared_entries != nullptr) {
        auto it = declared_entries->find(e->key);
        if (it != declared_entries->end() &&
            declared_line(it->second.key, it->second.has_plural ? &it->second.plural : nullptr,
                          it->second.forms, &line)) {
            fwrite(line.data(), 1, line.size(), stdout);
            putchar('\n');
            return true;
        }
        print_error("the entry of key " + shown_key(e->key) + " is not the file's");
        return false;
    }
    if (!catalogue_line(e->key, e->value, &line)) {
        print_error("the entry of key " + shown_key(e->key) + " cannot be written as a catalogue line");
        return false;
    }
    fwrite(line.data(), 1, line.size(), stdout);
    putchar('\n');
    return true;
}

int list_entry(void *isym, uintptr_t user)
{
    const MsgEntry *e = static_cast<const MsgEntry *>(isym);
    if (!hidden(e) && !print_entry(e))
        *reinterpret_cast<bool *>(user) = true;
    return 0;
}

int collect_entry(void *isym, uintptr_t user)
{
    const MsgEntry *e = static_cast<const MsgEntry *>(isym);
    if (!hidden(e))
        reinterpret_cast<std::vector<const MsgEntry *> *>(user)->push_back(e);
    return 0;
}

/* The visible entries in byte order of their keys; false when there is no memory for them. */
bool list_sorted(bool *failed)
{
    std::vector<const MsgEntry *> entries;
    try {
        entries.reserve(static_cast<size_t>(gbZOLocale.table->nSyms));
    } catch (const std::bad_alloc &) {
        return false;
    }
    hsPtab(gbZOLocale.table, collect_entry, reinterpret_cast<uintptr_t>(&entries), nullptr);
    std::sort(entries.begin(), entries.end(), [](const MsgEntry *x, const MsgEntry *y) {
        return strcmp(x->key, y->key) < 0; /* a key is visible once: no two are equal */
    });
    for (const MsgEntry *e : entries)
        if (!print_entry(e))
            *failed = true;
    return true;
}

} // namespace

int cmd_list(const Args &a)
{
    if (!load(a.value("-d"), a.pos[0], a.pos[1]))
        return EXIT_ERROR;
    bool failed = false;
    std::vector<CatEntry> entries;
    CatInfo info;
    std::unordered_map<std::string, CatEntry> by_key;
    std::string path = catalogue_path(a.pos[0], a.pos[1]);
    if (!read_visible_entries(path.c_str(), &entries, &info))
        return EXIT_ERROR;
    if (info.declared) {
        for (CatEntry &e : entries)
            by_key.emplace(e.key, std::move(e));
        declared_entries = &by_key;
        fputs(ZO_DECLARATION "\n", stdout);
        if (info.has_rule)
            printf("%s%s\n", ZO_PLURAL_PREFIX, info.rule.c_str());
    }
    if (!a.has("--sorted")) {
        hsPtab(gbZOLocale.table, list_entry, reinterpret_cast<uintptr_t>(&failed), nullptr);
    } else if (!list_sorted(&failed)) {
        print_error("out of memory for the sorted listing");
        return EXIT_ERROR;
    }
    return failed ? EXIT_WARNINGS : EXIT_CLEAN;
}

const Usage list_usage = {
    {{"-d", "a directory"}, {"--sorted", nullptr}}, 2, 2,
    "[-d DIR] [--sorted] CATALOG LOCALE",
    "Load DIR/CATALOG.LOCALE and print its entries as catalogue lines, quoted\n"
    "where needed, so that loading the output gives the same translations.\n"
    "Entries hidden by a later one of the same key are left out.\n\n"
    "  -d DIR          catalogue directory (default: the library's)\n"
    "  --sorted        sort by key (byte order) instead of table order\n"};
