// SPDX-License-Identifier: MIT
/*
** zocat list [-d DIR] [--sorted] CATALOG LOCALE: the loaded catalogue as
** catalogue lines, so that loading the listing gives the same translations.
** The sorted listing sorts the visible entries in an array of its own
** (from malloc), so that it works for any catalogue that loads.  A
** declared catalogue's entries (contexts, plural forms, texts a plain line
** cannot hold) are listed as a declared file, with its plural rule, the
** plural keys and forms read from the file by the loader's own reader
** (texts with <inttypes.h> macros as the file spells them, "%<PRIu64>",
** in a listing that has the loader expand them again).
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
#include "catwrite.h"
#include "cformat.h"
#include "mofile.h"

using namespace zocat;

namespace {

/* Hidden by a later entry of its key: loading the listing would not give it. */
bool hidden(const MsgEntry *e)
{
    return zo_getsymbol(e->key) != e->value;
}

int collect_entry(void *isym, uintptr_t user)
{
    const MsgEntry *e = static_cast<const MsgEntry *>(isym);
    if (!hidden(e))
        reinterpret_cast<std::vector<const MsgEntry *> *>(user)->push_back(e);
    return 0;
}

/* The visible entries of the loaded table, in table order or sorted by key; false without memory. */
bool visible(bool sorted, std::vector<const MsgEntry *> *entries)
{
    try {
        entries->reserve(static_cast<size_t>(gbZOLocale.table->nSyms));
        hsPtab(gbZOLocale.table, collect_entry, reinterpret_cast<uintptr_t>(entries), nullptr);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (sorted)
        std::sort(entries->begin(), entries->end(), [](const MsgEntry *x, const MsgEntry *y) {
            return strcmp(x->key, y->key) < 0; /* a key is visible once: no two are equal */
        });
    return true;
}

} // namespace

int cmd_list(const Args &a)
{
    if (!load(a.value("-d"), a.pos[0], a.pos[1]))
        return EXIT_ERROR;
    bool failed = false;
    std::vector<CatEntry> file_entries;
    CatInfo info;
    std::string path = catalogue_path(a.pos[0], a.pos[1]);
    std::string text;
    /* a declared file's own reading, by the key the loader made of it */
    std::unordered_map<std::string, CatEntry> by_key;
    bool expands = false; /* the file's %<PRI...> macros, which the loader expands */
    if (read_catalogue_text(path.c_str(), &text) && is_mo(text)) {
        /* its keys as the loader has them: system-dependent strings expanded */
        if (!read_mo_entries(path.c_str(), text, &file_entries, &info, true))
            return EXIT_ERROR;
        for (CatEntry &e : file_entries)
            by_key[e.key] = std::move(e); /* a later entry hides an earlier one */
    } else {
        if (!read_visible_entries(path.c_str(), &file_entries, &info))
            return EXIT_ERROR;
        for (CatEntry &e : file_entries) {
            expands = expands || e.expands;
            std::string key = e.expands ? expand_pri(e.key) : e.key;
            by_key.emplace(std::move(key), std::move(e));
        }
    }
    std::vector<const MsgEntry *> loaded;
    if (!visible(a.has("--sorted"), &loaded)) {
        print_error("out of memory for the listing");
        return EXIT_ERROR;
    }
    std::vector<CatEntry> entries;
    for (const MsgEntry *e : loaded) {
        auto it = by_key.find(e->key);
        if (info.declared && it == by_key.end()) {
            print_error("the entry of key " + shown_key(e->key) + " is not the file's");
            failed = true;
            continue;
        }
        CatEntry c;
        if (info.declared) {
            c = it->second; /* its plural key and forms, which the table does not keep */
        } else {
            c.key = e->key;
            c.value = e->value;
            c.forms = {c.value};
        }
        entries.push_back(std::move(c));
    }
    CatalogueHead head;
    head.declared = info.declared;
    head.inttypes = expands; /* the macros written as the file has them, expanded again at load */
    head.rule = info.has_rule ? info.rule : "";
    CatalogueText cat = catalogue_text(entries, head);
    fwrite(cat.text.data(), 1, cat.text.size(), stdout);
    for (size_t i : cat.lost)
        print_error("the entry of key " + shown_key(entries[i].key) +
                    " cannot be written as a catalogue line");
    return failed || !cat.lost.empty() ? EXIT_WARNINGS : EXIT_CLEAN;
}

const Usage list_usage = {
    {{"-d", "a directory"}, {"--sorted", nullptr}}, 2, 2,
    "[-d DIR] [--sorted] CATALOG LOCALE",
    "Load DIR/CATALOG.LOCALE and print its entries as catalogue lines, quoted\n"
    "where needed, so that loading the output gives the same translations.\n"
    "Entries hidden by a later one of the same key are left out.\n\n"
    "  -d DIR          catalogue directory (default: the library's)\n"
    "  --sorted        sort by key (byte order) instead of table order\n"};
