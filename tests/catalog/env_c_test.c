/* SPDX-License-Identifier: MIT */
/*
** zo_setlocale_from_environment (zolocale/env.h), from C: which variable
** counts, the LANGUAGE list, the names tried for each value, and values
** that are never tried.  The same table as the C++ helper's test, with the
** C statuses, and the cases only the C call has.
**
** Each row sets the four variables (NULL: unset), loads the catalogue
** "prev" first, calls the helper and checks its status and which file is
** loaded: every file of the directory maps Which to its own name, so
** zo_getsymbol("Which") names the loaded file ("prev": the previous one
** stayed; "Which": none is loaded).
*/
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <zolocale.h>
#include <zolocale/env.h>

#define MAX_FILES 16

static char g_dir[64];
static char g_files[MAX_FILES][ZO_ENV_MAX_PATH + 1];
static int g_nfiles;

/* Write the catalogue file app.<locale> whose Which is which; 0 on success. */
static int write_catalogue(const char *locale, const char *which)
{
    char *path = g_files[g_nfiles];
    FILE *f;
    if (g_nfiles == MAX_FILES)
        return -1;
    if (snprintf(path, sizeof g_files[0], "%s/app.%s", g_dir, locale) >= (int)sizeof g_files[0])
        return -1;
    f = fopen(path, "w");
    if (f == NULL)
        return -1;
    g_nfiles++;
    fprintf(f, "Which=%s\n", which);
    return fclose(f) == 0 ? 0 : -1;
}

static void remove_directory(void)
{
    int i;
    for (i = 0; i < g_nfiles; i++)
        remove(g_files[i]);
    rmdir(g_dir);
}

/* Set the variable to v, or unset it for NULL. */
static void set_var(const char *name, const char *v)
{
    if (v != NULL)
        setenv(name, v, 1);
    else
        unsetenv(name);
}

static const char *shown(const char *v) { return v != NULL ? v : "(unset)"; }

struct row {
    const char *language, *lc_all, *lc_messages, *lang;
    const char *which; /* the loaded file's Which, "prev" or "Which" (none) */
    int32_t status;
};

int main(void)
{
    const char *tmp = getenv("TMPDIR");
    char too_long[301], fits[ZO_ENV_MAX_PATH + 1], cut[ZO_ENV_MAX_PATH + 2];
    size_t dir_len, room;
    int failures = 0;
    size_t i;

    if (snprintf(g_dir, sizeof g_dir, "%s/zo_env_XXXXXX",
                 tmp != NULL && tmp[0] != '\0' ? tmp : "/tmp") >= (int)sizeof g_dir ||
        mkdtemp(g_dir) == NULL || zo_setlocale_env(g_dir) != 0) {
        fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    memset(too_long, 'a', 300);
    too_long[300] = '\0';
    /* A name whose path is exactly the longest zo_setlocale opens, and one
    ** byte more, which zo_setlocale would cut to the first. */
    dir_len = strlen(g_dir);
    room = ZO_ENV_MAX_PATH - (dir_len + strlen("/app."));
    memset(fits, 'b', room);
    fits[room] = '\0';
    memset(cut, 'b', room + 1);
    cut[room + 1] = '\0';
    {
        const struct row rows[] = {
            /* Each value as given, then without @modifier, .codeset, _TERRITORY. */
            {NULL, NULL, NULL, "de_DE.UTF-8@euro", "de", 0},
            {NULL, NULL, NULL, "es_ES.UTF-8", "es_ES.UTF-8", 0},
            {NULL, NULL, NULL, "fr_FR.UTF-8", "fr_FR", 0},
            {NULL, NULL, NULL, "fr_FR@euro", "fr_FR", 0},
            {NULL, NULL, NULL, "pt_BR.UTF-8@x", "pt_BR.UTF-8@x", 0},
            {NULL, NULL, NULL, "es_ES.UTF-8@euro", "es_ES.UTF-8", 0}, /* @ before . */
            /* The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty. */
            {NULL, "fr_FR", "es_ES.UTF-8", "de", "fr_FR", 0},
            {NULL, "", "fr_FR", "de", "fr_FR", 0},
            {NULL, NULL, "", "de", "de", 0},
            /* LANGUAGE entries in turn; an empty list is no list.  A list
            ** replaces the locale, as gettext's does: LANGUAGE=it with
            ** LANG=de_AT finds no file (and keeps the previous one). */
            {"it:fr_FR:de", NULL, NULL, "de", "fr_FR", 0},
            {"::it", NULL, NULL, "de_AT", "prev", ZO_EOPEN},
            {"it:", NULL, NULL, "de_AT", "prev", ZO_EOPEN},
            {"it:de_AT", NULL, NULL, "fr_FR", "de", 0},
            {"", NULL, NULL, "de", "de", 0},
            /* Each name expands with its modifier kept longest. */
            {NULL, NULL, NULL, "sr_RS.UTF-8@latin", "sr@latin", 0},
            {"it_IT@euro", NULL, NULL, "fr_FR", "it@euro", 0},
            /* C and POSIX: no catalogue (the previous one is unloaded). */
            {NULL, NULL, NULL, "C", "Which", 0},
            {NULL, "POSIX", NULL, "de", "Which", 0},
            {NULL, NULL, NULL, NULL, "Which", 0},
            {"fr_FR", NULL, NULL, "C", "Which", 0}, /* LANGUAGE ignored for C */
            {"fr_FR", NULL, NULL, NULL, "Which", 0},
            {"it:C:fr_FR", NULL, NULL, "de", "Which", 0}, /* C ends the list */
            {"it:C.UTF-8:fr_FR", NULL, NULL, "de", "Which", 0},
            /* A variant of C is not C itself: LANGUAGE counts, then no catalogue. */
            {"fr_FR", NULL, NULL, "C.UTF-8", "fr_FR", 0},
            {"it", NULL, NULL, "C.UTF-8", "prev", ZO_EOPEN},
            {NULL, NULL, NULL, "POSIX@x", "Which", 0},
            {NULL, NULL, NULL, "Ca_ES", "prev", ZO_EOPEN}, /* not C */
            /* Nothing loads: the last attempt's status, the previous catalogue kept. */
            {NULL, NULL, NULL, "it_IT", "prev", ZO_EOPEN},
            {"it", NULL, NULL, too_long, "prev", ZO_EOPEN},
            /* A value holding '/' is never tried, not even cut short. */
            {NULL, NULL, NULL, "de_x/y", "prev", ZO_EOPEN},
            {NULL, NULL, NULL, "../app.de", "prev", ZO_EOPEN},
            {"de_/x:fr_FR", NULL, NULL, "es", "fr_FR", 0},
            {NULL, "fr/FR", NULL, "de", "prev", ZO_EOPEN},
            /* A path of 255 bytes is opened; one byte more is not cut to it. */
            {NULL, NULL, NULL, fits, "fits", 0},
            {NULL, NULL, NULL, cut, "prev", ZO_EOPEN},
            {cut, NULL, NULL, "de", "prev", ZO_EOPEN},
        };
        static const char *const names[] = {"de", "fr_FR", "es_ES.UTF-8", "pt_BR.UTF-8@x",
                                            "prev", "sr", "sr@latin", "it@euro"};
        static const char *const vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        for (i = 0; i < sizeof names / sizeof names[0]; i++)
            if (write_catalogue(names[i], names[i]) != 0) {
                fprintf(stderr, "cannot write app.%s\n", names[i]);
                remove_directory();
                return 1;
            }
        /* The files a value with '/' or a path cut short would reach. */
        if (write_catalogue("de_x", "de_x") != 0 || write_catalogue(fits, "fits") != 0) {
            fprintf(stderr, "cannot write the catalogues that must not load\n");
            remove_directory();
            return 1;
        }
        for (i = 0; i < sizeof rows / sizeof rows[0]; i++) {
            const struct row *r = &rows[i];
            const char *values[4];
            const char *which;
            int32_t status;
            int v;
            values[0] = r->language;
            values[1] = r->lc_all;
            values[2] = r->lc_messages;
            values[3] = r->lang;
            if (zo_setlocale("app", "prev") != 0) {
                fprintf(stderr, "row %u: app.prev does not load\n", (unsigned)i);
                failures++;
                continue;
            }
            for (v = 0; v < 4; v++)
                set_var(vars[v], values[v]);
            status = zo_setlocale_from_environment("app");
            which = zo_getsymbol("Which");
            if (status != r->status || strcmp(which, r->which) != 0) {
                fprintf(stderr,
                        "row %u: LANGUAGE=%.40s LC_ALL=%.40s LC_MESSAGES=%.40s LANG=%.40s: "
                        "status %d, Which=%s; want status %d, Which=%s\n",
                        (unsigned)i, shown(r->language), shown(r->lc_all),
                        shown(r->lc_messages), shown(r->lang), (int)status, which,
                        (int)r->status, r->which);
                failures++;
            }
        }
        /* A NULL catalogue is refused before the environment is read. */
        if (zo_setlocale("app", "prev") != 0 || zo_setlocale_from_environment(NULL) != ZO_EARG ||
            strcmp(zo_getsymbol("Which"), "prev") != 0) {
            fprintf(stderr, "a NULL catalogue: want ZO_EARG and the previous catalogue kept\n");
            failures++;
        }
    }
    zo_setlocale(NULL, NULL);
    remove_directory();
    if (failures != 0) {
        fprintf(stderr, "%d failures\n", failures);
        return 1;
    }
    puts("zo_setlocale_from_environment: every case as expected");
    return 0;
}
