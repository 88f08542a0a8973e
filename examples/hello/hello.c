/* SPDX-License-Identifier: MIT */
/*
** hello: a small program whose screen is translated with zolocale.
**
**   hello [LOCALE]
**
** Without LOCALE the locale comes from the environment, as gettext finds
** it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG; see zolocale/env.h).
**
** Every text goes through zo_getsymbol, here spelt _(), or through
** zo_ngetsymbol (a text with a count, whose plural form the catalogue's
** rule picks: Polish has three) and zo_pgetsymbol (a text in a context:
** "Open" as a command and as a state), so that "zocat extract -k _" finds
** them all.  The texts are English and serve as their own keys: without a
** catalogue for the locale, the program shows them as they are.  Some are
** printf formats, and a translation may reorder their arguments
** ("%2$s ... %1$s"); one holds a line end.
**
** The catalogues are read from HELLO_CATALOG_DIR (the build tree's, where
** the build made them from the PO files in po/), or from the directory
** named by the environment variable HELLO_CATALOGS.
*/
#include <stdio.h>
#include <stdlib.h>

#include <zolocale.h>
#include <zolocale/env.h>

#ifndef HELLO_CATALOG_DIR
#define HELLO_CATALOG_DIR "catalogs"
#endif

#define _(key) zo_getsymbol(key)

/* Load the catalogue of locale, or of the environment's locale for NULL;
** false (and a note on stderr) when there is none. */
static int load(const char *locale)
{
    const char *dir = getenv("HELLO_CATALOGS");
    zo_setlocale_env(dir != NULL && dir[0] != '\0' ? dir : HELLO_CATALOG_DIR);
    if (locale == NULL) {
        if (zo_setlocale_from_environment("hello") == 0)
            return 1;
        fputs("hello: no catalogue for the environment's locale: the texts stay in English\n",
              stderr);
        return 0;
    }
    if (zo_setlocale("hello", locale) == 0)
        return 1;
    fprintf(stderr, "hello: no catalogue for %s: the texts stay in English\n", locale);
    return 0;
}

/* The line about n new messages: no message is a text of its own, the
** others the plural form that the catalogue's rule picks for n. */
static void print_messages(const char *user, unsigned long n)
{
    if (n == 0)
        printf(_("%s, you have no new messages."), user);
    else
        printf(zo_ngetsymbol("%s, you have %lu new message.", "%s, you have %lu new messages.", n),
               user, n);
    putchar('\n');
}

int main(int argc, char **argv)
{
    load(argc > 1 ? argv[1] : NULL);
    puts(_("Hello, world!"));
    static const unsigned long counts[] = {0, 1, 3, 5, 22};
    for (size_t i = 0; i < sizeof counts / sizeof counts[0]; i++)
        print_messages("Ada", counts[i]);
    printf(_("Room: %s\nTemperature: %d °C\n"), "Kitchen", 21);
    printf(_("Front door: %s"), zo_pgetsymbol("state", "Open"));
    printf("  [%s]\n", zo_pgetsymbol("command", "Open"));
    printf(_("Battery: %d%%"), 87);
    putchar('\n');
    printf(_("%s free of %s"), "12 MB", "64 MB");
    putchar('\n');
    puts(_("Press any key to continue"));
    zo_setlocale(NULL, NULL);
    return 0;
}
