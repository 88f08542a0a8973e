/* SPDX-License-Identifier: MIT */
/*
** Assertions and checks of the library's units.
**
** Rules of the unit:
**  1. A check stays on in every build (NDEBUG changes nothing) and reports
**     through the C library's assertion routine: the expression's text,
**     the unit ("heap", "hash"), the line and the plain function name.
**  2. The reported text is the expression as written, unless a check
**     names a text of its own (ZO_CHECK_TEXT); the texts are part of the
**     library's behaviour, so a change of spelling is a change of it.
**  3. Hidden: nothing here is part of the library's interface.  The
**     header is C++ and includes nothing of any unit.
*/
#ifndef ZOLOCALE_CHECK_H
#define ZOLOCALE_CHECK_H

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

#endif /* ZOLOCALE_CHECK_H */
