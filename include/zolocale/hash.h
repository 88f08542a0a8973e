/* SPDX-License-Identifier: MIT */
/*
** zolocale symbol tables.
**
** A symbol table is a chained hash table of caller-defined records, the
** symbols.  The table never looks inside a symbol: it reaches one only
** through the hash and comparison functions given to hsMakeTab.
**
** Rules of the unit:
**  1. The table header and every symbol are pieces of one arena (see
**     zolocale/heap.h).  Nothing is released one by one: hsFreeSym and
**     hsDropTab do nothing, and a table with its symbols ends when the
**     arena's owner frees, rolls back or empties the arena.
**  2. Every call takes and returns payload pointers.  In front of each
**     payload stands a hidden SymLink; a probe given to hsFindSym needs
**     none and may live on the caller's stack.
**  3. Within a chain the most recently linked symbol comes first, so a
**     symbol hides older ones that compare equal to it.
**  4. The arena handle whose address hsMakeTab got must stay in place for
**     as long as hsNewSym is called; nothing else uses it.
**  5. Programming errors (null arguments, size <= 0, a table whose chains
**     hold more symbols than nSyms in a sorted listing) abort the process
**     through the C library's assertion routine, in every build.
**  6. No locks: a table is used from one thread at a time.
*/
#ifndef ZOLOCALE_HASH_H
#define ZOLOCALE_HASH_H

#include <stdint.h>
#include "zolocale/export.h"
#include "zolocale/heap.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status of hsPtab when a sorted listing cannot get its scratch array. */
#define HS_ENOMEM 30000001

typedef uint32_t (*HsHashFn)(const void *isym);
typedef int (*HsCmpFn)(const void *a, const void *b);
/* Called once per symbol by a listing; its result is ignored. */
typedef int (*HsVisitFn)(void *isym, uintptr_t user);

/* The two hidden fields in front of every payload. */
typedef struct SymLink {
    struct SymLink *next;   /* next link of the same chain; NULL at its end */
    struct SymLink **pprev; /* the pointer that points at this link: a chain
                               head, or the `next` of the link before */
} SymLink;

/* Table header; it and its chain heads are one zero-filled arena piece. */
typedef struct SymTab {
    HeBlock **hp;           /* arena that hsNewSym carves symbols from */
    int32_t nBuckets;       /* number of chains, at least 1; never changes */
    int32_t nSyms;          /* symbols now linked into the table */
    HsHashFn hash_function; /* hash of a payload */
    HsCmpFn cmp_function;   /* 0 when two payloads are equal */
    SymLink *bucket[1];     /* nBuckets chain heads (allocated to size) */
} SymTab;

/*
** Make an empty table of nBuckets chains (127 when nBuckets <= 0) in the
** arena *hp.  Returns NULL when the arena cannot supply the header.
*/
ZO_API SymTab *hsMakeTab(HeBlock **hp, int32_t nBuckets, HsHashFn hash_function,
                         HsCmpFn cmp_function);

/*
** A new zero-filled payload of size bytes (> 0) from the table's arena,
** not yet linked; NULL when the arena cannot supply it.
*/
ZO_API void *hsNewSym(SymTab *tabp, int32_t size);

/* Link the unlinked payload isym first in its chain; returns isym. */
ZO_API void *hsAddSym(SymTab *tabp, void *isym);

/* Unlink the linked payload isym; its memory stays in the arena. */
ZO_API void hsDelSym(SymTab *tabp, void *isym);

/*
** The newest symbol of the probe's chain that compares equal to the probe
** (the probe is the comparison's first argument), or NULL.
*/
ZO_API void *hsFindSym(SymTab *tabp, void *sym);

/*
** The next symbol after the linked i_last in its chain that compares equal
** to i_last (i_last first), or NULL when the chain ends first.
*/
ZO_API void *hsNextSym(SymTab *tabp, void *i_last);

/* These do nothing: symbols and tables end with their arena. */
ZO_API void hsFreeSym(SymTab *tabp, void *isym);
ZO_API void hsDropTab(SymTab *tabp);

/* Each byte shifted in four bits, no folding: only the last 8 bytes count. */
ZO_API uint32_t hash_pjw(const char *s);
/* The sum of the bytes, taken as 0..255. */
ZO_API uint32_t hash_add(const char *s);

/*
** Call visit(payload, user) once for every linked symbol: in table order
** (chain 0 upwards, each chain from its head) when cmp is NULL, otherwise
** in ascending order by cmp, through a private scratch arena.  Returns 0,
** or HS_ENOMEM (no visit made) when the scratch array cannot be had.
** The table is never changed and its own functions are never called.
*/
ZO_API int32_t hsPtab(SymTab *tabp, HsVisitFn visit, uintptr_t user, HsCmpFn cmp);
/* The same function under a second name. */
ZO_API int32_t dumpHash(SymTab *tabp, HsVisitFn visit, uintptr_t user, HsCmpFn cmp);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_HASH_H */
