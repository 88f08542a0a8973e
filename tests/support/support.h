/* SPDX-License-Identifier: MIT */
// Helpers shared by the unit tests.
#ifndef ZOLOCALE_TESTS_SUPPORT_H
#define ZOLOCALE_TESTS_SUPPORT_H

#include <string>

// ZO_TEST_ASAN: built with AddressSanitizer (gcc or clang).  POISON and
// UNPOISON mark guard bytes that no code may touch (no-ops without it).
#if defined(__SANITIZE_ADDRESS__)
#define ZO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZO_TEST_ASAN 1
#endif
#endif
#ifdef ZO_TEST_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// A regular expression matching the C library's assertion report for the
// failed expression `expr` in source unit `unit`, function `func`:
//   "prog: heap:123: he_alloc: Assertion `nb >= 0' failed."
inline std::string assert_re(const char *unit, const char *func, const char *expr)
{
    std::string re = std::string(unit) + ":[0-9]+: " + func + ": Assertion `";
    for (const char *p = expr; *p; p++) {
        if (std::string("\\^$.|?*+()[]{}").find(*p) != std::string::npos)
            re += '\\';
        re += *p;
    }
    return re + "' failed";
}

#endif
