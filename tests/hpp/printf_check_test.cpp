// SPDX-License-Identifier: MIT
// printf directives: the parser, has_directives() and check(), from tables;
// where msgfmt is installed it judges the verdicts on the same pairs.
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tempdir.h"
#include "zolocale/format.hpp"

using namespace zo::format;

namespace {

// The checks are constexpr: a few of them at compile time.
static_assert(compatible("%s has %d files", "%2$d Dateien in %1$s"));
static_assert(!compatible("%ld", "%d"));
static_assert(has_directives("%5.2f") && !has_directives("100%% sure"));
// The judge answers at compile time too (zolocale.hpp's calls rest on it).
static_assert(!can_misread("%d files in %s", "%d Dateien"));      // the last argument left out
static_assert(can_misread("%d files", "%hs Dateien"));            // %hs reads a string
static_assert(can_misread("Thermostat", "%s%n"));                 // a key that is no format
static_assert(!can_misread("Thermostat", "50 %-Rabatt"));         // prose that reads nothing
static_assert(can_misread("%s : %m", "%1$s : %2$m"));             // argument 2 read blind
static_assert(!msgfmt_accepts("%d files in %s", "%d Dateien"));   // msgfmt -c wants them all
static_assert(msgfmt_accepts("%d files in %s", "%d Dateien", false)); // a rare plural form need not
static_assert(msgfmt_accepts("%s : %m", "%1$s : %2$m"));          // msgfmt does not know

// Feeds one directive per row to parse_directive() and compares the fields it fills in. In a
// well-formed row the end may lie before the end of the text: "%lld5" ends at 4, and the 5 is
// ordinary text.
TEST(HppFormatParse, Directives)
{
    static const struct {
        const char *text;
        bool ok;
        std::size_t end; // where the directive ends
        // The conversion letter, with the flags, width and length modifier stripped: "%lli" gives
        // 'i'.
        char conv;
        // What the argument is read as. It stays empty for "%%" and "%m", which convert no
        // argument, and a modifier without effect is dropped: "%lf" has the same type as "%f".
        Type type;
        // Argument numbers count from 1, and 0 means the directive gives none. "%3$*1$.*2$Lg"
        // takes its value from argument 3, its width from 1 and its precision from 2.
        unsigned pos, width_pos, prec_pos;
        // True when the width or precision is a '*' read from an argument. Digits in the text do
        // not count: "12.3" leaves both false.
        bool width_star, prec_star;
    } rows[] = {
        {"%%", true, 2, '%', {}, 0, 0, 0, false, false},
        {"%d", true, 2, 'd', {Kind::sint, Size::none}, 0, 0, 0, false, false},
        {"%-+ #0'I12.3dx", true, 13, 'd', {Kind::sint, Size::none}, 0, 0, 0, false, false},
        {"%*.*f", true, 5, 'f', {Kind::floating, Size::none}, 0, 0, 0, true, true},
        {"%3$*1$.*2$Lg", true, 12, 'g', {Kind::floating, Size::L}, 3, 1, 2, true, true},
        {"%.f", true, 3, 'f', {Kind::floating, Size::none}, 0, 0, 0, false, false},
        {"%lf", true, 3, 'f', {Kind::floating, Size::none}, 0, 0, 0, false, false},
        {"%hhu", true, 4, 'u', {Kind::uint, Size::hh}, 0, 0, 0, false, false},
        {"%hX", true, 3, 'X', {Kind::uint, Size::h}, 0, 0, 0, false, false},
        {"%lli", true, 4, 'i', {Kind::sint, Size::ll}, 0, 0, 0, false, false},
        {"%jd", true, 3, 'd', {Kind::sint, Size::j}, 0, 0, 0, false, false},
        {"%Zu", true, 3, 'u', {Kind::uint, Size::z}, 0, 0, 0, false, false},
        {"%td", true, 3, 'd', {Kind::sint, Size::t}, 0, 0, 0, false, false},
        {"%lc", true, 3, 'c', {Kind::wchr, Size::none}, 0, 0, 0, false, false},
        {"%S", true, 2, 'S', {Kind::wstr, Size::none}, 0, 0, 0, false, false},
        {"%#p", true, 3, 'p', {Kind::pointer, Size::none}, 0, 0, 0, false, false},
        {"%hhn", true, 4, 'n', {Kind::count, Size::hh}, 0, 0, 0, false, false},
        {"%-20m", true, 5, 'm', {}, 0, 0, 0, false, false},
        {"%12$s", true, 5, 's', {Kind::str, Size::none}, 12, 0, 0, false, false},
        {"%4096$d", true, 7, 'd', {Kind::sint, Size::none}, 4096, 0, 0, false, false},
        // Malformed: the end is just past what spoils it.
        {"%", false, 1, 0, {}, 0, 0, 0, false, false},
        {"%y", false, 2, 'y', {}, 0, 0, 0, false, false},
        {"%5%", false, 2, '%', {}, 0, 0, 0, false, false}, // only "%%" is a percent sign
        {"%-%d", false, 2, '%', {}, 0, 0, 0, false, false}, // the next '%' starts anew
        {"%0$d", false, 3, '$', {}, 0, 0, 0, false, false},
        {"%4097$d", false, 6, '$', {}, 0, 0, 0, false, false},
        {"%99999999999$d", false, 13, '$', {}, 0, 0, 0, false, false},
        {"%05$d", false, 4, '$', {}, 0, 0, 0, false, false},
        {"%*5d", false, 3, 0, {}, 0, 0, 0, true, false},
        {"%.-1d", false, 3, 0, {}, 0, 0, 0, false, false},
        {"%lld5", true, 4, 'd', {Kind::sint, Size::ll}, 0, 0, 0, false, false},
        {"%llld", false, 4, 'l', {}, 0, 0, 0, false, false},
        {"%hf", false, 3, 'f', {}, 0, 0, 0, false, false},
        {"%llf", false, 4, 'f', {}, 0, 0, 0, false, false},
        {"%qf", false, 3, 'f', {}, 0, 0, 0, false, false},
        // L and q on integers: undefined in C, read two ways by glibc.
        {"%qd", false, 3, 'd', {}, 0, 0, 0, false, false},
        {"%Lx", false, 3, 'x', {}, 0, 0, 0, false, false},
        {"%1$Ld", false, 5, 'd', {}, 1, 0, 0, false, false},
        {"%Ln", false, 3, 'n', {}, 0, 0, 0, false, false},
        {"%Lc", false, 3, 'c', {}, 0, 0, 0, false, false},
        {"%hs", false, 3, 's', {}, 0, 0, 0, false, false},
        {"%lp", false, 3, 'p', {}, 0, 0, 0, false, false},
        {"%lC", false, 3, 'C', {}, 0, 0, 0, false, false},
        {"%1$m", false, 4, 'm', {}, 1, 0, 0, false, false}, // %m has no argument to number
        {"%1$*d", false, 5, 'd', {Kind::sint, Size::none}, 1, 0, 0, true, false},
        {"%*2$d", false, 5, 'd', {Kind::sint, Size::none}, 0, 2, 0, true, false},
        {"%ld", true, 3, 'd', {Kind::sint, Size::l}, 0, 0, 0, false, false},
        {"%l", false, 2, 0, {}, 0, 0, 0, false, false},
    };
    for (const auto &r : rows) {
        // A new Directive for each row, so no field can pass on a value left by the row before.
        Directive d;
        EXPECT_EQ(parse_directive(r.text, 0, d), r.ok) << r.text;
        EXPECT_EQ(d.begin, 0u) << r.text;
        // The end is checked for malformed rows too, since a caller scanning a text resumes from
        // there: "%-%d" ends at 2, on the second '%', which leaves "%d" to be parsed as a
        // directive of its own.
        EXPECT_EQ(d.end, r.end) << r.text;
        // A malformed directive is compared by its begin and end alone; the remaining columns of
        // such a row are not checked.
        if (!r.ok)
            continue;
        EXPECT_EQ(d.conv, r.conv) << r.text;
        EXPECT_TRUE(d.type == r.type) << r.text;
        EXPECT_EQ(d.pos, r.pos) << r.text;
        EXPECT_EQ(d.width_pos, r.width_pos) << r.text;
        EXPECT_EQ(d.prec_pos, r.prec_pos) << r.text;
        EXPECT_EQ(d.width_star, r.width_star) << r.text;
        EXPECT_EQ(d.prec_star, r.prec_star) << r.text;
    }
}

// The offset names the '%' itself, and begin and end are positions in the whole text, not relative
// to that offset.
TEST(HppFormatParse, OffsetWithinText)
{
    // A directive in the middle, and one cut off by the end of the text
    // (the view is shorter than the string behind it).
    std::string_view text = "ab %-5ld cd";
    Directive d;
    ASSERT_TRUE(parse_directive(text, 3, d));
    // The directive covers positions 3 to 7, so text() must cut exactly five characters out of the
    // string it was parsed from.
    EXPECT_EQ(d.text(text), "%-5ld");
    // The first seven characters stop after the 'l', while the 'd' still follows in memory. The
    // parser must go by the view's length and not look for a terminator, so it fails with end at
    // 7.
    EXPECT_FALSE(parse_directive(text.substr(0, 7), 3, d));
    EXPECT_EQ(d.end, 7u);
}

// A text is a format when it has a conversion, no directive is malformed and its arguments fit
// together. "%2$s" fails because argument 1 is never read, "%1$d %1$s" because one argument has
// two types, and "%1$d %d" because it mixes numbered and unnumbered directives.
TEST(HppFormatIsFormat, WellFormedWithAConversion)
{
    static const struct {
        const char *text;
        bool is;
    } rows[] = {
        {"%d files", true},     {"%d%%", true},          {"%2$s %1$s", true},
        {"%m", true},           {"%*.*f", true},         {"", false},
        {"plain", false},       {"50%% off", false},     {"100%", false},
        {"%Y-%m-%d", false},    {"%b %e %Y", false},     {"%d and %", false},
        {"%2$s", false},        {"%1$d %1$s", false},    {"%1$d %d", false},
        {"%Ld", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(is_format(r.text), r.is) << r.text;
    // A time pattern is no printf format: 'H' and 'M' are not conversions.
    static_assert(is_format("%s: %d") && !is_format("%H:%M"));
}

// Looser than is_format(): one well-formed conversion is enough, whatever else the text holds. "%y
// then %s" counts although "%y" is malformed. In "%%d" the two percent signs are taken together,
// which leaves a plain 'd'.
TEST(HppFormatHasDirectives, Table)
{
    static const struct {
        const char *text;
        bool has;
    } rows[] = {
        {"", false},           {"plain text", false},  {"100%", false},
        {"%%", false},         {"50%% off", false},    {"%y and %", false},
        {"%d", true},          {"%m", true},           {"a %5.2f b", true},
        {"%1$s", true},        {"%y then %s", true},   {"%%d", false},
        {"50% off", true}, // "% o": a blank flag and an octal conversion
    };
    for (const auto &r : rows)
        EXPECT_EQ(has_directives(r.text), r.has) << r.text;
}

// Key/value pairs and the verdict.  peer: msgfmt -c gives the same verdict
// (it leaves pairs with a malformed key alone, and differs on a few
// directives the C standard leaves undefined).
struct Pair {
    const char *key, *value;
    // The verdict check() must report; none means the value can be printed with the key's
    // arguments.
    Problem problem;
    unsigned arg; // the argument concerned, 0 when a text is malformed as a whole
    bool peer;
};

// Read by both the Pairs test and the msgfmt comparison, so a new row needs a peer value that
// holds for msgfmt as well. Arguments are counted with '*' widths and precisions included: "%*d"
// reads two ints, so the value "%d" is missing argument 2. In "50% off" the key has "% o", an
// unsigned octal, while "50 % des" has "% d", a signed int, hence type_differs for argument 1.
const Pair pairs[] = {
    // Compatible.
    {"", "", Problem::none, 0, true},
    {"plain", "schlicht", Problem::none, 0, true},
    {"%d", "%i", Problem::none, 0, true},
    {"%x", "%o", Problem::none, 0, true},
    {"%5.2f", "%-#e", Problem::none, 0, true},
    {"%lf", "%f", Problem::none, 0, true},
    {"%Lf", "%LG", Problem::none, 0, true},
    {"%zd", "%Zd", Problem::none, 0, true},
    {"%lc", "%C", Problem::none, 0, true},
    {"%ls", "%S", Problem::none, 0, true},
    {"%d %m", "%d", Problem::none, 0, true},
    {"%m: %s", "%s (%m)", Problem::none, 0, true},
    {"%*m", "%d %m", Problem::none, 0, true}, // the width of %*m is an argument
    {"%d%%", "%d %%", Problem::none, 0, true},
    {"%d %s", "%2$s %1$d", Problem::none, 0, true},
    {"%1$s %2$s", "%s %s", Problem::none, 0, true},
    {"%2$s %1$d", "%2$s %1$d", Problem::none, 0, true},
    {"%*d", "%2$*1$d", Problem::none, 0, true},
    {"%*.*f", "%3$*1$.*2$f", Problem::none, 0, true},
    {"%*.*f", "%3$f %1$d %2$d", Problem::none, 0, true},
    {"%d", "%1$d %1$d", Problem::none, 0, true},
    {"%n", "%n", Problem::none, 0, true},
    {"%'d", "%Id", Problem::none, 0, true},
    {"%p", "%#p", Problem::none, 0, true},
    // The type of an argument differs.
    {"%d", "%u", Problem::type_differs, 1, true},
    {"%ld", "%d", Problem::type_differs, 1, true},
    {"%d", "%lld", Problem::type_differs, 1, true},
    {"%hd", "%d", Problem::type_differs, 1, true},
    {"%hhd", "%hd", Problem::type_differs, 1, true},
    {"%hhn", "%hn", Problem::type_differs, 1, true},
    {"%zu", "%lu", Problem::type_differs, 1, true},
    {"%jd", "%lld", Problem::type_differs, 1, true},
    {"%td", "%ld", Problem::type_differs, 1, true},
    {"%c", "%d", Problem::type_differs, 1, true},
    {"%s", "%ls", Problem::type_differs, 1, true},
    {"%f", "%Lf", Problem::type_differs, 1, true},
    {"%p", "%s", Problem::type_differs, 1, true},
    {"%d", "%1$s", Problem::type_differs, 1, true},
    {"%d %s", "%s %d", Problem::type_differs, 1, true},
    {"%s: %d", "%s: %n", Problem::type_differs, 2, true}, // %n writes where %d reads
    {"%*d", "%2$d %1$s", Problem::type_differs, 1, true},
    {"50% off", "50 % des", Problem::type_differs, 1, true},
    // The value skips an argument.
    {"%d %s", "%d", Problem::missing, 2, true},
    {"%*d", "%d", Problem::missing, 2, true},
    {"%.*d", "%d", Problem::missing, 2, true},
    {"%d %*m", "%d %m", Problem::missing, 2, true},
    {"%d %d", "%2$d", Problem::missing, 1, true},
    {"%s", "", Problem::missing, 1, true},
    // The value reads more than the key gives.
    {"%d", "%d %n", Problem::extra, 2, true},
    {"%d", "%d %d", Problem::extra, 2, true},
    {"", "%s", Problem::extra, 1, true},
    {"Done.", "Fertig: %s", Problem::extra, 1, true},
    {"%d", "%3$d %1$d", Problem::extra, 3, true}, // gap 2 reported as what it reads
    // A malformed value.
    {"%d", "%1$d %1$s", Problem::value_malformed, 1, true},
    {"%d", "%0$d", Problem::value_malformed, 0, true},
    {"%d", "%4097$d", Problem::value_malformed, 0, true},
    {"%d", "%1$d %d", Problem::value_malformed, 0, true},
    {"%d", "%d %", Problem::value_malformed, 0, true},
    {"%d", "%d %y", Problem::value_malformed, 0, true},
    {"%d", "%-%d", Problem::value_malformed, 0, true},
    {"%f", "%hf", Problem::value_malformed, 0, false},
    {"%p", "%lp", Problem::value_malformed, 0, false},
    {"%lld", "%qd", Problem::value_malformed, 0, false},
    {"%llu", "%Lu", Problem::value_malformed, 0, false},
    {"%lld", "%1$Ld", Problem::value_malformed, 0, false},
    {"%%", "%5%", Problem::value_malformed, 0, false},
    // A malformed key is no format any value could match.
    {"%y", "%y", Problem::key_malformed, 0, false},
    {"100%", "100 %", Problem::key_malformed, 0, false},
    {"%2$s", "%2$s", Problem::key_malformed, 1, false}, // argument 1 is never read
    {"%1$d %1$s", "%1$d", Problem::key_malformed, 1, false},
    {"%1$m", "%m", Problem::key_malformed, 0, false},
    {"%*5d", "%*5d", Problem::key_malformed, 0, false},
    {"%Lc", "%Lc", Problem::key_malformed, 0, false},
    {"%Ld", "%lld", Problem::key_malformed, 0, false},
};

// Runs each pair through check() and compatible(), which must agree, and compares the reported
// problem with the table.
TEST(HppFormatCheck, Pairs)
{
    for (const auto &p : pairs) {
        // Declared inside the loop because check() leaves arg alone on success, so a shared object
        // could carry over an earlier pair's report.
        Mismatch m;
        bool ok = check(p.key, p.value, &m);
        std::string what = std::string(p.key) + " | " + p.value;
        EXPECT_EQ(ok, p.problem == Problem::none) << what;
        EXPECT_EQ(compatible(p.key, p.value), ok) << what;
        // Compared as ints, so a failure prints the two enumerator values.
        EXPECT_EQ(static_cast<int>(m.problem), static_cast<int>(p.problem)) << what;
        // The argument number has a meaning only for a mismatch; for a compatible pair it is not
        // looked at.
        if (!ok) {
            EXPECT_EQ(m.arg, p.arg) << what;
        }
    }
}

// Checks the report's details: which directive on each side reads the argument concerned, and in
// which role. For "%-*s|" against "%2$s %1$s", argument 1 is the key's width but the value's
// string, so the report pairs "%-*s" as width with "%1$s" as conversion.
TEST(HppFormatCheck, MismatchNamesTheDirectives)
{
    static const struct {
        const char *key, *value;
        // The directives as they stand in the texts, or empty for a side that has none to show:
        // with "%d %s" against "%d", the value has no directive for argument 2.
        const char *key_dir, *value_dir;
        // One directive can read up to three arguments, so its text alone does not tell which one
        // is meant. In "%5.*s" the extra argument 2 is the precision, not the string.
        Role key_role, value_role;
    } rows[] = {
        {"%s has %ld files", "%s hat %d Dateien", "%ld", "%d", Role::conversion, Role::conversion},
        {"%-*s|", "%2$s %1$s", "%-*s", "%1$s", Role::width, Role::conversion},
        {"%.*f", "%2$.*1$Lf", "%.*f", "%2$.*1$Lf", Role::conversion, Role::conversion},
        {"%d %s", "%d", "%s", "", Role::conversion, Role::conversion},
        {"%d", "%d %5.*s", "", "%5.*s", Role::conversion, Role::precision},
        {"%d", "%d and 100%", "", "%", Role::conversion, Role::conversion},
        {"50%", "%d", "%", "", Role::conversion, Role::conversion},
    };
    for (const auto &r : rows) {
        Mismatch m;
        EXPECT_FALSE(check(r.key, r.value, &m)) << r.key;
        EXPECT_EQ(m.key_dir, r.key_dir) << r.key;
        EXPECT_EQ(m.value_dir, r.value_dir) << r.key;
        // A role is compared only where a directive was named; beside an empty string the table's
        // role is a filler.
        if (!m.key_dir.empty()) {
            EXPECT_EQ(static_cast<int>(m.key_role), static_cast<int>(r.key_role)) << r.key;
        }
        if (!m.value_dir.empty()) {
            EXPECT_EQ(static_cast<int>(m.value_role), static_cast<int>(r.value_role)) << r.key;
        }
    }
    Mismatch untouched;
    // A value that this one-argument pair would not yield, so a write by check() on success would
    // show.
    untouched.arg = 77;
    EXPECT_TRUE(check("%d", "%i", &untouched));
    EXPECT_EQ(untouched.arg, 77u);
}

TEST(HppFormatCheck, LongTexts)
{
    // Many arguments, numbered in reverse in the value: each is found.
    std::string key, value;
    // The count is even, so the last argument is a %s and the last %d is number 299.
    const int n = 300;
    for (int i = 1; i <= n; i++) {
        key += i % 2 ? "%d " : "%s ";
        // Each piece goes in front of the earlier ones, so the value starts "%300$s %299$d" and
        // ends with "%1$d", while the key runs from 1 upwards. Odd arguments are ints and even
        // ones strings on both sides.
        value = "%" + std::to_string(i) + (i % 2 ? "$d " : "$s ") + value;
    }
    EXPECT_TRUE(compatible(key, value));
    std::string wrong = value;
    // The first "$d" from the left belongs to the highest odd argument, 299, so exactly that one
    // turns unsigned.
    wrong.replace(wrong.find("$d"), 2, "$u");
    Mismatch m;
    EXPECT_FALSE(check(key, wrong, &m));
    // The highest odd number up to n: with 300 this is 299. It follows n if the count is changed.
    EXPECT_EQ(m.arg, static_cast<unsigned>(n % 2 ? n : n - 1));
}

// The verdict of msgfmt -c on the pair as a c-format entry, or -1 when it
// cannot be run.
int msgfmt_accepts(const TempDir &dir, const Pair &p)
{
    // Quotes a text as a PO string, putting a backslash before each quote and backslash, so the
    // catalogue holds the same characters as the table.
    auto po_string = [](const char *s) {
        std::string r = "\"";
        for (; *s; s++)
            r += *s == '"' || *s == '\\' ? std::string("\\") + *s : std::string(1, *s);
        return r + "\"";
    };
    // The entry with the empty msgid is the PO header, which declares the charset. The c-format
    // flag on the second entry is what makes msgfmt -c compare the directives of the two strings.
    std::string po = dir.write("p.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                       "#, c-format\nmsgid " + po_string(p.key) + "\nmsgstr " +
                                       po_string(p.value) + "\n");
    // The compiled catalogue and the messages are thrown away, as the verdict is read from the
    // exit status.
    std::string cmd = "msgfmt -c -o /dev/null " + po + " 2>/dev/null";
    int st = system(cmd.c_str());
    // Status 0 is acceptance and 1 a rejection. Anything higher, such as the shell's 127 for a
    // command it cannot find, or an end by signal, is no verdict on the pair.
    if (st == -1 || !WIFEXITED(st) || WEXITSTATUS(st) > 1)
        return -1;
    return WEXITSTATUS(st) == 0;
}

// Compares acceptance only: msgfmt does not say which Problem it found, so the kind and the
// argument number rest on the Pairs test.
TEST(HppFormatCheck, SameVerdictAsMsgfmt)
{
    // Without the tool the test is skipped rather than failed, so the suite does not depend on
    // gettext being installed.
    if (system("msgfmt --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "msgfmt is not installed";
    // One directory serves the whole loop; each pair writes p.po again before msgfmt reads it.
    TempDir dir;
    for (const auto &p : pairs) {
        if (!p.peer || p.key[0] == '\0' || p.value[0] == '\0')
            continue; // to msgfmt, these are the header or untranslated
        int got = msgfmt_accepts(dir, p);
        // Stops at the first pair that gets no verdict, since -1 would otherwise be taken for a
        // rejection below.
        ASSERT_NE(got, -1) << "msgfmt did not run";
        EXPECT_EQ(got == 1, p.problem == Problem::none) << p.key << " | " << p.value;
    }
}

} // namespace
