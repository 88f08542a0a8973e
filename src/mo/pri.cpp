// SPDX-License-Identifier: MIT
/*
** The <inttypes.h> printf macros: their expansions on this platform, and
** where they stand in a text (pri.h).
*/
#include "mo/pri.h"

#include <inttypes.h>
#include <string.h>

namespace {

/*
** For each conversion (d i o u x X), the widths 8 16 32 64, LEAST and
** FAST of each, MAX and PTR, from this platform's own <inttypes.h>.
** Character arrays, not pointers: the table needs no relocation when the
** library is loaded.
*/
const char conversions[] = "diouxX";
const char widths[14][8] = {"8",      "16",     "32",     "64",     "LEAST8",
                            "LEAST16", "LEAST32", "LEAST64", "FAST8",  "FAST16",
                            "FAST32", "FAST64", "MAX",    "PTR"};
#define ZO_PRI_ROW(c)                                                                     \
    {                                                                                     \
        PRI##c##8, PRI##c##16, PRI##c##32, PRI##c##64, PRI##c##LEAST8, PRI##c##LEAST16,   \
            PRI##c##LEAST32, PRI##c##LEAST64, PRI##c##FAST8, PRI##c##FAST16,              \
            PRI##c##FAST32, PRI##c##FAST64, PRI##c##MAX, PRI##c##PTR                      \
    }
const char expansions[6][14][8] = {ZO_PRI_ROW(d), ZO_PRI_ROW(i), ZO_PRI_ROW(o),
                                   ZO_PRI_ROW(u), ZO_PRI_ROW(x), ZO_PRI_ROW(X)};
#undef ZO_PRI_ROW

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

/* Past the digits from i on, before len. */
size_t digits(const char *s, size_t len, size_t i)
{
    while (i < len && is_digit(s[i]))
        i++;
    return i;
}

/* Past a width or precision from i on: digits, or '*' and its argument number. */
size_t count(const char *s, size_t len, size_t i)
{
    if (i < len && s[i] == '*') {
        size_t j = digits(s, len, i + 1);
        return j > i + 1 && j < len && s[j] == '$' ? j + 1 : i + 1;
    }
    return digits(s, len, i);
}

} // namespace

extern "C" const char *zo_pri_expansion(const char *name, size_t n, size_t *len)
{
    if (n < 5 || memcmp(name, "PRI", 3) != 0)
        return nullptr;
    const char *c = static_cast<const char *>(memchr(conversions, name[3], 6));
    if (c == nullptr)
        return nullptr;
    for (size_t w = 0; w < 14; w++) {
        if (strlen(widths[w]) != n - 4 || memcmp(widths[w], name + 4, n - 4) != 0)
            continue;
        const char *e = expansions[c - conversions][w];
        *len = strlen(e);
        return e;
    }
    return nullptr;
}

extern "C" int zo_pri_find(const char *s, size_t len, size_t *at, size_t *n, int *known)
{
    for (size_t i = *at; i < len; i++) {
        if (s[i] != '%')
            continue;
        if (i + 1 < len && s[i + 1] == '%') {
            i++; /* a percent sign */
            continue;
        }
        size_t j = digits(s, len, i + 1);
        if (j == i + 1 || j >= len || s[j] != '$')
            j = i + 1; /* no argument number */
        else
            j++;
        while (j < len && strchr("-+ #0'I", s[j]) != nullptr && s[j] != '\0')
            j++;
        j = count(s, len, j);
        if (j < len && s[j] == '.')
            j = count(s, len, j + 1);
        if (j >= len || s[j] != '<')
            continue;
        const char *close = static_cast<const char *>(
            memchr(s + j, '>', len - j < ZO_PRI_NAME_MAX ? len - j : ZO_PRI_NAME_MAX));
        if (close == nullptr)
            continue;
        size_t elen;
        *at = j;
        *n = static_cast<size_t>(close - (s + j)) + 1;
        *known = zo_pri_expansion(s + j + 1, *n - 2, &elen) != nullptr;
        return 1;
    }
    return 0;
}

extern "C" size_t zo_pri_expand(char *s, size_t len)
{
    size_t at = 0, n;
    int known;
    while (zo_pri_find(s, len, &at, &n, &known)) {
        size_t elen;
        const char *e = known ? zo_pri_expansion(s + at + 1, n - 2, &elen) : nullptr;
        if (e == nullptr) {
            at++; /* "<P%<PRIu64>": a directive may stand inside the brackets */
            continue;
        }
        memcpy(s + at, e, elen);
        memmove(s + at + elen, s + at + n, len - at - n);
        len -= n - elen;
        at += elen;
    }
    return len;
}
