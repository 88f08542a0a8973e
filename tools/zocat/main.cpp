// SPDX-License-Identifier: MIT
/*
** zocat: what the zolocale library makes of a message catalogue.
**
** This file only dispatches: each command lives in a file of its own
** (check.cpp, get.cpp, ...), declared in commands.h, and shares the pieces
** of common.h.  The tool never parses a catalogue line itself: zo_parse_line
** is the library's own parser, linked in from the objects the shared
** library is built from, and everything else goes through the public
** interface of the shared library.
*/
#include <string.h>

#include "commands.h"
#include "common.h"

using namespace zocat;

namespace {

struct Entry {
    const char *name;
    int (*run)(int argc, char **argv);
    const char *summary; /* one line, for zocat --help */
};

const Entry commands[] = {
    {"check", cmd_check, "what the loader skips, hides or splits in catalogue files"},
    {"get", cmd_get, "translations, as zo_getsymbol gives them"},
    {"list", cmd_list, "the loaded catalogue as catalogue lines"},
    {"stats", cmd_stats, "entries, memory and hash chains of a loaded catalogue"},
    {"extract", cmd_extract, "the keys that C and C++ sources look up, as a PO template"},
    {"import", cmd_import, "a PO file to a catalogue"},
    {"export", cmd_export, "a catalogue to a PO file or template"},
    {"compare", cmd_compare, "catalogues against a template: missing keys, format errors"},
    {"pseudo", cmd_pseudo, "a pseudo-locale catalogue for testing layouts"},
};

int main_help()
{
    zo_getlocale(); /* makes sure the record holds the default directory */
    printf("Usage: zocat COMMAND [OPTION]... [ARG]...\n"
           "What the zolocale library makes of a message catalogue.\n\nCommands:\n");
    for (const Entry &c : commands)
        printf("  %-9s %s\n", c.name, c.summary);
    printf("\nThe catalogue CATALOG of LOCALE is the file DIR/CATALOG.LOCALE; DIR is\n"
           "%s unless -d gives one.  'zocat COMMAND --help' tells more.\n",
           gbZOLocale.dir);
    return EXIT_CLEAN;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage_error(nullptr, "missing command");
    if (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)
        return main_help();
    if (strcmp(argv[1], "--version") == 0) {
        printf("zocat %s\n", ZOCAT_VERSION);
        return EXIT_CLEAN;
    }
    for (const Entry &c : commands)
        if (strcmp(argv[1], c.name) == 0)
            return c.run(argc - 1, argv + 1);
    return usage_error(nullptr, format("unknown command '%s'", argv[1]));
}
