// SPDX-License-Identifier: MIT
/*
** Locale lists: each element cut into its parts and put together again in
** every combination, most specific first, the modifier kept longest, by
** the same functions that zolocale/env.h chooses from the environment
** with, so that both expand a name alike.
*/
#include <stddef.h>
#include <string.h>

#include "catalog/loclist.h"
#include "zolocale/env.h"
#include "zolocale/locale.h"

/* Add the name of n bytes at s unless the list holds it: 0 or ZO_ENOMEM. */
static int32_t add(ZoLocList *l, uint32_t cap, const char *s, size_t n)
{
    for (uint32_t i = 0; i < l->n; i++)
        if (strcmp(l->names[i], s) == 0)
            return 0;
    if (l->n == cap)
        return 0; /* full: the rest is left out */
    void *mem;
    if (he_alloc(&l->arena, &mem, static_cast<int32_t>(n + 1), 0) != 0)
        return ZO_ENOMEM;
    memcpy(mem, s, n + 1);
    l->names[l->n++] = static_cast<const char *>(mem);
    return 0;
}

/* The names of one element (rule 1), added to l. */
static int32_t expand(ZoLocList *l, uint32_t cap, const char *e, size_t n)
{
    static char name[2 * ZO_LOCLIST_MAX_NAME + 8]; /* only the writing calls run here */
    ZoEnvParts_ p;
    zo_env_parts_(&p, e, n);
    for (int m = zo_env_next_(&p, ZO_ENV_ALL_); m >= 0; m = zo_env_next_(&p, m - 1)) {
        size_t len = zo_env_join_(&p, m, name);
        if (len > 0 && add(l, cap, name, len) != 0)
            return ZO_ENOMEM;
    }
    return 0;
}

int32_t zo_loclist_make(ZoLocList *out, const char *list)
{
    /* Each element gives at most 12 names. */
    uint64_t elements = 1;
    for (const char *s = list; *s != '\0'; s++)
        elements += *s == ':';
    uint64_t cap = elements * 12 < ZO_LOCLIST_MAX ? elements * 12 : ZO_LOCLIST_MAX;
    void *mem;
    out->arena = nullptr;
    out->n = 0;
    if (he_alloc(&out->arena, &mem, static_cast<int32_t>(cap * sizeof(char *)), 0) != 0)
        return ZO_ENOMEM;
    out->names = static_cast<const char **>(mem);
    for (const char *e = list; *e != '\0';) {
        size_t n = strcspn(e, ":");
        bool skip = n == 0 || n >= ZO_LOCLIST_MAX_NAME || memchr(e, '/', n) != nullptr;
        if (!skip && ((n == 1 && e[0] == 'C') || (n == 5 && memcmp(e, "POSIX", 5) == 0)))
            break; /* the C locale: untranslated from here on */
        if (!skip && expand(out, uint32_t(cap), e, n) != 0) {
            zo_loclist_free(out);
            return ZO_ENOMEM;
        }
        e += e[n] == ':' ? n + 1 : n;
    }
    return 0;
}

void zo_loclist_free(ZoLocList *l)
{
    he_free(l->arena);
    l->arena = nullptr;
    l->n = 0;
    l->names = nullptr;
}
