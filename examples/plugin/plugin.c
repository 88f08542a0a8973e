/* SPDX-License-Identifier: MIT */
/*
** plugin: an application and a library, netlib, each with a catalogue of
** its own, and the language switched while a second thread translates.
**
**   plugin [LIST]...
**
** Each LIST is a locale list in the syntax of LANGUAGE ("pt_BR:pt"): the
** first is the language at startup, each one after it a switch, as a
** settings screen makes one.  Without LIST: de_DE, then pt_BR:pt.
**
** The application's texts are in the default catalogue ("plugin", looked
** up with zo_getsymbol, here spelt _()), netlib's in the catalogue
** "netlib", which netlib binds to its own directory (netlib/netlib.c).
** zo_switchlocale loads both along the list: for each key the first file
** of the list that has it, so that pt_BR's catalogue, which lacks a few
** texts, is completed by pt's.  It reloads the default catalogue because
** zo_setlocale loaded one: the source texts themselves (plugin.en, made by
** "zocat extract --catalog").
**
** During each switch a second thread keeps translating.  Each of its
** lookups must give the text of the old list or of the new one, never
** anything else, and takes no lock; the old texts stay valid until
** zo_collect, called once the second thread is done with them.
*/
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zolocale.h>

#include "netlib.h"

#ifndef PLUGIN_CATALOG_DIR
#define PLUGIN_CATALOG_DIR "catalogs"
#endif

#define _(key) zo_getsymbol(key)

/* Show the screen of the current locale list. */
static void show(const char *list)
{
    char peers[2][64];
    printf("[%s]\n", list);
    puts(_("Network"));
    printf("  ");
    printf(_("Status: %s"), netlib_state(1));
    printf("\n  ");
    printf(_("Carrier: %s"), netlib_carrier(1));
    netlib_peers(peers[0], sizeof peers[0], 1);
    netlib_peers(peers[1], sizeof peers[1], 3);
    printf("\n  %s, %s\n", peers[0], peers[1]);
    printf("  %s\n  %s\n", _("Language: English"), _("Press OK to save"));
}

/* The texts one lookup gave in turn: the first, and each that differs from
** the one before (3 kept at most: more than 2 is an error already). */
struct Seen {
    const char *text[3];
    int n;
};

static void note(struct Seen *s, const char *text)
{
    if (s->n > 0 && s->n <= 3 && strcmp(s->text[s->n - 1], text) == 0)
        return;
    if (s->n < 3)
        s->text[s->n] = text;
    s->n++;
}

/* The second thread: the application's title and netlib's state, over and
** over, until one round after the switch has returned. */
struct Translator {
    atomic_int rounds;   /* rounds done */
    atomic_int switched; /* set once zo_switchlocale has returned */
    struct Seen title, state;
};

static void *translate(void *arg)
{
    struct Translator *t = arg;
    for (;;) {
        int last = atomic_load(&t->switched);
        note(&t->title, _("Network"));
        note(&t->state, netlib_state(1));
        atomic_fetch_add(&t->rounds, 1);
        if (last)
            return NULL; /* this round began after the switch */
    }
}

/* Whether s went from the text before the switch to the one after it and
** saw nothing else; prints what it saw. */
static int check(const char *what, const struct Seen *s, const char *before, const char *after)
{
    int ok = s->n >= 1 && s->n <= 2 && strcmp(s->text[0], before) == 0 &&
             strcmp(s->text[s->n - 1], after) == 0;
    printf("%s%s", what, s->text[0]);
    if (s->n == 2)
        printf(" -> %s", s->text[1]);
    if (!ok)
        printf(" (expected %s -> %s, %d texts)", before, after, s->n);
    return ok;
}

/* Switch to list while the second thread translates; 0 on success. */
static int switch_to(const char *list)
{
    struct Translator t = {0};
    pthread_t thread;
    const char *title = _("Network"), *state = netlib_state(1);
    if (pthread_create(&thread, NULL, translate, &t) != 0)
        return 1;
    while (atomic_load(&t.rounds) == 0)
        ; /* the second thread translates before the switch */
    int32_t status = zo_switchlocale(list);
    atomic_store(&t.switched, 1);
    pthread_join(thread, NULL);
    if (status != 0) {
        fprintf(stderr, "plugin: cannot switch to %s: status %d (catalogue %d, file %d)\n", list,
                (int)ZO_STATUS_KIND(status), (int)ZO_STATUS_CATALOG(status), (int)ZO_STATUS_FILE(status));
        return 1;
    }
    int ok = check("second thread: ", &t.title, title, _("Network"));
    ok &= check(", ", &t.state, state, netlib_state(1));
    putchar('\n');
    zo_collect(); /* no thread holds a text of the old list now */
    return !ok;
}

int main(int argc, char **argv)
{
    static const char *const demo[] = {"de_DE", "pt_BR:pt"};
    const char *const *lists = argc > 1 ? (const char *const *)argv + 1 : demo;
    int n = argc > 1 ? argc - 1 : 2;
    const char *dir = getenv("PLUGIN_CATALOGS");
    int32_t status;
    zo_setlocale_env(dir != NULL && dir[0] != '\0' ? dir : PLUGIN_CATALOG_DIR);
    if ((status = netlib_init(getenv("NETLIB_CATALOGS"))) != 0 ||
        (status = zo_setlocale("plugin", "en")) != 0 || (status = zo_switchlocale(lists[0])) != 0) {
        fprintf(stderr, "plugin: cannot load the catalogues: status %d\n", (int)status);
        return 1;
    }
    show(lists[0]);
    for (int i = 1; i < n; i++) {
        if (switch_to(lists[i]) != 0)
            return 1;
        show(lists[i]);
    }
    zo_setlocale(NULL, NULL);
    return 0;
}
