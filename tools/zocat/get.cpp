// SPDX-License-Identifier: MIT
/*
** zocat get [-d DIR] CATALOG LOCALE [KEY]...: load the catalogue and print
** each key's translation as zo_getsymbol gives it, the keys from the
** command line or, without any, from standard input one a line.
*/
#include <stdio.h>
#include <stdlib.h>

#include "commands.h"
#include "common.h"

using namespace zocat;

namespace {

void print_line(const char *text)
{
    fputs(text, stdout);
    putchar('\n');
}

} // namespace

int cmd_get(const Args &a)
{
    if (!load(a.value("-d"), a.pos[0], a.pos[1]))
        return EXIT_ERROR;
    for (size_t i = 2; i < a.pos.size(); i++)
        print_line(zo_getsymbol(a.pos[i]));
    if (a.pos.size() > 2)
        return EXIT_CLEAN;
    char *line = nullptr; /* no keys given: one key a line from standard input */
    size_t cap = 0;
    ssize_t len;
    while ((len = getline(&line, &cap, stdin)) >= 0) {
        if (len > 0 && line[len - 1] == '\n')
            line[len - 1] = '\0';
        print_line(zo_getsymbol(line));
    }
    free(line);
    return EXIT_CLEAN;
}

const Usage get_usage = {
    {{"-d", "a directory"}}, 2, SIZE_MAX, "[-d DIR] CATALOG LOCALE [KEY]...",
    "Load DIR/CATALOG.LOCALE and print the translation of each KEY on a line of\n"
    "its own (the key itself when there is none).  Without KEY, read the keys\n"
    "from standard input, one a line.  Exit status 2 when the load fails.\n\n"
    "  -d DIR          catalogue directory (default: the library's)\n"};
