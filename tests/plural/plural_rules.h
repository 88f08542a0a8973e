/* SPDX-License-Identifier: MIT */
// The grammar table of the plural-rule tests: rules whose value C++ computes
// from the same text, the counts to try, and a compile that must succeed.
#ifndef ZOLOCALE_TESTS_PLURAL_RULES_H
#define ZOLOCALE_TESTS_PLURAL_RULES_H

#include <limits.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plural.h"

namespace {

typedef unsigned long (*Oracle)(unsigned long n);

struct Rule {
    const char *text;
    Oracle value; // the expression as C++ computes it, before the range rule
};

// Both readings come from the same text: the rule for the compiler, the
// function for the C++ compiler, which reads C's precedence and
// associativity the way gettext's rules are meant.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#pragma GCC diagnostic ignored "-Wbool-operation"
#pragma GCC diagnostic ignored "-Wint-in-bool-context"
#define RULE(forms, expr) {"nplurals=" #forms "; plural=" #expr ";", [](unsigned long n) -> unsigned long { (void)n; return (expr); }}
inline const Rule kGrammar[] = {
    // each operator on its own
    RULE(255, n * 3),
    RULE(255, n / 3),
    RULE(255, n % 7),
    RULE(255, n + 5),
    RULE(255, n - 5), // wraps below 5: out of range, form 0
    RULE(2, n < 10),
    RULE(2, n <= 10),
    RULE(2, n > 10),
    RULE(2, n >= 10),
    RULE(2, n == 10),
    RULE(2, n != 10),
    RULE(2, !n),
    RULE(2, !!n),
    RULE(2, n > 3 && n < 9),
    RULE(2, n < 3 || n > 9),
    RULE(3, n == 1 ? 0 : 2),
    RULE(3, 2),
    RULE(3, (n)),
    // precedence, every pair of neighbouring levels
    RULE(255, n + n * 2),
    RULE(255, n * 2 + n),
    RULE(255, n - 100 / 7 % 3),
    RULE(255, n + 20 - n % 3 * 2),
    RULE(2, n + 1 < 5),
    RULE(2, 5 < n + 1),
    RULE(2, n < 5 == 1),
    RULE(2, 1 == n < 5),
    RULE(2, n != 3 == 0),
    RULE(2, n == 3 && n != 4),
    RULE(2, n == 3 || n == 4 && n == 5),
    RULE(2, n == 3 && n == 4 || n == 5),
    RULE(3, n == 2 || n == 7 ? 2 : 1),
    RULE(3, !n + 2),
    RULE(3, !n * 2),
    RULE(2, !n == 0),
    RULE(255, n * 3 % 100 / 2),
    // associativity: left for the binary operators, right for ?:
    RULE(255, 200 - n - 3),
    RULE(255, 100 - (n - 3)),
    RULE(255, 1000 / 5 / 3),
    RULE(255, 1000 / (n % 1000 + 1) / 3 % 7 + 1 - (n == 0)),
    RULE(255, 77 % 10 % 4 + n % 9 % 5),
    RULE(2, 3 < 2 < 1),
    RULE(2, 1 == 2 == 0),
    RULE(4, n == 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : 3),
    RULE(4, n ? n > 5 ? 3 : 2 : 1),
    RULE(4, n > 2 ? n > 5 ? n > 9 ? 3 : 2 : 1 : 0),
    RULE(4, (n > 2 ? 1 : 0) ? 3 : 2),
    RULE(6, n % 3 ? n % 2 ? 1 : 2 : n % 5 ? 3 : n % 7 ? 4 : 5),
    // the stack: right operands that are expressions
    RULE(255, n * (n + 1) % 97),
    RULE(255, (n + 1) * (n + 2) % (n % 5 + 3)),
    RULE(255, n - (n - (n - (n - 4)))),
    RULE(255, 1 + (2 + (3 + (4 + (5 + (6 + (7 + (8 + n)))))))),
    RULE(2, n < (n * 2 > 10 ? 4 : 8)),
    RULE(2, (n || 0) + (n && 1)),
    RULE(255, !(n % 4) + (n % 3 == 0) * 2 + !!(n > 7) * 4),
    // n % k, whose last two results the evaluator keeps: only n itself
    // is divided so, and a change of k does not reuse an older result
    RULE(255, (n > 5 ? 7 : n) % 4 + (n % 10 % 3) * 10),
    RULE(255, n % 10 + n % 7 * 10 + n % 10 * 3 + n % 3 * 50 + n % 7 + n % 10 * 2 + n % 3),
    RULE(255, n % 100 % 10 + (n + 0) % 100 + 100 % (n % 9 + 1)),
    // comparisons of n and of n % k with a constant, alone, as values and
    // joined to the jump after them; jumps landing right behind a
    // comparison or behind an && || chain, where no jump may be joined
    RULE(3, n % 10 == 1 && n % 100 != 11 ? 0 : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1 : 2),
    RULE(3, (n % 10 == 1 ? n == 5 : n % 10 == 2) ? 2 : 1),
    RULE(3, (n > 3 ? 1 : n % 7 < 3) && n % 100 != 11 ? 2 : 1),
    RULE(3, (n == 4 ? 0 : n > 2 && n % 10 <= 4) || n % 9 >= 7 ? 2 : 1),
    RULE(3, (n ? n < 8 || n > 20 : n % 3 > 1) ? 1 : 2),
    RULE(3, (n > 5 && n < 9) + (n < 2 || n == 7)),
    RULE(2, n % 4095 == 4094 || n % 4096 > 4094 || n % 100 >= 4096 || n % 16777215 == 3),
    // constants: wide ones go to the pool
    RULE(2, n == 4294967295),
    RULE(2, n > 16777215),
    RULE(2, n >= 16777216),
    RULE(2, n != 1000000000),
    RULE(255, n % 1000000 + n % 16777216 % 100 + n % 16777217 % 100),
};
#undef RULE
#pragma GCC diagnostic pop

// Counts: every value from 0 to 1000, then the edges of unsigned long.
inline std::vector<unsigned long> counts()
{
    std::vector<unsigned long> v;
    for (unsigned long n = 0; n <= 1000; n++)
        v.push_back(n);
    const unsigned long long big[] = {9999, 10000, 10001, 16777215, 16777216, 16777217, 999999,
                                      1000000, 1000001, 2147483647, 2147483648u, 4294967294u,
                                      4294967295u, 4294967296ull, 4294967297ull,
                                      1000000000001ull, 1000000000000000011ull};
    for (unsigned long long b : big)
        if (b <= ULONG_MAX)
            v.push_back(static_cast<unsigned long>(b));
    for (unsigned long d = 0; d < 4; d++)
        v.push_back(ULONG_MAX - d);
    v.push_back(ULONG_MAX / 2);
    return v;
}

inline ZoPlural compiled(const std::string &text)
{
    ZoPlural p;
    size_t where = 9999;
    EXPECT_EQ(zo_plural_compile(&p, text.data(), text.size(), &where), ZO_PLURAL_OK)
        << text << " at " << where << ": " << zo_plural_message(zo_plural_compile(&p, text.data(), text.size(), &where));
    return p;
}


} // namespace

#endif
