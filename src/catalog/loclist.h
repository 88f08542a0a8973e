/* SPDX-License-Identifier: MIT */
/*
** Locale lists (loclist.cpp): a list in the syntax of LANGUAGE expanded
** into the locale names whose catalogue files are looked for, in order.
**
** Rules of the unit:
**  1. Each element expands as a locale name language[_territory]
**     [.codeset][@modifier]: every combination of its parts from the whole
**     name down to the language alone, those with the modifier first, then
**     by territory, then by codeset (as given, then normalised: lower-case
**     letters and digits only, "iso" before a codeset of digits alone).
**  2. Every name appears once, at its first place; empty elements,
**     elements holding '/' and elements of ZO_LOCLIST_MAX_NAME bytes or
**     more are skipped; an element "C" or "POSIX" ends the list.  At most
**     ZO_LOCLIST_MAX names are kept.
**  3. Only the writing calls use it: the names live in an arena of the
**     list's own, released with the list.
*/
#ifndef ZOLOCALE_LOCLIST_H
#define ZOLOCALE_LOCLIST_H

#include <stdint.h>

#include "private.h"
#include "zolocale/heap.h"

#define ZO_LOCLIST_MAX 998u      /* names of one list at most */
#define ZO_LOCLIST_MAX_NAME 4096u /* an element of this many bytes is skipped */

struct ZoLocList {
    HeBlock *arena;     /* holds names and their texts; null: nothing */
    uint32_t n;
    const char **names;
};

/* Expand list (not null) into *out (all zero): 0, or ZO_ENOMEM with *out empty. */
ZO_PRIVATE int32_t zo_loclist_make(ZoLocList *out, const char *list);

/* Give back what *l holds and leave it empty. */
ZO_PRIVATE void zo_loclist_free(ZoLocList *l);

#endif /* ZOLOCALE_LOCLIST_H */
