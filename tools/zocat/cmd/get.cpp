// SPDX-License-Identifier: MIT
/*
** zocat get [-d DIR] [-c CONTEXT] [-n N [-p PLURAL]] CATALOG LOCALE [KEY]...:
** load the catalogue and print each key's translation as zo_getsymbol
** gives it (zo_pgetsymbol in a context, zo_ngetsymbol for a count), the
** keys from the command line or, without any, from standard input one a
** line.
*/
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "commands.h"
#include "common.h"

using namespace zocat;

namespace {

/* What to look a key up as. */
struct Query {
    const char *context = nullptr; /* -c */
    bool counted = false;          /* -n given */
    unsigned long n = 0;
    const char *plural = nullptr;  /* -p; the key itself when not given */
};

void print_line(const Query &q, const char *key)
{
    const char *pl = q.plural != nullptr ? q.plural : key;
    const char *text = q.counted ? (q.context != nullptr ? zo_npgetsymbol(q.context, key, pl, q.n)
                                                         : zo_ngetsymbol(key, pl, q.n))
                       : q.context != nullptr ? zo_pgetsymbol(q.context, key)
                                              : zo_getsymbol(key);
    fputs(text, stdout);
    putchar('\n');
}

} // namespace

int cmd_get(const Args &a)
{
    Query q;
    q.context = a.value("-c");
    q.plural = a.value("-p");
    if (const char *n = a.value("-n"); n != nullptr) {
        char *end;
        errno = 0;
        q.n = strtoul(n, &end, 10);
        if (*n < '0' || *n > '9' || *end != '\0' || errno != 0) {
            print_error(std::string("-n wants a count, not ") + shown(n));
            return EXIT_ERROR;
        }
        q.counted = true;
    }
    if (!load(a.value("-d"), a.pos[0], a.pos[1]))
        return EXIT_ERROR;
    for (size_t i = 2; i < a.pos.size(); i++)
        print_line(q, a.pos[i]);
    if (a.pos.size() > 2)
        return EXIT_CLEAN;
    char *line = nullptr; /* no keys given: one key a line from standard input */
    size_t cap = 0;
    ssize_t len;
    while ((len = getline(&line, &cap, stdin)) >= 0) {
        if (len > 0 && line[len - 1] == '\n')
            line[len - 1] = '\0';
        print_line(q, line);
    }
    free(line);
    return EXIT_CLEAN;
}

const Usage get_usage = {
    {{"-d", "a directory"}, {"-c", "a context"}, {"-n", "a count"}, {"-p", "a plural key"}},
    2, SIZE_MAX, "[-d DIR] [-c CONTEXT] [-n N [-p PLURAL]] CATALOG LOCALE [KEY]...",
    "Load DIR/CATALOG.LOCALE and print the translation of each KEY on a line of\n"
    "its own (the key itself when there is none).  Without KEY, read the keys\n"
    "from standard input, one a line.  Exit status 2 when the load fails.\n\n"
    "  -d DIR          catalogue directory (default: the library's)\n"
    "  -c CONTEXT      look the keys up in CONTEXT (msgctxt)\n"
    "  -n N            the plural form the catalogue's rule picks for N\n"
    "  -p PLURAL       with -n: what to print for N != 1 when the key has no\n"
    "                  entry (default: the key)\n"};
