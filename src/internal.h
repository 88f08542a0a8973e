/* SPDX-License-Identifier: MIT */
/*
** Names shared between the library's units.  Everything here is hidden:
** the shared library exports only what the public headers declare.
*/
#ifndef ZOLOCALE_INTERNAL_H
#define ZOLOCALE_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "zolocale/heap.h"

/*
** The C library's assertion routine.  <assert.h> declares it only without
** NDEBUG, and our assertions stay on in every build, so declare it here.
*/
extern "C" [[noreturn]] void __assert_fail(const char *assertion, const char *file,
                                           unsigned int line, const char *function) noexcept;

/*
** Check expr; on failure report its text, the unit, the line and the plain
** function name (__func__, not a C++ signature) and abort.
*/
#define ZO_CHECK_IN(unit, func, expr)                                          \
    (__builtin_expect(!!(expr), 1) ? (void)0                                   \
                                   : __assert_fail(#expr, unit, __LINE__, func))

/* The same with a reported text of its own, for a test that is stricter. */
#define ZO_CHECK_TEXT(unit, func, cond, text)                                  \
    (__builtin_expect(!!(cond), 1) ? (void)0                                   \
                                   : __assert_fail(text, unit, __LINE__, func))

/*
** Check that a pointer is not null, reporting the customary C text
** "x != ((void *)0)".  The C++ spelling of the test (nullptr) also works
** for function pointers, which cannot be compared with a void pointer.
*/
#define ZO_NONNULL_IN(unit, func, x)                                           \
    ZO_CHECK_TEXT(unit, func, (x) != nullptr, #x " != ((void *)0)")

#define HE_ASSERT(expr) ZO_CHECK_IN("heap", __func__, expr)
#define HS_ASSERT(expr) ZO_CHECK_IN("hash", __func__, expr)
#define HE_NONNULL(x) ZO_NONNULL_IN("heap", __func__, x)
#define HS_NONNULL(x) ZO_NONNULL_IN("hash", __func__, x)

/* Bytes of every block taken by its header. */
#define HE_HEADER ((uint32_t)sizeof(HeBlock))
/* The largest piece any block can hold. */
#define HE_MAX_PIECE (HE_BLOCK_MAX - HE_HEADER)

#endif /* ZOLOCALE_INTERNAL_H */
