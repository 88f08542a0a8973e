// SPDX-License-Identifier: MIT
/*
** zocat list [-d DIR] [--sorted] CATALOG LOCALE: the loaded catalogue as
** catalogue lines, so that loading the listing gives the same translations.
*/
#include <stdio.h>

#include <string>

#include "commands.h"
#include "common.h"
#include "spelling.h"

using namespace zocat;

namespace {

int list_entry(void *isym, uintptr_t user)
{
    const MsgEntry *e = static_cast<const MsgEntry *>(isym);
    if (zo_getsymbol(e->key) != e->value)
        return 0; /* hidden by a later entry: loading the listing would not give it */
    std::string line;
    if (!catalogue_line(e->key, e->value, &line)) {
        print_error("the entry of key " + shown(e->key) + " cannot be written as a catalogue line");
        *reinterpret_cast<bool *>(user) = true;
        return 0;
    }
    fwrite(line.data(), 1, line.size(), stdout);
    putchar('\n');
    return 0;
}

} // namespace

int cmd_list(const Args &a)
{
    if (!load(a.value("-d"), a.pos[0], a.pos[1]))
        return EXIT_ERROR;
    bool failed = false;
    if (hsPtab(gbZOLocale.table, list_entry, reinterpret_cast<uintptr_t>(&failed),
               a.has("--sorted") ? keycmp : nullptr) != 0) {
        fprintf(stderr, "zocat: out of memory for the sorted listing\n");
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
