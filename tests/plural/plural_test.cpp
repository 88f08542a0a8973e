// SPDX-License-Identifier: MIT
// The plural-rule compiler: its grammar against the C++ compiler's reading
// of the same expressions, the defined results of division by zero and of
// out-of-range indexes, the refused rules, and, where msgfmt is installed,
// every rule against the C library's ngettext on a .mo file.
#include <libintl.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plural.h"
#include "support.h"
#include "tempdir.h"

#ifdef ZO_TEST_ASAN
// The C library's own reader of plural rules keeps the pieces of a rule it
// refuses: not ours to report.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:__gettextparse\n";
}
#endif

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
const Rule kGrammar[] = {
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
std::vector<unsigned long> counts()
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

ZoPlural compiled(const std::string &text)
{
    ZoPlural p;
    size_t where = 9999;
    EXPECT_EQ(zo_plural_compile(&p, text.data(), text.size(), &where), ZO_PLURAL_OK)
        << text << " at " << where << ": " << zo_plural_message(zo_plural_compile(&p, text.data(), text.size(), &where));
    return p;
}

TEST(PluralGrammar, EveryOperatorPrecedenceAndNestingAsCReadsThem)
{
    const std::vector<unsigned long> ns = counts();
    for (const Rule &r : kGrammar) {
        ZoPlural p = compiled(r.text);
        unsigned long forms = zo_plural_forms(&p);
        for (unsigned long n : ns) {
            unsigned long want = r.value(n);
            if (want >= forms)
                want = 0;
            ASSERT_EQ(zo_plural_eval(&p, n), want) << r.text << " for n = " << n;
        }
    }
}

// The same rules in other spellings: white space anywhere between tokens
// (spaces and tabs), none at all, and the ways the value is written in real
// headers.
TEST(PluralGrammar, SpellingsOfTheSameRule)
{
    const char *const spellings[] = {
        "nplurals=3; plural=(n==1 ? 0 : n>=2 && n<=4 ? 1 : 2);",
        "nplurals=3;plural=(n==1?0:n>=2&&n<=4?1:2)",
        "nplurals=3; plural=\t( n == 1 ?\t0 : n >= 2 &&n<= 4 ? 1 : 2 ) \t;",
        "  nplurals=3; plural= n==1 ? 0 : n>=2 && n<=4 ? 1 : 2",
        "nplurals=3; plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2\n",
        "plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2; nplurals=3;",
        "nplurals=3x; plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2;garbage after the end",
        "xnplurals=3; yplural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2; plural=0;",
        "nplurals=003; plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2;\\n",
    };
    for (const char *s : spellings) {
        ZoPlural p = compiled(s);
        EXPECT_EQ(zo_plural_forms(&p), 3u) << s;
        for (unsigned long n = 0; n < 8; n++)
            EXPECT_EQ(zo_plural_eval(&p, n), (n == 1 ? 0 : n >= 2 && n <= 4 ? 1 : 2)) << s << " n = " << n;
    }
    // A NUL ends the text as the end of the string does.
    const char nul[] = "nplurals=2; plural=n>5\0 && n < 3;";
    ZoPlural p;
    ASSERT_EQ(zo_plural_compile(&p, nul, sizeof nul - 1, nullptr), ZO_PLURAL_OK);
    EXPECT_EQ(zo_plural_eval(&p, 9), 1u);
}

// Division or remainder by zero ends the evaluation with form 0, wherever
// it happens; an operand that && || ?: do not need is never evaluated.
TEST(PluralGrammar, DivisionByZeroGivesFormZero)
{
    struct Case {
        const char *rule;
        unsigned long n, form;
    } cases[] = {
        {"nplurals=3; plural=n/0;", 5, 0},
        {"nplurals=3; plural=n%0;", 5, 0},
        {"nplurals=3; plural=1+n%0;", 0, 0},
        {"nplurals=3; plural=2 + 0 * (1/0);", 3, 0},
        {"nplurals=3; plural=n==5 ? 2 : n/(n-3);", 3, 0},
        {"nplurals=3; plural=n==5 ? 2 : n/(n-3);", 5, 2},
        {"nplurals=3; plural=n==5 ? 2 : n/(n-3);", 6, 2},
        {"nplurals=3; plural=n==5 ? 2 : n/(n-3);", 7, 1},
        {"nplurals=3; plural=n%(n-3);", 3, 0},
        {"nplurals=3; plural=n%(n-3);", 5, 1},
        {"nplurals=3; plural=(n>3 || 1/0) ? 2 : 1;", 4, 2},
        {"nplurals=3; plural=(n>3 || 1/0) ? 2 : 1;", 3, 0},
        {"nplurals=3; plural=(n>3 && 1/0) ? 2 : 1;", 3, 1},
        {"nplurals=3; plural=(n>3 && 1/0) ? 2 : 1;", 4, 0},
        {"nplurals=3; plural=n>3 ? 2 : 1/0;", 4, 2},
        {"nplurals=3; plural=n>3 ? 1/0 : 2;", 2, 2},
        {"nplurals=3; plural=n>3 ? 1/0 : 2;", 4, 0},
        {"nplurals=3; plural=2 - !(n % (n / 10));", 9, 0},
        {"nplurals=3; plural=2 - !(n % (n / 10));", 10, 1},
        {"nplurals=3; plural=2 - !(n % (n / 10));", 25, 2},
        {"nplurals=3; plural=(2 + n) % (2 * n);", 0, 0},
        {"nplurals=3; plural=(2 + n) % (2 * n);", 1, 1},
    };
    for (const Case &c : cases) {
        ZoPlural p = compiled(c.rule);
        EXPECT_EQ(zo_plural_eval(&p, c.n), c.form) << c.rule << " n = " << c.n;
    }
}

TEST(PluralGrammar, IndexOutOfRangeGivesFormZero)
{
    struct Case {
        const char *rule;
        unsigned long n, form;
    } cases[] = {
        {"nplurals=3; plural=n;", 2, 2},           {"nplurals=3; plural=n;", 3, 0},
        {"nplurals=3; plural=n;", ULONG_MAX, 0},   {"nplurals=3; plural=n-1;", 0, 0},
        {"nplurals=3; plural=n-1;", 3, 2},         {"nplurals=1; plural=n;", 0, 0},
        {"nplurals=1; plural=n;", 1, 0},           {"nplurals=1; plural=0;", 7, 0},
        {"nplurals=255; plural=n;", 254, 254},     {"nplurals=255; plural=n;", 255, 0},
        {"nplurals=2; plural=n*4294967296;", 1, 0}, {"nplurals=2; plural=n+4294967297 > n;", 2, 1},
        // constants are decimal, leading zeros too (C would read 010 as 8)
        {"nplurals=255; plural=010 - 8 + n % 0100;", 123, 25},
    };
    for (const Case &c : cases) {
        ZoPlural p = compiled(c.rule);
        EXPECT_EQ(zo_plural_eval(&p, c.n), c.form) << c.rule << " n = " << c.n;
    }
}

// Refused rules: the status, where it went wrong, and the n != 1 rule left
// for the caller to use.
TEST(PluralGrammar, MalformedRulesAreRefusedWithWhere)
{
    struct Case {
        const char *rule;
        ZoPluralStatus status;
        size_t where;
    } cases[] = {
        {"", ZO_PLURAL_NO_NPLURALS, 0},
        {"plural=n%3;", ZO_PLURAL_NO_NPLURALS, 11},
        {"nplural=3; plural=n%3;", ZO_PLURAL_NO_NPLURALS, 22},
        {"nplurals=INTEGER; plural=EXPRESSION;", ZO_PLURAL_NO_NPLURALS, 9},
        {"nplurals = 3; plural=n%3;", ZO_PLURAL_NO_NPLURALS, 25},
        {"nplurals=-1; plural=n;", ZO_PLURAL_NO_NPLURALS, 9},
        {"nplurals=+3; plural=n;", ZO_PLURAL_NO_NPLURALS, 9},
        {"nplurals=", ZO_PLURAL_NO_NPLURALS, 9},
        {"nplurals=0; plural=0;", ZO_PLURAL_BAD_NPLURALS, 9},
        {"nplurals=256; plural=0;", ZO_PLURAL_BAD_NPLURALS, 9},
        {"nplurals=18446744073709551619; plural=n;", ZO_PLURAL_BAD_NPLURALS, 9},
        {"nplurals=2;", ZO_PLURAL_NO_PLURAL, 11},
        {"nplurals=2; plural =n;", ZO_PLURAL_NO_PLURAL, 22},
        {"nplurals=2; plural=;", ZO_PLURAL_SYNTAX, 19},
        {"nplurals=2; plural=", ZO_PLURAL_SYNTAX, 19},
        {"nplurals=2; plural=  \t", ZO_PLURAL_SYNTAX, 22},
        {"nplurals=3; plural=(n%3;", ZO_PLURAL_SYNTAX, 23},
        {"nplurals=3; plural=n%3);", ZO_PLURAL_TRAILING, 22},
        {"nplurals=3; plural=n%3 garbage;", ZO_PLURAL_TRAILING, 23},
        {"nplurals=3; plural=n%3,", ZO_PLURAL_TRAILING, 22},
        {"nplurals=3; plural=n%%3;", ZO_PLURAL_SYNTAX, 21},
        {"nplurals=3; plural=-n;", ZO_PLURAL_SYNTAX, 19},
        {"nplurals=3; plural=+n;", ZO_PLURAL_SYNTAX, 19},
        {"nplurals=3; plural=x;", ZO_PLURAL_SYNTAX, 19},
        {"nplurals=3; plural=N;", ZO_PLURAL_SYNTAX, 19},
        {"nplurals=3; plural=0x1;", ZO_PLURAL_TRAILING, 20},
        {"nplurals=3; plural=n1;", ZO_PLURAL_TRAILING, 20},
        {"nplurals=3; plural=nn;", ZO_PLURAL_TRAILING, 20},
        {"nplurals=3; plural=n = 1;", ZO_PLURAL_TRAILING, 21},
        {"nplurals=3; plural=n & 1;", ZO_PLURAL_TRAILING, 21},
        {"nplurals=3; plural=n | 1;", ZO_PLURAL_TRAILING, 21},
        {"nplurals=3; plural=n ! = 1;", ZO_PLURAL_TRAILING, 21},
        {"nplurals=3; plural=n < = 1;", ZO_PLURAL_SYNTAX, 23},
        {"nplurals=3; plural=n ? 1;", ZO_PLURAL_SYNTAX, 24},
        {"nplurals=3; plural=n ? 1 : ;", ZO_PLURAL_SYNTAX, 27},
        {"nplurals=3; plural=n : 1;", ZO_PLURAL_TRAILING, 21},
        {"nplurals=3; plural=();", ZO_PLURAL_SYNTAX, 20},
        {"nplurals=3; plural=n\r;", ZO_PLURAL_TRAILING, 20},
        {"nplurals=3; plural=n\v;", ZO_PLURAL_TRAILING, 20},
        {"nplurals=3; plural=n *\n 2;", ZO_PLURAL_SYNTAX, 22},
        {"nplurals=3; plural=n == 1 ?", ZO_PLURAL_SYNTAX, 27},
    };
    for (const Case &c : cases) {
        ZoPlural p;
        memset(&p, 0x5a, sizeof p);
        size_t where = 9999;
        EXPECT_EQ(zo_plural_compile(&p, c.rule, strlen(c.rule), &where), c.status) << c.rule;
        EXPECT_EQ(where, c.where) << c.rule;
        EXPECT_EQ(zo_plural_forms(&p), 2u) << c.rule;
        for (unsigned long n : {0ul, 1ul, 2ul, 5ul, ULONG_MAX})
            EXPECT_EQ(zo_plural_eval(&p, n), n != 1 ? 1u : 0u) << c.rule;
        EXPECT_STRNE(zo_plural_message(c.status), zo_plural_message(ZO_PLURAL_OK));
    }
}

// Deep nesting is refused early, without recursing as deep as the text;
// nesting within the limit compiles and runs.
TEST(PluralLimits, NestingDepth)
{
    struct Deep {
        std::string open, close;
    } shapes[] = {{"(", ")"}, {"!", ""}, {"n ? 1 : (", ")"}, {"1 + (", ")"}, {"(n+", ")"}};
    for (const Deep &d : shapes) {
        for (size_t depth : {size_t(20), size_t(100000)}) {
            std::string rule = "nplurals=3; plural=";
            for (size_t i = 0; i < depth; i++)
                rule += d.open;
            rule += "n";
            for (size_t i = 0; i < depth; i++)
                rule += d.close;
            rule += ";";
            ZoPlural p;
            ZoPluralStatus got = zo_plural_compile(&p, rule.data(), rule.size(), nullptr);
            EXPECT_EQ(got, depth == 20 ? ZO_PLURAL_OK : ZO_PLURAL_TOO_DEEP) << d.open << " x" << depth;
        }
    }
    // The limit itself: the whole expression is one level, each parenthesis one more.
    for (unsigned parens : {ZO_PLURAL_MAX_DEPTH - 1, ZO_PLURAL_MAX_DEPTH}) {
        std::string rule = "nplurals=3; plural=" + std::string(parens, '(') + "n" +
                           std::string(parens, ')') + ";";
        ZoPlural p;
        EXPECT_EQ(zo_plural_compile(&p, rule.data(), rule.size(), nullptr),
                  parens < ZO_PLURAL_MAX_DEPTH ? ZO_PLURAL_OK : ZO_PLURAL_TOO_DEEP);
    }
    // Right operands that are expressions nest the stack without parentheses.
    std::string deep = "nplurals=2; plural=";
    for (int i = 0; i < 200; i++)
        deep += "n + 2 * (";
    deep += "n";
    deep += std::string(200, ')');
    ZoPlural p;
    EXPECT_EQ(zo_plural_compile(&p, deep.data(), deep.size(), nullptr), ZO_PLURAL_TOO_DEEP);
}

TEST(PluralLimits, ProgramSize)
{
    // n and each "+ 0" take one word: the program's capacity is reached exactly.
    auto sum = [](unsigned words) {
        std::string rule = "nplurals=255; plural=n";
        for (unsigned i = 1; i < words; i++)
            rule += " + 0";
        return rule + ";";
    };
    ZoPlural p;
    std::string fits = sum(ZO_PLURAL_MAX_CODE);
    ASSERT_EQ(zo_plural_compile(&p, fits.data(), fits.size(), nullptr), ZO_PLURAL_OK);
    EXPECT_EQ(p.length, ZO_PLURAL_MAX_CODE);
    EXPECT_EQ(zo_plural_eval(&p, 7), 7u);
    std::string too_long = sum(ZO_PLURAL_MAX_CODE + 1);
    EXPECT_EQ(zo_plural_compile(&p, too_long.data(), too_long.size(), nullptr), ZO_PLURAL_TOO_LONG);

    // Wide constants: the same one is pooled once, distinct ones fill the pool.
    std::string same = "nplurals=2; plural=0", distinct = same;
    for (unsigned i = 0; i <= ZO_PLURAL_MAX_POOL; i++) {
        same += " || n == 20000000";
        distinct += " || n == " + std::to_string(20000000 + i);
    }
    ASSERT_EQ(zo_plural_compile(&p, same.data(), same.size(), nullptr), ZO_PLURAL_OK);
    EXPECT_EQ(zo_plural_eval(&p, 20000000), 1u);
    EXPECT_EQ(zo_plural_compile(&p, distinct.data(), distinct.size(), nullptr), ZO_PLURAL_TOO_LONG);
}

// The n != 1 rule: all zero bytes, as static storage starts, and what a
// refused rule leaves.
TEST(PluralDefault, ZeroBytesAreTheNotOneRule)
{
    static const ZoPlural zero = {};
    EXPECT_EQ(zo_plural_forms(&zero), 2u);
    EXPECT_EQ(zo_plural_eval(&zero, 0), 1u);
    EXPECT_EQ(zo_plural_eval(&zero, 1), 0u);
    EXPECT_EQ(zo_plural_eval(&zero, 2), 1u);
    EXPECT_EQ(zo_plural_eval(&zero, ULONG_MAX), 1u);
}

// One program evaluated from several threads at once: each gets its own
// answers (nothing but locals is written).
TEST(PluralThreads, OneProgramManyThreads)
{
    ZoPlural p = compiled("nplurals=4; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                          "(n%100<12 || n%100>14) ? 1 : n%10==0 || (n%10>=5 && n%10<=9) || "
                          "(n%100>=11 && n%100<=14) ? 2 : 3);");
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&, t] {
            for (unsigned long n = t; n < 200000; n += 8) {
                unsigned long want = n % 10 == 1 && n % 100 != 11                             ? 0
                                     : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14) ? 1
                                                                                                    : 2;
                wrong[t] += zo_plural_eval(&p, n) != want;
            }
        });
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < 8; t++)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// The Plural-Forms values of the .mo files on a Debian system, as they are
// written there (spacing, missing semicolons, odd and broken ones included).
const char *const kRealRules[] = {
    R"(nplurals=2; plural=(n != 1);)",
    R"(nplurals=2; plural=n != 1;)",
    R"(nplurals=1; plural=0;)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);)",
    R"(nplurals=2; plural=n > 1;)",
    R"(nplurals=2; plural=(n > 1);)",
    R"(nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=2; plural=(n!=1);)",
    R"(nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;)",
    R"(nplurals=1; plural=0)",
    R"(nplurals=2; plural=(n != 1))",
    R"(nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);)",
    R"(nplurals=2; plural=n != 1)",
    R"(nplurals=INTEGER; plural=EXPRESSION;")",
    R"(nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=2; plural=n!=1;)",
    R"(nplurals=4; plural=(n%100==1 ? 1 : n%100==2 ? 2 : n%100==3 || n%100==4 ? 3 : 0);)",
    R"(nplurals=4; plural=((n%10==1 && n%100!=11) ? 0 : ((n%10 >= 2 && n%10 <=4 && (n%100 < 12 || n%100 > 14)) ? 1 : ((n%10 == 0 || (n%10 >= 5 && n%10 <=9)) || (n%100 >= 11 && n%100 <= 14)) ? 2 : 3));)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);)",
    R"(nplurals=3; plural=n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2;)",
    R"(nplurals=3; plural=(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2);)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2);)",
    R"(nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;)",
    R"(nplurals=2; plural=n>1;)",
    R"(nplurals=2; plural=(n > 1))",
    R"(nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4;)",
    R"(nplurals=6; plural=(n==0) ? 0 : (n==1) ? 1 : (n==2) ? 2 : (n==3) ? 3 :(n==6) ? 4 : 5;)",
    R"(nplurals=4; plural=(n == 1) ? 0 : ((n == 2) ? 1 : ((n > 10 && n % 10 == 0) ? 2 : 3));)",
    R"(nplurals=4; plural=n==1 ? 3 : n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=2; plural=n > 1)",
    R"(nplurals=2; plural=(n >= 2);)",
    R"(nplurals=2; plural=n % 10 != 1 || n % 100 == 11;)",
    R"(nplurals=2;plural=(n!=1))",
    R"(nplurals=3; plural=(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2);;)",
    R"(nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
    R"(nplurals=3; plural=(n % 10 == 1 && (n % 100 < 11 || n % 100 > 19)) ? 0 : ((n % 10 >= 2 && n % 10 <= 9 && (n % 100 < 11 || n % 100 > 19)) ? 1 : 2);)",
    R"(nplurals=2;plural=(n!=1);)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2))",
    R"(nplurals=4; plural=n==1? 3 : n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=3;    plural=n%10==1 && n%100!=11 ? 0 :    n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=2; plural=(n>1);)",
    R"(nplurals=4; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : n%10==0 || (n%10>=5 && n%10<=9) || (n%100>=11 && n%100<=14)? 2 : 3);)",
    R"(nplurals=3; plural=(n==1) ? 1 : (n>=2 && n<=4) ? 2 : 0;)",
    R"(nplurals=2; plural= (n != 1))",
    R"(nplurals=2; plural=(n==2) ? 1 : 0;)",
    R"(nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 && n%100<=99 ? 4 : 5;)",
    R"(nplurals=5; plural=n==1 ? 0 : (n%10==1 || n%10==2) ? 1 : (n%10>=3 && n%10<= 6) ? 2 : ((n%10>=7 && n%10<=9) || n==10) ? 3 : 4;)",
    R"(nplurals=2; plural=n >= 2 && (n < 11 || n > 99);)",
    R"(nplurals=3; plural= (n==1) ? 1 : (n>=2 && n<=4) ? 2 : 0;)",
    R"(nplurals=3; plural=((n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2);)",
    R"(nplurals=2; plural=n != 1 && n != 2 && n != 3 && (n % 10 == 4 || n % 10 == 6 || n % 10 == 9);)",
    R"(nplurals=2; plural=(n!=1))",
    R"(nplurals=2; plural=(n!=1);\n)",
    R"(nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=2; plural= n != 1)",
    R"(nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);)",
    R"(nplurals=3; plural= n==1 || n%10==1 ? 0 : 1)",
    R"(nplurals=4; plural=(n==1 || n==11) ? 0 : (n==2 || n==12) ? 1 : (n > 2 && n < 20) ? 2 : 3;)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2))",
    R"(nplurals=4; plural=n==1 ? 0 : n==0 || ( n%100>1 && n%100<11) ? 1 : (n%100>10 && n%100<20 ) ? 2 : 3;)",
    R"(nplurals=4; plural=((n==1) ? 0 : (n==2) ? 1 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 2 : 3);)",
    R"(nplurals=3; plural=(n==1 ? 0 : n==0 || (n!=1 && n%100>=1 && n%100<=19) ? 1 : 2);)",
    R"(nplurals=2; plural=n !=1;)",
    R"(nplurals=5; plural=(n==1 ? 0 : n==2 ? 1 : n<7 ? 2 : n<11 ? 3 : 4);)",
    R"(nplurals=3; plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2;)",
    R"(nplurals=3; plural=(n == 0 || n == 1) ? 0 : n != 0 && n % 1000000 == 0 ? 1 : 2;)",
    R"(nplurals=4; plural=n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3;)",
    R"(nplurals=4; plural=(n==1) ? 0 : (n==2) ? 1 : (n != 8 && n != 11) ? 2 : 3;)",
    R"(nplurals=3;     plural=n%10==1 && n%100!=11 ? 0 :            n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=4; plural=(n==1 ? 0 : (n%10>=2 && n%10<=4) && (n%100<12 || n%100>14) ? 1 : n!=1 && (n%10>=0 && n%10<=1) || (n%10>=5 && n%10<=9) || (n%100>=12 && n%100<=14) ? 2 : 3);)",
    R"(nplurals=4; plural=(n==1) ? 0 : (n==2) ? 1 : (n == 3) ? 2 : 3;)",
    R"(nplurals=2; plural= ( n!=1) ;)",
    R"(nplurals=2;plural=(n!=0))",
    R"(nplurals=3;plural=(n==1?0:(n==0||((n%100)>0&&(n%100)<20))?1:2))",
    R"(nplurals=3; plural=(n==1?0:(((n%100>19)||((n%100==0)&&(n!=0)))?2:1));)",
    R"(nplurals=3; plural=(n==1 ? 0 : (n==0 || ((n%100) > 0 && (n%100) < 20)) ? 1 : 2);)",
    R"(nplurals=3; plural=(n == 1) ? 0 : ((n == 0 || n % 100 >= 2 && n % 100 <= 19) ? 1 : 2);)",
    R"(nplurals=2; plural=(n==1) ? 0 : 1;)",
    R"(nplurals=2; plural=0;)",
    R"(nplurals=3; plural=n == 1 ? 0 : n != 0 && n % 1000000 == 0 ? 1 : 2;)",
    R"(nplurals=4; plural=(n == 1 && n % 1 == 0) ? 0 : (n >= 2 && n <= 4 && n % 1 == 0) ? 1: (n % 1 != 0 ) ? 2 : 3;)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11) ? 0 : ((n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20)) ? 1 : 2);)",
    R"(nplurals=2; plural= n != 1;)",
    R"(nplurals=4; plural=(n % 1 == 0 && n % 10 == 1 && n % 100 != 11 ? 0 : n % 1 == 0 && n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14) ? 1 : n % 1 == 0 && (n % 10 ==0 || (n % 10 >=5 && n % 10 <=9) || (n % 100 >=11 && n % 100 <=14 )) ? 2: 3);)",
    R"(nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2;)",
    R"(nplurals=3; plural= (n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;)",
    R"(nplurals=4; plural=(n % 1 == 0 && n == 1 ? 0 : n % 1 == 0 && n >= 2 && n <= 4 ? 1 : n % 1 != 0 ? 2: 3);)",
    R"(nplurals=4; plural=(n==1 ? 0 : n==2 ? 1 : n>10 && n%10==0 ? 2 : 3);)",
    R"(nplurals=4; plural=(n == 1 && n % 1 == 0) ? 0 : (n == 2 && n % 1 == 0) ? 1: (n % 10 == 0 && n % 1 == 0 && n > 10) ? 2 : 3;)",
    R"(nplurals=4; plural=(n % 10 == 1) ? 0 : ((n % 10 == 2) ? 1 : ((n % 100 == 0 || n % 100 == 20 || n % 100 == 40 || n % 100 == 60 || n % 100 == 80) ? 2 : 3));)",
    R"(nplurals=4; plural=(n % 10 == 1 && (n % 100 > 19 || n % 100 < 11) ? 0 : (n % 10 >= 2 && n % 10 <=9) && (n % 100 > 19 || n % 100 < 11) ? 1 : n % 1 != 0 ? 2: 3);)",
    R"(nplurals=4; plural=n==1 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : n%10==0 || (n%100>10 && n%100<20) ? 2 : 3;)",
    R"(nplurals=3; plural=n == 1 ? 0 : n == 2 ? 1 : 2)",
    R"(nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
    R"(nplurals=2; plural=n>1)",
    R"(nplurals=4; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);)",
    R"(nplurals=4; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : n%10==0 || n%10>=5 && n%10<=9 || n%100>=11 && n%100<=14 ? 2 : 3);)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : 2);)",
    R"()",
    R"(nplurals=2; plural=( n != 1 );)",
    R"(nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : n<7 ? 2 : n<11 ? 3 : 4;)",
    R"(nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 : (n>6 && n <11) ? 3 : 4;)",
    R"(nplural=1; plural=0;)",
    R"(nulurals=1; plural=0;)",
    R"(nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2)",
    R"(nplurals=4; plural= (n==1) ? 0 : (n==2) ? 1 : (n == 3) ? 2 : 3)",
    R"(nplurals=2; plural=1;)",
    R"(nplurals=2; plural=n<=1 ?0 : 1;)",
    R"(nplurals=2; plural=(n>=2);)",
    R"(nplurals=3; plural=(n==1) ? 1 : (n>=2 && n<=4) ? 2 : 0)",
    R"(nplurals=4; plural=n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3)",
    R"(nplurals=2; plural=(n!= 1))",
    R"(nplurals=2; plural=n == 1 ? 0 : 1;)",
    R"(nplurals=4; plural=n==1? 3 : n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
    R"(nplurals=2; plural=(n!=1);\n;)",
    R"(nplurals=4; plural=(n==1 ? 0 : n==2 ? 1 : n>10 && n%10==0 ? 2 : 3))",
    R"(nplurals=2; plural=(n % 10 == 1 && n % 100 != 11) ? 0 : 1)",
    R"(nplurals=2; plural=(n!= 1);)",
    R"(nplurals=3; plural= n%10==1 && n%100!=11 ? 0 : 1)",
    R"(nplurals=2; plural=(n % 10 == 1 && n % 100 != 11) ? 0 : 1;)",
    R"(nplurals=2; plural=(n == 1))",
    R"(2)",
    R"(nplurals=4; plural=n==1 ? 0 : n==2 ? 1 : n>=3 && n<=10 ? 2 : 3)",
    R"(nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100 >= 3 && n%100<=10 ? 3 : n%100 >= 11 && n%100<=99 ? 4 : 5;)",
    R"(nplurals=3; plural=n%3;)",
};

// The C library's ngettext on a .mo file that msgfmt makes for each rule,
// with forms "F0", "F1", ... (as many as the rule declares, three for a
// rule it cannot read).
class GlibcPeer {
public:
    GlibcPeer()
    {
        if (system("msgfmt --version >/dev/null 2>&1") != 0) {
            why_ = "msgfmt is not installed";
            return;
        }
        if (setlocale(LC_ALL, "C.UTF-8") == nullptr) {
            why_ = "no C.UTF-8 locale";
            return;
        }
        setenv("LANGUAGE", "xx", 1);
        dir_.mkdir("xx");
        dir_.mkdir("xx/LC_MESSAGES");
        if (!add("nplurals=3; plural=n%3;") || form(0, 2) != 2)
            why_ = "the C library's ngettext does not read the test catalogue here";
    }
    ~GlibcPeer()
    {
        unsetenv("LANGUAGE");
        setlocale(LC_ALL, "C");
    }
    const std::string &unusable() const { return why_; }

    // Make the catalogue of the rule text; false when msgfmt refuses it.
    bool add(const std::string &rule)
    {
        ZoPlural p;
        unsigned forms = zo_plural_compile(&p, rule.data(), rule.size(), nullptr) == ZO_PLURAL_OK
                             ? p.nplurals
                             : 3;
        std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                         "\"Plural-Forms: " + quoted(rule) + "\\n\"\n\n"
                         "msgid \"one\"\nmsgid_plural \"many\"\n";
        for (unsigned i = 0; i < forms; i++)
            po += "msgstr[" + std::to_string(i) + "] \"F" + std::to_string(i) + "\"\n";
        std::string domain = "r" + std::to_string(domains_.size());
        std::string src = dir_.write(domain + ".po", po);
        std::string cmd = "msgfmt -o " + dir_.path() + "/xx/LC_MESSAGES/" + domain + ".mo " + src +
                          " 2>/dev/null";
        if (system(cmd.c_str()) != 0)
            return false;
        domains_.push_back(domain);
        bindtextdomain(domain.c_str(), dir_.path().c_str());
        return true;
    }

    // The form ngettext picks for n in the newest catalogue made (by number
    // of add), or -1 when its text is no form.
    long form(size_t which, unsigned long n) const
    {
        const char *s = dngettext(domains_[which].c_str(), "one", "many", n);
        return s[0] == 'F' ? strtol(s + 1, nullptr, 10) : -1;
    }
    size_t newest() const { return domains_.size() - 1; }

private:
    static std::string quoted(const std::string &s)
    {
        std::string q;
        for (char c : s) {
            if (c == '"' || c == '\\')
                q += '\\';
            q += c;
        }
        return q;
    }
    TempDir dir_;
    std::string why_;
    std::vector<std::string> domains_;
};

void compare_with_glibc(GlibcPeer &peer, const std::string &rule, const std::vector<unsigned long> &ns)
{
    ZoPlural p;
    zo_plural_compile(&p, rule.data(), rule.size(), nullptr);
    ASSERT_TRUE(peer.add(rule)) << "msgfmt refused " << rule;
    for (unsigned long n : ns)
        ASSERT_EQ(long(zo_plural_eval(&p, n)), peer.form(peer.newest(), n)) << rule << " n = " << n;
}

TEST(PluralGlibc, RealRulesPickWhatNgettextPicks)
{
    GlibcPeer peer;
    if (!peer.unusable().empty())
        GTEST_SKIP() << peer.unusable();
    const std::vector<unsigned long> ns = counts();
    for (const char *r : kRealRules)
        compare_with_glibc(peer, r, ns);
}

TEST(PluralGlibc, GrammarAndRangeRulesPickWhatNgettextPicks)
{
    GlibcPeer peer;
    if (!peer.unusable().empty())
        GTEST_SKIP() << peer.unusable();
    const std::vector<unsigned long> ns = counts();
    for (const Rule &r : kGrammar)
        if (strchr(r.text, '/') == nullptr && std::string(r.text).find("% (") == std::string::npos)
            compare_with_glibc(peer, r.text, ns);
    // Division by constants, which never divides by zero.
    for (const char *r : {"nplurals=255; plural=n / 3;", "nplurals=255; plural=n - 100 / 7 % 3;",
                          "nplurals=255; plural=1000 / 5 / 3;", "nplurals=255; plural=n * 3 % 100 / 2;"})
        compare_with_glibc(peer, r, ns);
    for (const char *r : {"nplurals=3; plural=n;", "nplurals=3; plural=n-1;", "nplurals=1; plural=n;",
                          "nplurals=2; plural=n*4294967296;", "nplurals=3; plural=18446744073709551618;",
                          "nplurals=3; plural=4294967298;", "nplurals=2; plural=n==4294967297;"})
        compare_with_glibc(peer, r, ns);
}

TEST(PluralGlibc, RefusedRulesFallBackAsNgettextDoes)
{
    GlibcPeer peer;
    if (!peer.unusable().empty())
        GTEST_SKIP() << peer.unusable();
    const std::vector<unsigned long> ns = {0, 1, 2, 3, 5, 11, 100, ULONG_MAX};
    for (const char *r : {"plural=n%3;", "nplural=3; plural=n%3;", "nplurals = 3; plural=n%3;",
                          "nplurals=x; plural=n%3;", "nplurals=3; plural=n%3 garbage;",
                          "nplurals=3; plural=(n%3;", "nplurals=3; plural=n%3);", "nplurals=3; plural=;",
                          "nplurals=3; plural=-n;", "nplurals=3; plural=n = 1;", "nplurals=3; plural =n;",
                          "nplurals=3; plural=0x1;", "nplurals=3; plural=n\r;", "nplurals=3; plural=n\f;"})
        compare_with_glibc(peer, r, ns);
    // The deepest nesting we take.  (Not compared: nplurals=0, which the
    // C library takes and then shows form 0 for every n, where we refuse
    // it and use n != 1.)
    std::string deep = "nplurals=3; plural=";
    deep += std::string(ZO_PLURAL_MAX_DEPTH - 1, '(') + "n%3" + std::string(ZO_PLURAL_MAX_DEPTH - 1, ')') + ";";
    compare_with_glibc(peer, deep, ns);
}

} // namespace
