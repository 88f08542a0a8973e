/* SPDX-License-Identifier: MIT */
/*
** zolocale: the catalogue for the locale the user asked for, header only.
**
**   #include <zolocale/env.h>
**   zo_setlocale_env("/usr/share/myapp/locale");
**   zo_setlocale_from_environment("myapp");
**
** The library itself never reads the environment; this header reads it
** in the program that includes it, and loads through zo_setlocale.  It
** chooses the locale as gettext does:
**  1. The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty
**     is the locale.  None at all, "C" or "POSIX" mean no catalogue.
**  2. Otherwise each entry of the colon-separated LANGUAGE list is tried
**     in turn, then the locale itself.  An entry of the C locale's family
**     (C, POSIX, C.UTF-8, POSIX@x: the part before the first '_', '.' or
**     '@' is C or POSIX) ends the search with no catalogue, and so does
**     such a locale after the list.
**  3. Each value is tried as given, then without its @modifier, its
**     .codeset and its _TERRITORY, in that order (de_DE.UTF-8@euro,
**     de_DE.UTF-8, de_DE, de), until one loads.
**  4. A value holding '/' is skipped whole: no file name is built from it.
**     Nor is a name whose path (directory, '/', catalog, '.', name) would
**     be longer than the 255 bytes zo_setlocale keeps: it is not cut short
**     into the name of another file.
** "No catalogue" unloads the current one.  The calls are the loads of
** zo_setlocale, under its rules for threads; getenv is not safe while
** another thread changes the environment.
*/
#ifndef ZOLOCALE_ENV_H
#define ZOLOCALE_ENV_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "zolocale/locale.h"

#ifdef __cplusplus
extern "C" {
/* The code below is C, compiled as C++ too in the program that includes
** the header: NULL, C casts and C's comma expressions are its spelling,
** which C++'s -Wzero-as-null-pointer-constant, -Wold-style-cast and
** clang's -Wcomma would report in that program. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wcomma"
#endif
#endif

/* The longest path zo_setlocale opens: longer ones it cuts short. */
#define ZO_ENV_MAX_PATH 255

/* Whether the n bytes at s are "C" or "POSIX". */
static inline int zo_env_is_c_(const char *s, size_t n)
{
    return (n == 1 && s[0] == 'C') || (n == 5 && memcmp(s, "POSIX", 5) == 0);
}

/* Whether the n bytes at s name a locale of the C family: their part up
** to the first '_', '.' or '@' is C or POSIX. */
static inline int zo_env_names_c_(const char *s, size_t n)
{
    size_t lang = 0;
    while (lang < n && s[lang] != '_' && s[lang] != '.' && s[lang] != '@')
        lang++;
    return zo_env_is_c_(s, lang);
}

/* The offset of the first c in the n bytes at s, or n. */
static inline size_t zo_env_find_(const char *s, size_t n, char c)
{
    size_t i = 0;
    while (i < n && s[i] != c)
        i++;
    return i;
}

/* Try to load catalog for the n bytes at value: as given, then cut at the
** first '@', '.' and '_' in turn (each a prefix of the one before; a name
** already tried or empty is skipped).  1 when one loaded; else *last is
** the status of the last attempt, if any was made. */
static inline int zo_env_load_value_(const char *catalog, const char *value, size_t n,
                                     int32_t *last)
{
    static const char cuts[] = {'\0', '@', '.', '_'};
    size_t tried = 0, dir, cat, i;
    char name[ZO_ENV_MAX_PATH + 1];
    if (zo_env_find_(value, n, '/') < n)
        return 0;
    zo_getlocale(); /* the first call sets up the directory */
    dir = zo_env_find_(gbZOLocale.dir, sizeof gbZOLocale.dir, '\0');
    cat = strlen(catalog);
    for (i = 0; i < sizeof cuts; i++) {
        if (cuts[i] != '\0')
            n = zo_env_find_(value, n, cuts[i]);
        if (n == 0 || n == tried)
            continue;
        tried = n;
        if (cat > ZO_ENV_MAX_PATH || n > ZO_ENV_MAX_PATH ||
            dir + 1 + cat + 1 + n > ZO_ENV_MAX_PATH) {
            *last = ZO_EOPEN; /* no file of that name can be opened */
            continue;
        }
        memcpy(name, value, n);
        name[n] = '\0';
        *last = zo_setlocale(catalog, name);
        if (*last == 0)
            return 1;
    }
    return 0;
}

/*
** Load catalog for the locale of the environment (the rules above): 0 when
** a catalogue loaded, or when the environment asks for none (then the
** current one is unloaded).  Otherwise the previous catalogue stays in
** force, and the status is that of the last attempt (ZO_EOPEN or
** ZO_ENOMEM), ZO_EOPEN when no name could be tried; ZO_EARG for a NULL
** catalog.
*/
static inline int32_t zo_setlocale_from_environment(const char *catalog)
{
    static const char *const vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char *value = NULL, *list;
    int32_t last = ZO_EOPEN;
    size_t i;
    if (catalog == NULL)
        return ZO_EARG;
    for (i = 0; i < sizeof vars / sizeof vars[0] && value == NULL; i++) {
        value = getenv(vars[i]);
        if (value != NULL && value[0] == '\0')
            value = NULL;
    }
    if (value == NULL || zo_env_is_c_(value, strlen(value)))
        return zo_setlocale(NULL, NULL);
    list = getenv("LANGUAGE");
    while (list != NULL && list[0] != '\0') {
        size_t n = strcspn(list, ":");
        if (zo_env_names_c_(list, n))
            return zo_setlocale(NULL, NULL);
        if (zo_env_load_value_(catalog, list, n, &last))
            return 0;
        list += list[n] == ':' ? n + 1 : n;
    }
    if (zo_env_names_c_(value, strlen(value)))
        return zo_setlocale(NULL, NULL);
    if (zo_env_load_value_(catalog, value, strlen(value), &last))
        return 0;
    return last;
}

#ifdef __cplusplus
#pragma GCC diagnostic pop
}
#endif

#endif /* ZOLOCALE_ENV_H */
