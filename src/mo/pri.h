/* SPDX-License-Identifier: MIT */
/*
** The <inttypes.h> printf macros as this platform spells them (pri.cpp):
** the one table of their expansions, for the .mo reader (the segments of
** a revision 1 file) and the loader (the "<PRIu64>" of a declared file
** that says it holds them), and for zocat, which judges such texts.
**
** Rules of the unit:
**  1. The expansions are this build's own <inttypes.h>, taken at compile
**     time: "lu" for PRIu64 on a 64-bit target, "llu" on a 32-bit one.
**     Every name C99 gives is known: PRI, one of d i o u x X, then one of
**     8 16 32 64, LEAST8 .. LEAST64, FAST8 .. FAST64, MAX, PTR.
**  2. An expansion is never longer than its name in angle brackets, so
**     that a text is expanded where it lies.
**  3. Pure functions, no state.  Hidden: not part of the library's interface.
*/
#ifndef ZOLOCALE_MO_PRI_H
#define ZOLOCALE_MO_PRI_H

#include <stddef.h>

#include "private.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The longest name with its angle brackets: "<PRIdLEAST64>". */
#define ZO_PRI_NAME_MAX 13

/*
** The expansion of the macro whose name is the n bytes at name ("PRIu64",
** no brackets), NUL-terminated, its length in *len; null for a name that
** is none of rule 1's.
*/
ZO_PRIVATE const char *zo_pri_expansion(const char *name, size_t n, size_t *len);

/*
** Expand in place every "<name>" of the len bytes at s that stands where
** a printf directive's conversion does: after '%', an argument number
** ("1$"), flags (- + space # 0 ' I), a width and a precision (digits, or
** '*' with or without its argument number), as the PO tools spell these
** macros ("%<PRIu64>", "%-8<PRIx32>", "%1$.*2$<PRIdMAX>").  "%%" is a
** percent sign, and a name of none of rule 1's stays as it is.  Returns
** the text's new length (at most len); bytes after it are not touched.
*/
ZO_PRIVATE size_t zo_pri_expand(char *s, size_t len);

/*
** The first "<name>" that stands in a directive as zo_pri_expand finds
** them, from byte *at on, of the len bytes at s: its offset in *at (the
** '<') and its length with the brackets in *n; *known tells whether rule
** 1 knows the name.  0 when there is none.  Never reads past len.  The
** next search starts after a known one, and one byte on after an unknown
** one, whose brackets may hold a directive ("%-8<P%<PRIu64>").
*/
ZO_PRIVATE int zo_pri_find(const char *s, size_t len, size_t *at, size_t *n, int *known);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_MO_PRI_H */
