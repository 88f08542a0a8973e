// Helpers shared by the unit tests.
#ifndef ZOLOCALE_TESTS_SUPPORT_H
#define ZOLOCALE_TESTS_SUPPORT_H

#include <string>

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
