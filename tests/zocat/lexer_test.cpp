// SPDX-License-Identifier: MIT
// The source lexer of zocat extract, on small source texts: which calls it
// finds, the bytes it decodes their literals to, the line it gives them,
// and what it warns about.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lexer.h"

using namespace std::string_literals;
using zocat::scan_source;
using zocat::SourceScan;

namespace {

const std::vector<std::string> names = {"zo_getsymbol", "_", "tr"};

// Scan from a heap copy of exactly the text's size, so that the sanitizers
// catch any read past its end.
SourceScan scan(const std::string &src)
{
    std::unique_ptr<char[]> buf(new char[src.size() ? src.size() : 1]);
    src.copy(buf.get(), src.size());
    return scan_source(buf.get(), src.size(), names);
}

struct Found {
    std::string key;
    unsigned long line;
    bool operator==(const Found &o) const { return key == o.key && line == o.line; }
};

std::ostream &operator<<(std::ostream &os, const Found &f)
{
    return os << testing::PrintToString(f.key) << "@" << f.line;
}

std::vector<Found> keys_of(const SourceScan &s)
{
    std::vector<Found> v;
    for (const auto &k : s.keys)
        v.push_back({k.key, k.line});
    return v;
}

std::string warnings_of(const SourceScan &s)
{
    std::string r;
    for (const auto &w : s.warnings)
        r += std::to_string(w.line) + ": " + w.text + "\n";
    return r;
}

// Which calls count, and the line of each key: every row is a source text
// and the keys it gives, in order; none of them warns.
TEST(ZocatLexer, FindsCallsAndTheirLines)
{
    const struct {
        const char *what;
        std::string src;
        std::vector<Found> keys;
    } rows[] = {
        {"plain call", "zo_getsymbol(\"Open\");", {{"Open", 1}}},
        {"every name of the set", "_(\"a\"); tr(\"b\");", {{"a", 1}, {"b", 1}}},
        {"member and qualified calls", "o.tr(\"m\"); p->tr(\"p\"); ns::tr(\"q\");",
         {{"m", 1}, {"p", 1}, {"q", 1}}},
        {"space and comment before the parenthesis", "tr /* x */ (\"a\"); tr\n(\"b\");",
         {{"a", 1}, {"b", 2}}},
        {"names are matched whole", "my_tr(\"a\"); tr2(\"b\"); trx(\"c\"); TR(\"d\");", {}},
        {"a name without a call", "p = tr; q = &zo_getsymbol;", {}},
        {"inside comments", "// tr(\"a\")\n/* tr(\"b\")\n tr(\"c\") */ tr(\"d\");", {{"d", 3}}},
        {"a // comment continued by a splice", "// tr(\"a\") \\\ntr(\"b\");\ntr(\"c\");", {{"c", 3}}},
        {"inside a string", "s = \"tr(\\\"a\\\")\"; t = \"\\\\\"; tr(\"b\");", {{"b", 1}}},
        {"a quote in character literals", "c = '\"'; d = '\\''; e = u8'\"'; tr(\"k\");", {{"k", 1}}},
        {"digit separators are no character literal", "n = 1'000'000; x = 0x1'f; tr(\"k\");",
         {{"k", 1}}},
        {"exponent signs stay in the number", "x = 1e+5 + 0x1p-3; tr(\"k\");", {{"k", 1}}},
        {"the line of the key's first literal", "tr(\n\n  \"a\"\n  \"b\");", {{"ab", 3}}},
        {"pieces joined across lines and comments",
         "tr(\"a\" /* c */ \"b\" // d\n   \"c\"\n);", {{"abc", 1}}},
        {"pieces joined across a preprocessor line", "tr(\"a\"\n#define X 1\n\"b\");", {{"ab", 1}}},
        {"first argument only", "tr(\"first\", \"second\");", {{"first", 1}}},
        {"calls inside calls", "printf(tr(\"a\"), f(zo_getsymbol(\"b\")));", {{"a", 1}, {"b", 1}}},
        {"every use, duplicates kept", "tr(\"a\");\ntr(\"a\");", {{"a", 1}, {"a", 2}}},
        {"a splice inside the name", "zo_get\\\nsymbol(\"k\");", {{"k", 2}}},
        {"a splice with CR LF", "t\\\r\nr(\"k\");\r\ntr(\"l\");", {{"k", 2}, {"l", 3}}},
        {"a splice inside the literal", "tr(\"ab\\\ncd\");", {{"abcd", 1}}},
        {"CR LF line ends", "\r\ntr(\"a\");\r\n\r\ntr(\"b\");\r\n", {{"a", 2}, {"b", 4}}},
        {"prefixes give the same text", "tr(u8\"a\"); tr(L\"b\"); tr(u\"c\"); tr(U\"d\");",
         {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}},
        {"raw string", "tr(R\"(a\\n\"b)\");", {{"a\\n\"b", 1}}},
        {"raw string with a delimiter", "tr(R\"xy(a)\"b)x\")xy\");", {{"a)\"b)x\"", 1}}},
        {"raw string over lines keeps splices", "tr(u8R\"(a\\\nb\r\nc)\");\ntr(\"d\");",
         {{"a\\\nb\nc", 1}, {"d", 4}}},
        {"raw string joined with a plain one", "tr(R\"(a)\" \"\\x62\");", {{"ab", 1}}},
        {"literal macro in a preprocessor line", "#define N tr(\"d\")\nN;", {{"d", 1}}},
        {"a preprocessor line ends at its line end", "#define X tr(\n\"a\")\n", {}},
        {"a preprocessor line continued by a splice", "#define X \\\n tr(\"a\")\n", {{"a", 2}}},
        {"NUL bytes outside literals", "\0tr\0(\"a\");"s, {{"a", 1}}},
        {"NUL bytes inside a literal", "tr(\"a\\0b\0c\");"s, {{"a\0b\0c"s, 1}}},
        {"bytes above 0x7f pass through", "tr(\"\xc3\xa9t\xc3\xa9\");", {{"\xc3\xa9t\xc3\xa9", 1}}},
        {"a letter above 0x7f is part of a name", "\xc3\xa9tr(\"a\");", {}},
    };
    for (const auto &r : rows) {
        SourceScan s = scan(r.src);
        EXPECT_EQ(keys_of(s), r.keys) << r.what;
        EXPECT_EQ(warnings_of(s), "") << r.what;
    }
}

// Every escape decoded to the bytes the compiler makes of it.
TEST(ZocatLexer, DecodesEscapes)
{
    const struct {
        std::string literal; // as written in the source, quotes and prefix included
        std::string key;
    } rows[] = {
        {R"("\n\t\\\"\'\?\a\b\f\v\r")", "\n\t\\\"'?\a\b\f\v\r"},
        {R"("\e\E")", "\x1b\x1b"},
        {R"("\101\60\0z\1234")", "A0\0zS4"s},
        {R"("\7\377")", "\x07\xff"},
        {R"("\x41\x4a\x4Ag\x0041")", "AJJgA"},
        {R"("\xff\xc3\xa9")", "\xff\xc3\xa9"},
        {R"("\u00e9\u20AC\U0001F600")", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {R"(u8"\u00e9\x41")", "\xc3\xa9" "A"},
        {R"("\u00411")", "A1"},
        {R"(L"\x4142\101")", "\xe4\x85\x82" "A"},
        {R"(U"\x1F600")", "\xf0\x9f\x98\x80"},
        {R"("\x41" L"\x4142")", "A\xe4\x85\x82"}, // a wide piece makes the whole literal wide
        {R"("a\
\x41")", "aA"},
    };
    for (const auto &r : rows) {
        SourceScan s = scan("tr(" + r.literal + ");");
        ASSERT_EQ(s.keys.size(), 1u) << r.literal;
        EXPECT_EQ(s.keys[0].key, r.key) << r.literal;
        EXPECT_EQ(warnings_of(s), "") << r.literal;
    }
}

// Escapes the compiler rejects or warns about: the key the lexer takes,
// and a warning at the escape's line.
TEST(ZocatLexer, WarnsAboutBadEscapes)
{
    const struct {
        std::string literal;
        std::string key;
        const char *warning;
    } rows[] = {
        {R"("a\qb")", "aqb", "unknown escape sequence \\q"},
        {R"("\x100z")", "\x00z"s, "out of range"},
        {R"("\400")", "\x00"s, "out of range"},
        {R"("\xfffffffffffffffffff")", "\xff", "out of range"},
        {R"("a\xg")", "ag", "\\x used with no following hex digits"},
        {R"("\u12g")", "g", "incomplete universal character name"},
        {R"("\U0000004")", "", "incomplete universal character name"},
        {R"("\ud800")", "\xef\xbf\xbd", "U+D800 is not a character"},
        {R"("\U00110000")", "\xef\xbf\xbd", "U+110000 is not a character"},
        {R"(L"\xffffffff")", "\xef\xbf\xbd", "U+FFFFFFFF is not a character"},
    };
    for (const auto &r : rows) {
        SourceScan s = scan("\n\ntr(" + r.literal + ");");
        ASSERT_EQ(s.keys.size(), 1u) << r.literal;
        EXPECT_EQ(s.keys[0].key, r.key) << r.literal;
        ASSERT_EQ(s.warnings.size(), 1u) << r.literal << "\n" << warnings_of(s);
        EXPECT_EQ(s.warnings[0].line, 3u) << r.literal;
        EXPECT_NE(s.warnings[0].text.find(r.warning), std::string::npos) << warnings_of(s);
    }
}

// A call whose first argument is not a literal is reported where the
// argument starts, except where it is no look-up: macro definitions that
// forward their parameter, and declarations of the name.
TEST(ZocatLexer, WarnsAboutArgumentsThatAreNoLiteral)
{
    const struct {
        std::string src;
        std::string warnings; // line: text, one a line
        std::vector<Found> keys;
    } rows[] = {
        {"x;\ntr(\n  name);", "3: the first argument of tr is not a string literal: no key taken\n", {}},
        {"tr(\"a\" + 1);", "1: the first argument of tr is not a string literal: no key taken\n", {}},
        {"tr(c ? \"a\" : \"b\");", "1: the first argument of tr is not a string literal: no key taken\n", {}},
        {"tr((\"a\"));", "1: the first argument of tr is not a string literal: no key taken\n", {}},
        {"tr(\"a\" NAME);", "1: the first argument of tr is not a string literal: no key taken\n", {}},
        {"tr(\"a\"_s);", "1: the first argument of tr is not a string literal: no key taken\n", {}},
        {"tr('a');", "1: the first argument of tr is not a string literal: no key taken\n", {}},
        {"tr('a\n);", "1: the first argument of tr is not a string literal: no key taken\n", {}},
        {"tr(zo_getsymbol(\"in\"));",
         "1: the first argument of tr is not a string literal: no key taken\n", {{"in", 1}}},
        {"tr(1'000, \"x\"); tr(\"y\");",
         "1: the first argument of tr is not a string literal: no key taken\n", {{"y", 1}}},
        {"#define _(s) zo_getsymbol(s)\n#define tr(s) \\\n  zo_getsymbol(s)\n", "", {}},
        {"const char *tr(const char *s) { return zo_getsymbol(s); }",
         "1: the first argument of zo_getsymbol is not a string literal: no key taken\n", {}},
        {"QString tr(QString s); std::string tr(std::string s); char *tr(void); f(tr());", "", {}},
        {"tr(sizeof x);", "1: the first argument of tr is not a string literal: no key taken\n", {}},
    };
    for (const auto &r : rows) {
        SourceScan s = scan(r.src);
        EXPECT_EQ(warnings_of(s), r.warnings) << r.src;
        EXPECT_EQ(keys_of(s), r.keys) << r.src;
    }
}

// Input that ends in the middle of something: what is there is used, and
// what swallows the rest of the text is reported at its start.
TEST(ZocatLexer, UnterminatedConstructs)
{
    const struct {
        std::string src;
        std::vector<Found> keys;
        std::string warnings;
    } rows[] = {
        {"tr(\"ab\n\"c\");\ntr(\"d\");", {{"ab", 1}, {"d", 3}},
         "1: unterminated string literal: the key ends at the line end\n"},
        {"x;\n/* tr(\"a\");\n", {}, "2: unterminated comment: the rest of the file is inside it\n"},
        {"tr(R\"x(a\n)\" tr(\"b\");", {{"a\n)\" tr(\"b\");", 1}},
         "1: unterminated raw string literal: the rest of the file is inside it\n"},
        {"tr(\"a\"", {{"a", 1}}, ""},
        {"tr(\"a\\", {{"a", 1}}, "1: unterminated string literal: the key ends at the line end\n"},
        {"c = ';\ntr(\"a\");", {{"a", 2}}, ""},
    };
    for (const auto &r : rows) {
        SourceScan s = scan(r.src);
        EXPECT_EQ(keys_of(s), r.keys) << r.src;
        EXPECT_EQ(warnings_of(s), r.warnings) << r.src;
    }
}

// Cut anywhere, a text full of openers and escapes is read within its
// bytes (the sanitizers watch the exact-size copy) and still gives every
// key that lies wholly before the cut.
TEST(ZocatLexer, EveryPrefixOfATrickyText)
{
    const std::string src = "tr(\"a\\x41\\u00e9\\\n\" /* c\\\n*/ R\"d(x)d\" u8\"\\101\");\n"
                            "#define M(s) tr(s) // c\n'\\''; 1'2; L'x'; \"\\\"\";\ntr(\"z\")";
    for (size_t n = 0; n <= src.size(); n++) {
        SourceScan s = scan(src.substr(0, n));
        if (n >= src.find("\\101\");") + 6) {
            ASSERT_FALSE(s.keys.empty()) << n;
            EXPECT_EQ(s.keys[0].key, "aA\xc3\xa9xA") << n;
        }
    }
    SourceScan whole = scan(src);
    EXPECT_EQ(keys_of(whole), (std::vector<Found>{{"aA\xc3\xa9xA", 1}, {"z", 6}}));
}

TEST(ZocatLexer, Identifiers)
{
    const struct {
        const char *s;
        bool ok;
    } rows[] = {
        {"tr", true}, {"_", true}, {"zo_getsymbol", true}, {"_T2", true}, {"", false},
        {"2tr", false}, {"ns::tr", false}, {"tr:2", false}, {"a-b", false}, {"\xc3\xa9", false},
        {"a$", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(zocat::is_identifier(r.s), r.ok) << r.s;
}

} // namespace

namespace {

// The texts a keyword takes from its arguments: brackets and their commas
// inside an argument, literals joined within one argument, a call with too
// few arguments, an argument that is no literal.
TEST(ZocatLexer, KeywordsTakeTheirArguments)
{
    std::vector<zocat::Keyword> keywords(4);
    std::string why;
    ASSERT_TRUE(zocat::parse_keyword("P_:1c,2", &keywords[0], &why)) << why;
    ASSERT_TRUE(zocat::parse_keyword("N_:2,3", &keywords[1], &why)) << why;
    ASSERT_TRUE(zocat::parse_keyword("NP_:3,4,2c", &keywords[2], &why)) << why;
    ASSERT_TRUE(zocat::parse_keyword("third:3", &keywords[3], &why)) << why;
    const struct {
        std::string src;
        std::string found; // context|key|plural of each use, "-" for none
        std::string warnings;
    } rows[] = {
        {"P_(\"Menu\", \"Open\");", "Menu|Open|- ", ""},
        {"N_(f(a, b), \"one\" \"\\n\", \"many\"\n\"\\n\", n);", "-|one\n|many\n ", ""},
        {"NP_(x, \"Inbox\", \"a\", \"b\");", "Inbox|a|b ", ""},
        {"third(g(1, 2), a[1, 2], \"k\");", "-|k|- ", ""},
        {"third({1, 2}, (3, 4), \"k\", more);", "-|k|- ", ""},
        {"third(a, b);", "", ""},
        {"third(a, b, );", "", ""},
        {"N_(x, \"one\");", "", ""},
        {"N_(x, \"one\", plural);", "", "1: the third argument of N_ is not a string literal: no key taken\n"},
        {"P_(ctx, \"Open\");", "", "1: the first argument of P_ is not a string literal: no key taken\n"},
        {"#define X(s) N_(1, s, s)\n", "", ""},
    };
    for (const auto &row : rows) {
        SourceScan s = scan_source(row.src.data(), row.src.size(), keywords);
        std::string found;
        for (const auto &k : s.keys)
            found += (k.has_context ? k.context : "-") + "|" + k.key + "|" + (k.has_plural ? k.plural : "-") + " ";
        EXPECT_EQ(found, row.found) << row.src;
        EXPECT_EQ(warnings_of(s), row.warnings) << row.src;
    }
}

// The -k syntax, as xgettext reads it, and what it refuses.
TEST(ZocatLexer, KeywordSyntax)
{
    const struct {
        const char *text;
        unsigned key, plural, context;
        const char *why; // null when valid
    } rows[] = {
        {"tr", 1, 0, 0, nullptr},
        {"tr:3", 3, 0, 0, nullptr},
        {"tr:1,2", 1, 2, 0, nullptr},
        {"tr:1c,2", 2, 0, 1, nullptr},
        {"tr:2,1c", 2, 0, 1, nullptr},
        {"tr:1c,2,3", 2, 3, 1, nullptr},
        {"tr:3,4,2c", 3, 4, 2, nullptr},
        {"ns::tr", 0, 0, 0, "a name is a C identifier"},
        {"2tr", 0, 0, 0, "a name is a C identifier"},
        {"tr:1,2,3", 0, 0, 0, "more than two arguments are given as texts"},
        {"tr:1c,2c", 0, 0, 0, "two arguments are given as the context"},
        {"tr:1,1", 0, 0, 0, "an argument number stands twice"},
        {"tr:1c", 0, 0, 0, "no argument is given as the key"},
        {"tr:", 0, 0, 0, "after the name's"},
        {"tr:0", 0, 0, 0, "after the name's"},
        {"tr:1,", 0, 0, 0, "after the name's"},
        {"tr:1,2t", 0, 0, 0, "after the name's"},
        {"tr:99999", 0, 0, 0, "after the name's"},
        {"tr:1,2,3c,4", 0, 0, 0, "after the name's"},
    };
    for (const auto &row : rows) {
        zocat::Keyword k;
        std::string why;
        bool ok = zocat::parse_keyword(row.text, &k, &why);
        EXPECT_EQ(ok, row.why == nullptr) << row.text << ": " << why;
        if (ok) {
            EXPECT_EQ(k.name, "tr") << row.text;
            EXPECT_EQ(k.key, row.key) << row.text;
            EXPECT_EQ(k.plural, row.plural) << row.text;
            EXPECT_EQ(k.context, row.context) << row.text;
        } else {
            EXPECT_EQ(why.rfind(row.why, 0), 0u) << row.text << ": " << why;
        }
    }
}

} // namespace
