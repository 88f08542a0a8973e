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
** chooses the locale list as gettext does:
**  1. The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty
**     is the locale.  None at all, "C" or "POSIX" mean no catalogue.
**  2. Otherwise the list is LANGUAGE when it is set and not empty, else
**     the locale: LANGUAGE=xx with LANG=de_DE.UTF-8 asks for xx alone.
**     An element of the C locale's family (C, POSIX, C.UTF-8, POSIX@x:
**     the part before the first '_', '.' or '@' is C or POSIX) ends the
**     list, and when no file came before it, there is no catalogue.
**  3. Each element expands as a locale name: every combination of its
**     parts, those with the @modifier first, then by _TERRITORY, then by
**     .codeset as given before the normalised one (sr_RS.UTF-8@latin,
**     sr_RS.utf8@latin, sr_RS@latin, sr.UTF-8@latin, sr.utf8@latin,
**     sr@latin, sr_RS.UTF-8, sr_RS.utf8, sr_RS, sr.UTF-8, sr.utf8, sr),
**     the order in which zo_switchlocale looks for files.
**  4. An element holding '/' is skipped whole: no file name is built from
**     it.  Nor is a name whose path (directory, '/', catalog, '.', name)
**     would be longer than the 255 bytes zo_setlocale keeps: it is not cut
**     short into the name of another file.
** zo_setlocale_from_environment loads the first file the list reaches and
** then makes the catalogue a chain along the whole list (zo_switchlocale),
** so that each key comes from the first file that has it, as gettext's
** lookups do; zo_switchlocale_from_environment switches every catalogue
** to the list.
** "No catalogue" unloads the current one.  The calls are the loads of
** zo_setlocale and zo_switchlocale, under their rules for threads; getenv is not safe while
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

/*
** A locale name language[_territory][.codeset][@modifier] cut into its
** parts (offsets and lengths in s; a length of 0: absent), with the length
** of the normalised codeset: its letters lowered and its digits, behind
** "iso" when it has digits alone; 0 when that is the codeset as given.
*/
typedef struct ZoEnvParts_ {
    const char *s;
    size_t lang, terr_at, terr, code_at, code, mod_at, mod, norm;
    int norm_iso;
} ZoEnvParts_;

/* The parts a combination holds: ZO_ENV_ALL_ of them at most. */
#define ZO_ENV_NORM_ 1
#define ZO_ENV_CODE_ 2
#define ZO_ENV_TERR_ 4
#define ZO_ENV_MOD_ 8
#define ZO_ENV_ALL_ 15

static inline void zo_env_parts_(ZoEnvParts_ *p, const char *s, size_t n)
{
    size_t i, k = 0;
    int digits = 1;
    memset(p, 0, sizeof *p);
    p->s = s;
    for (i = 0; i < n && s[i] != '_' && s[i] != '.' && s[i] != '@'; i++)
        ;
    p->lang = i;
    if (i < n && s[i] == '_') {
        p->terr_at = ++i;
        while (i < n && s[i] != '.' && s[i] != '@')
            i++;
        p->terr = i - p->terr_at;
    }
    if (i < n && s[i] == '.') {
        p->code_at = ++i;
        while (i < n && s[i] != '@')
            i++;
        p->code = i - p->code_at;
    }
    if (i < n && s[i] == '@') {
        p->mod_at = i + 1;
        p->mod = n - i - 1;
    }
    for (i = 0; i < p->code; i++) {
        unsigned char c = (unsigned char)s[p->code_at + i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            k++;
            digits = 0;
        } else if (c >= '0' && c <= '9')
            k++;
    }
    p->norm_iso = k > 0 && digits;
    p->norm = k + (p->norm_iso ? 3 : 0);
    if (!p->norm_iso && k == p->code) { /* the same unless a capital is lowered */
        for (i = 0; i < p->code; i++)
            if (s[p->code_at + i] >= 'A' && s[p->code_at + i] <= 'Z')
                break;
        if (i == p->code)
            p->norm = 0;
    }
}

/*
** The next combination of the parts of *p, from m down (start with
** ZO_ENV_ALL_): those with the modifier first, then by territory, then by
** codeset as given before the normalised one, the language alone last;
** -1 after the last.
*/
static inline int zo_env_next_(const ZoEnvParts_ *p, int m)
{
    unsigned have = (p->terr ? ZO_ENV_TERR_ : 0) | (p->code ? ZO_ENV_CODE_ : 0) |
                    (p->norm ? ZO_ENV_NORM_ : 0) | (p->mod ? ZO_ENV_MOD_ : 0);
    for (; m >= 0; m--)
        if (((unsigned)m & ~have) == 0 &&
            ((unsigned)m & (ZO_ENV_CODE_ | ZO_ENV_NORM_)) != (ZO_ENV_CODE_ | ZO_ENV_NORM_))
            return m;
    return -1;
}

/* Write the combination m of *p at out (room for 2n + 5 bytes), NUL-ended;
** its length. */
static inline size_t zo_env_join_(const ZoEnvParts_ *p, int m, char *out)
{
    size_t k = p->lang, i;
    memcpy(out, p->s, k);
    if (m & ZO_ENV_TERR_) {
        out[k++] = '_';
        memcpy(out + k, p->s + p->terr_at, p->terr);
        k += p->terr;
    }
    if (m & ZO_ENV_CODE_) {
        out[k++] = '.';
        memcpy(out + k, p->s + p->code_at, p->code);
        k += p->code;
    }
    if (m & ZO_ENV_NORM_) {
        out[k++] = '.';
        if (p->norm_iso) {
            memcpy(out + k, "iso", 3);
            k += 3;
        }
        for (i = 0; i < p->code; i++) {
            char c = p->s[p->code_at + i];
            if (c >= 'A' && c <= 'Z')
                out[k++] = (char)(c - 'A' + 'a');
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                out[k++] = c;
        }
    }
    if (m & ZO_ENV_MOD_) {
        out[k++] = '@';
        memcpy(out + k, p->s + p->mod_at, p->mod);
        k += p->mod;
    }
    out[k] = '\0';
    return k;
}

/*
** The locale list of the environment, as gettext chooses it: the first of
** LC_ALL, LC_MESSAGES and LANG that is set and not empty is the locale;
** none, "C" or "POSIX" mean no list (NULL).  Otherwise the list is
** LANGUAGE when it is set and not empty, else the locale.  *len is the
** length of the list's part that counts: up to its first element of the C
** locale's family (C, POSIX, C.UTF-8, POSIX@x: the part before the first
** '_', '.' or '@' is C or POSIX), and *c_ends says that such an element
** (or a locale of that family) ended it.
*/
static inline const char *zo_env_list_(size_t *len, int *c_ends)
{
    static const char *const vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char *value = NULL, *list;
    size_t i, at = 0;
    for (i = 0; i < sizeof vars / sizeof vars[0] && value == NULL; i++) {
        value = getenv(vars[i]);
        if (value != NULL && value[0] == '\0')
            value = NULL;
    }
    *c_ends = 0;
    *len = 0;
    if (value == NULL || zo_env_is_c_(value, strlen(value)))
        return NULL;
    list = getenv("LANGUAGE");
    if (list == NULL || list[0] == '\0')
        list = value;
    for (;;) {
        size_t n = strcspn(list + at, ":");
        if (zo_env_names_c_(list + at, n)) {
            *c_ends = 1;
            break;
        }
        at += n;
        if (list[at] == '\0')
            break;
        at++;
    }
    *len = at > 0 && list[at - 1] == ':' && *c_ends ? at - 1 : at;
    return list;
}

/*
** Make the environment's locale list (above) the current one with
** zo_switchlocale: every bound catalogue, and the default catalogue when
** zo_setlocale has loaded one, follow it.  No list, or one that the C
** locale ends at once: the empty list (every key untranslated).  The
** status of zo_switchlocale; ZO_ENOMEM when the list is too long to copy.
*/
static inline int32_t zo_switchlocale_from_environment(void)
{
    char buf[1024];
    size_t len;
    int c_ends;
    const char *list = zo_env_list_(&len, &c_ends);
    if (list == NULL || len == 0)
        return zo_switchlocale("");
    if (list[len] == '\0')
        return zo_switchlocale(list);
    if (len >= sizeof buf)
        return ZO_ENOMEM;
    memcpy(buf, list, len);
    buf[len] = '\0';
    return zo_switchlocale(buf);
}

/*
** Try to load catalog for the n bytes at element: each name it expands to
** (zo_env_next_), in turn, until one loads (a name whose path would be
** longer than ZO_ENV_MAX_PATH is not tried, nor is an element holding
** '/').  1 when one loaded; else *last is the status of the last attempt,
** if any was made.
*/
static inline int zo_env_load_element_(const char *catalog, const char *element, size_t n,
                                       int32_t *last)
{
    char name[2 * ZO_ENV_MAX_PATH + 8];
    ZoEnvParts_ p;
    size_t dir, cat;
    int m;
    if (n == 0 || zo_env_find_(element, n, '/') < n)
        return 0;
    if (n > ZO_ENV_MAX_PATH) {
        *last = ZO_EOPEN; /* no file of that name can be opened */
        return 0;
    }
    zo_getlocale(); /* the first call sets up the directory */
    dir = zo_env_find_(gbZOLocale.dir, sizeof gbZOLocale.dir, '\0');
    cat = strlen(catalog);
    zo_env_parts_(&p, element, n);
    for (m = zo_env_next_(&p, ZO_ENV_ALL_); m >= 0; m = zo_env_next_(&p, m - 1)) {
        size_t k = zo_env_join_(&p, m, name);
        if (cat > ZO_ENV_MAX_PATH || dir + 1 + cat + 1 + k > ZO_ENV_MAX_PATH) {
            *last = ZO_EOPEN;
            continue;
        }
        *last = zo_setlocale(catalog, name);
        if (*last == 0)
            return 1;
    }
    return 0;
}

/*
** Load catalog for the locale list of the environment (zo_env_list_), as
** gettext looks keys up along it: the first file that any element of the
** list expands to is loaded, and when the list holds more than that one
** name, zo_switchlocale then makes the default catalogue (and every bound
** one) a chain along the whole list, each key taken from the first file
** that has it.  0 when a catalogue loaded, or when the environment asks
** for none, or the list reaches the C locale before any file (then the
** current catalogue is unloaded).  Otherwise the previous catalogue stays
** in force, and the status is that of the last attempt (ZO_EOPEN or
** ZO_ENOMEM), ZO_EOPEN when no name could be tried; ZO_EARG for a NULL
** catalog; zo_switchlocale's status when that fails (the one file stays).
*/
static inline int32_t zo_setlocale_from_environment(const char *catalog)
{
    size_t len, at = 0;
    int c_ends;
    int32_t last = ZO_EOPEN;
    const char *list;
    if (catalog == NULL)
        return ZO_EARG;
    list = zo_env_list_(&len, &c_ends);
    if (list == NULL)
        return zo_setlocale(NULL, NULL);
    while (at < len) {
        size_t n = strcspn(list + at, ":");
        if (n > len - at)
            n = len - at;
        if (zo_env_load_element_(catalog, list + at, n, &last))
            return zo_switchlocale_from_environment();
        at += n + 1;
    }
    if (c_ends)
        return zo_setlocale(NULL, NULL);
    return last;
}

#ifdef __cplusplus
#pragma GCC diagnostic pop
}
#endif

#endif /* ZOLOCALE_ENV_H */
