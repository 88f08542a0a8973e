// SPDX-License-Identifier: MIT
// The plural-rule compiler: its grammar against the C++ compiler's reading
// of the same expressions, the defined results of division by zero and of
// out-of-range indexes, the refused rules and the limits.
#include <limits.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plural.h"
#include "plural_rules.h"

namespace {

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
        "nplurals= 3; plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2;", // white space as the C library skips it
        "nplurals=\t 3; plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2;",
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
// Rules with the form they must give for one count.
struct FormCase {
    const char *rule;
    unsigned long n, form;
};

void expect_forms(std::initializer_list<FormCase> cases)
{
    for (const FormCase &c : cases) {
        ZoPlural p = compiled(c.rule);
        EXPECT_EQ(zo_plural_eval(&p, c.n), c.form) << c.rule << " n = " << c.n;
    }
}

TEST(PluralGrammar, DivisionByZeroGivesFormZero)
{
    expect_forms({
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
    });
}

TEST(PluralGrammar, IndexOutOfRangeGivesFormZero)
{
    expect_forms({
        {"nplurals=3; plural=n;", 2, 2},           {"nplurals=3; plural=n;", 3, 0},
        {"nplurals=3; plural=n;", ULONG_MAX, 0},   {"nplurals=3; plural=n-1;", 0, 0},
        {"nplurals=3; plural=n-1;", 3, 2},         {"nplurals=1; plural=n;", 0, 0},
        {"nplurals=1; plural=n;", 1, 0},           {"nplurals=1; plural=0;", 7, 0},
        {"nplurals=255; plural=n;", 254, 254},     {"nplurals=255; plural=n;", 255, 0},
        {"nplurals=2; plural=n*4294967296;", 1, 0}, {"nplurals=2; plural=n+4294967297 > n;", 2, 1},
        // constants are decimal, leading zeros too (C would read 010 as 8)
        {"nplurals=255; plural=010 - 8 + n % 0100;", 123, 25},
    });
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
        {"nplurals= \t", ZO_PLURAL_NO_NPLURALS, 11},
        {"nplurals= x; plural=n;", ZO_PLURAL_NO_NPLURALS, 10},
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

} // namespace
