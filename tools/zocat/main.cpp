// SPDX-License-Identifier: MIT
/*
** zocat: what the zolocale library makes of a message catalogue.
**
** This file only dispatches: the table below names every command with a
** one-line summary, the function that runs it and what it takes.  Each
** command lives in a file of its own (check.cpp defines cmd_check and
** check_usage, ...; see commands.h) and shares the pieces of common.h.
** The tool never parses a catalogue line itself: zo_parse_line is the
** library's own parser, linked in from the objects the shared library is
** built from, and everything else goes through the public interface of
** the shared library.
*/
#include <errno.h>
#include <string.h>

#include "commands.h"
#include "common.h"

using namespace zocat;

namespace {

struct Command {
    const char *name;
    const char *summary; /* one line, for zocat --help */
    int (*run)(const Args &a);
    const Usage &usage;
};

const Command commands[] = {
    {"check", "what the loader skips, hides or splits in catalogue files", cmd_check, check_usage},
    {"get", "translations, as zo_getsymbol gives them", cmd_get, get_usage},
    {"list", "the loaded catalogue as catalogue lines", cmd_list, list_usage},
    {"stats", "entries, memory and hash chains of a loaded catalogue", cmd_stats, stats_usage},
    {"extract", "the keys that C and C++ sources look up, as a PO template", cmd_extract,
     extract_usage},
    {"import", "a PO file to a catalogue", cmd_import, import_usage},
    {"export", "a catalogue to a PO file or template", cmd_export, export_usage},
    {"compare", "catalogues against a template: missing keys, format errors", cmd_compare,
     compare_usage},
    {"pseudo", "a pseudo-locale catalogue for testing layouts", cmd_pseudo, pseudo_usage},
};

int main_help()
{
    zo_getlocale(); /* makes sure the record holds the default directory */
    printf("Usage: zocat COMMAND [OPTION]... [ARG]...\n"
           "What the zolocale library makes of a message catalogue.\n\nCommands:\n");
    for (const Command &c : commands)
        printf("  %-9s %s\n", c.name, c.summary);
    printf("\nThe catalogue CATALOG of LOCALE is the file DIR/CATALOG.LOCALE; DIR is\n"
           "%s unless -d gives one.  'zocat COMMAND --help' tells more.\n",
           gbZOLocale.dir);
    return EXIT_CLEAN;
}

/*
** The whole life of a command, given the arguments after its name: parses
** them, runs it, releases any loaded catalogue and returns the exit status
** (EXIT_ERROR when standard output could not be written).
*/
int run(const Command &c, int argc, char **argv)
{
    Args a;
    int status = parse_args(c.name, c.usage, argc, argv, a);
    if (status >= 0)
        return status;
    status = c.run(a);
    zo_setlocale(nullptr, nullptr); /* release the catalogue: a clean exit for leak checkers */
    if (fflush(stdout) != 0 || ferror(stdout)) {
        print_error(format("cannot write the output: %s", strerror(errno)));
        return EXIT_ERROR;
    }
    return status;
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
    for (const Command &c : commands)
        if (strcmp(argv[1], c.name) == 0)
            return run(c, argc - 2, argv + 2);
    return usage_error(nullptr, "unknown command '" + echoed(argv[1]) + "'");
}
