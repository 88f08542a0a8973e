/* SPDX-License-Identifier: MIT */
/*
** zolocale Shell sorts.
**
** Both sorts run one Shell sort with the gaps 1, 4, 13, 40, 121, ... (each
** three times the one before, plus one), from the largest gap that is at
** most the element count down to 1.  They sort in place, allocate nothing
** and call nothing but the comparison.  They are not stable.
**
** A comparison result greater than 0 means that its first argument, always
** the element with the lower index, belongs after the second: the pair is
** exchanged.  Zero or a negative result leaves the pair alone.
*/
#ifndef ZOLOCALE_SORT_H
#define ZOLOCALE_SORT_H

#include <stdint.h>
#include "zolocale/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*SsortCmp)(const void *a, const void *b);
typedef int (*AssortCmp)(const void *a, const void *b, void *ctx);

/*
** Sort count elements of size bytes each, starting at base.  cmp receives
** the addresses of two elements (element k at base + k * size).  Elements
** are exchanged byte by byte, so any size works; a count of 1 or less makes
** no comparison, and a size of 0 or less moves no byte.
*/
ZO_API void ssort(void *base, int32_t count, int32_t size, SsortCmp cmp);

/*
** Sort count pointer-sized slots starting at base.  slotcmp receives the
** addresses of two slots (not the values in them) and ctx unchanged; only
** the slots' values are exchanged.  size is accepted and never read.
*/
ZO_API void assort(void *base, int32_t count, int32_t size, AssortCmp slotcmp,
                   void *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_SORT_H */
