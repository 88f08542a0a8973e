// SPDX-License-Identifier: MIT
/*
** Locale lists: each element cut into its parts and put together again in
** every combination, most specific first, the modifier kept longest.
*/
#include <stddef.h>
#include <string.h>

#include "catalog/loclist.h"
#include "zolocale/locale.h"

/* The parts of one element, each a span of it (len 0: absent). */
struct Parts {
    const char *lang, *terr, *code, *mod;
    size_t langlen, terrlen, codelen, modlen;
    char norm[ZO_LOCLIST_MAX_NAME + 3]; /* the normalised codeset */
    size_t normlen;                      /* 0: none, or the same as code */
};

/* Which parts a combination holds. */
enum { NORM = 1, CODE = 2, TERR = 4, MOD = 8 };

/* Cut the n bytes at e into language, _territory, .codeset and @modifier. */
static void cut(Parts *p, const char *e, size_t n)
{
    memset(p, 0, offsetof(Parts, norm));
    p->normlen = 0;
    size_t i = 0;
    p->lang = e;
    while (i < n && e[i] != '_' && e[i] != '.' && e[i] != '@')
        i++;
    p->langlen = i;
    if (i < n && e[i] == '_') {
        p->terr = e + ++i;
        while (i < n && e[i] != '.' && e[i] != '@')
            i++;
        p->terrlen = size_t(e + i - p->terr);
    }
    if (i < n && e[i] == '.') {
        p->code = e + ++i;
        while (i < n && e[i] != '@')
            i++;
        p->codelen = size_t(e + i - p->code);
    }
    if (i < n && e[i] == '@') {
        p->mod = e + i + 1;
        p->modlen = n - i - 1;
    }
    /* The codeset normalised: letters lowered, digits kept, the rest dropped. */
    bool digits_only = true;
    size_t k = 0;
    for (size_t j = 0; j < p->codelen; j++) {
        unsigned char c = static_cast<unsigned char>(p->code[j]);
        if (c >= 'A' && c <= 'Z') {
            p->norm[k++] = char(c - 'A' + 'a');
            digits_only = false;
        } else if (c >= 'a' && c <= 'z') {
            p->norm[k++] = char(c);
            digits_only = false;
        } else if (c >= '0' && c <= '9') {
            p->norm[k++] = char(c);
        }
    }
    if (k > 0 && digits_only) {
        memmove(p->norm + 3, p->norm, k);
        memcpy(p->norm, "iso", 3);
        k += 3;
    }
    if (k > 0 && !(k == p->codelen && memcmp(p->norm, p->code, k) == 0))
        p->normlen = k;
}

/* The parts a combination may hold for *p. */
static unsigned present(const Parts *p)
{
    return (p->terrlen ? TERR : 0) | (p->codelen ? CODE : 0) | (p->normlen ? NORM : 0) |
           (p->modlen ? MOD : 0);
}

/* Write the combination m of *p at out (room enough), return its length. */
static size_t join(const Parts *p, unsigned m, char *out)
{
    size_t k = 0;
    auto put = [&](char sep, const char *s, size_t n) {
        if (sep != '\0')
            out[k++] = sep;
        memcpy(out + k, s, n);
        k += n;
    };
    put('\0', p->lang, p->langlen);
    if (m & TERR)
        put('_', p->terr, p->terrlen);
    if (m & CODE)
        put('.', p->code, p->codelen);
    if (m & NORM)
        put('.', p->norm, p->normlen);
    if (m & MOD)
        put('@', p->mod, p->modlen);
    out[k] = '\0';
    return k;
}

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
    static Parts p; /* large: in static storage, as only the writing calls run here */
    static char name[2 * ZO_LOCLIST_MAX_NAME + 8];
    cut(&p, e, n);
    unsigned have = present(&p);
    for (int m = MOD | TERR | CODE | NORM; m >= 0; m--) {
        if ((unsigned(m) & ~have) != 0 || ((m & CODE) && (m & NORM)))
            continue;
        size_t len = join(&p, unsigned(m), name);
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
