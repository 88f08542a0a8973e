// SPDX-License-Identifier: MIT
// printf formats as the PO tools judge them (see cformat.h).
#include "cformat.h"

#include <iterator>

#include "mo/pri.h"

#include "common.h"

namespace zocat {

// Decides which texts count as printf formats and words what is wrong with a translation whose
// directives do not fit its key. The comparing itself is left to the judge in zo::format; the
// functions here put the question, and verdict_text turns the Verdict it fills into a sentence.
// The <PRI...> macros are found through zo_pri_find by loops that carry an offset through the
// text. For a catalogue that serves several targets, the macros are first spelt out once per
// target and each spelling is judged. No state is kept between calls.
bool parses_as_format(std::string_view text)
{
    /* The judge's own reading of msgfmt -c, gettext's macros included */
    return zo::format::msgfmt_valid(text);
}

bool is_printf_format(std::string_view text)
{
    return text.find('%') != std::string_view::npos && parses_as_format(text);
}

namespace {

/* How a report names the directive dir that reads an argument in the role. */
std::string named(std::string_view dir, zo::format::Role role)
{
    // shown quotes, escapes and cuts the directive, so the result can go straight into a message:
    // "%*d" in the width role gives: the width of "%*d".
    std::string d = shown(dir.data(), dir.size());
    if (role == zo::format::Role::width)
        return "the width of " + d;
    if (role == zo::format::Role::precision)
        return "the precision of " + d;
    return d;
}

} // namespace

bool has_pri_macro(std::string_view text)
{
    size_t at = 0, n;
    int known;
    while (zo_pri_find(text.data(), text.size(), &at, &n, &known)) {
        // Only the prefix is compared, so an unknown macro such as "<PRIu128>" counts too, while
        // "<b>" does not.
        if (text.substr(at, 4) == "<PRI")
            return true;
        at += known ? n : 1;
    }
    return false;
}

bool find_pri(std::string_view text, size_t *at, size_t *n, bool *known)
{
    int k = 0;
    bool found = zo_pri_find(text.data(), text.size(), at, n, &k) != 0;
    *known = k != 0;
    return found;
}

bool is_pri_name(std::string_view name)
{
    size_t len;
    // Only whether an expansion exists matters here; its length is thrown away.
    return zo_pri_expansion(name.data(), name.size(), &len) != nullptr;
}

bool pri_macros(std::string_view text, std::vector<std::string> *names, std::string *unknown)
{
    size_t at = 0, n;
    int known;
    while (zo_pri_find(text.data(), text.size(), &at, &n, &known)) {
        // n counts both brackets: for "<PRIu64>" it is 8, and the 6 bytes after the "<" are the
        // name.
        std::string name(text.substr(at + 1, n - 2));
        // This step must come before the continue below, or the loop would find the same brackets
        // again for ever.
        at += known ? n : 1; /* an unknown one's brackets may hold a directive */
        if (name.compare(0, 3, "PRI") != 0)
            continue; /* "%<b>": no macro's spelling, a malformed directive */
        if (!known) {
            *unknown = name;
            // The names gathered before the unknown one stay in *names, which is not cleared on
            // entry either.
            return false;
        }
        names->push_back(name);
    }
    return true;
}

std::string expand_pri(std::string_view text)
{
    std::string s(text);
    // The expansion overwrites the text in place and the returned length drops the rest: where the
    // macro is "lu", the 9 bytes of "%<PRIu64>" become the 3 of "%lu".
    s.resize(zo_pri_expand(&s[0], s.size()));
    return s;
}

bool taken_for_format(std::string_view text)
{
    if (!is_printf_format(text))
        return false;
    bool prose = false;
    unsigned posn = 0;
    for (size_t i = text.find('%'); i != std::string_view::npos;) {
        zo::format::Conversion d = zo::format::read_conversion(text, i, posn);
        // The search goes on from the end of the directive, so the second sign of "%%" is not
        // taken for a new start.
        i = text.find('%', d.end);
        if (!d.reads && !d.width_star && !d.prec_star)
            continue; /* "%%" and "%m" */
        unsigned char next = d.end < text.size() ? static_cast<unsigned char>(text[d.end]) : 0;
        // Setting bit 0x20 folds capitals: 'U' becomes 'u', 20 after 'a'. Anything below 'a' wraps
        // to a huge unsigned number and fails the test, as does the 0 that stands for the end of
        // the text. A byte from 0x80 up belongs to a non-ASCII character and counts as a letter.
        bool before_word = next >= 0x80 || static_cast<unsigned>((next | 0x20) - 'a') < 26u;
        // In "100% sure" the directive is "% s", three bytes with a space in the middle, and 'u'
        // follows, so it passes for prose. "% d" at the end of a text has no letter after it and
        // makes the text a format at once.
        if (d.end - d.begin != 3 || text[d.begin + 1] != ' ' || !before_word)
            return true; /* a directive as formats have them */
        prose = true;
    }
    return !prose; /* only "%%" and "%m", or only percent signs before words */
}

bool can_misread(std::string_view key, std::string_view value, std::string *why)
{
    zo::format::Verdict v;
    if (!zo::format::can_misread(key, value, &v))
        return false;
    *why = verdict_text(v);
    return true;
}

namespace {

/*
** The C library's spellings of the macros on 32- and 64-bit Linux
** targets, by the width after "PRI" and its letter: 8 16 32 64, LEAST8 ..
** LEAST64, FAST8 .. FAST64, MAX, PTR.  Only the length modifier differs.
*/
const char *const pri_widths[] = {"8", "16", "32", "64", "LEAST8", "LEAST16", "LEAST32", "LEAST64",
                                  "FAST8", "FAST16", "FAST32", "FAST64", "MAX", "PTR"};
// Both tables are indexed by the position in pri_widths, so the three arrays must keep the same
// length and order. FAST16, at index 9, is "" here and "l" below.
const char *const pri_ilp32[] = {"", "", "", "ll", "", "", "", "ll", "", "", "", "ll", "ll", ""};
const char *const pri_lp64[] = {"", "", "", "l", "", "", "", "l", "", "l", "l", "l", "l", "l"};

/* text with its known macros spelt with the length modifiers of table. */
std::string expand_pri_with(std::string_view text, const char *const *table)
{
    std::string out;
    size_t from = 0, at = 0, n;
    bool known;
    while (find_pri(text, &at, &n, &known)) {
        std::string_view name = text.substr(at + 1, n - 2);
        size_t w = 0;
        // known is tested first because substr(4) throws for a name shorter than four characters,
        // such as the "b" of "<b>".
        while (known && w < std::size(pri_widths) && name.substr(4) != pri_widths[w])
            w++;
        // With pri_lp64, "%<PRIuPTR>" has its brackets replaced by "l" and the letter name[3],
        // giving "%lu". Brackets that match nothing leave from where it is, so a later append
        // copies them unchanged.
        if (known && w < std::size(pri_widths)) {
            out.append(text.substr(from, at - from));
            out += table[w];
            out += name[3];
            from = at + n;
        }
        at += known ? n : 1;
    }
    out.append(text.substr(from));
    return out;
}

} // namespace

bool can_misread_anywhere(std::string_view key, std::string_view value, std::string *why)
{
    if (!has_pri_macro(key) && !has_pri_macro(value))
        return can_misread(key, value, why);
    static const struct {
        const char *const *table;
        const char *where;
    } targets[] = {{pri_ilp32, "32-bit targets"}, {pri_lp64, "64-bit targets"}};
    // The first target that can misread ends the loop, so a fault on both is reported for 32-bit
    // targets only.
    for (const auto &t : targets)
        if (can_misread(expand_pri_with(key, t.table), expand_pri_with(value, t.table), why)) {
            *why += std::string(" (its <inttypes.h> macros as ") + t.where + " spell them)";
            return true;
        }
    return false;
}

bool msgfmt_refuses(std::string_view key, std::string_view value, bool strict, std::string *why)
{
    zo::format::Verdict v;
    if (zo::format::msgfmt_accepts(key, value, strict, &v))
        return false;
    *why = verdict_text(v);
    return true;
}

CFormat c_format_flag(const std::vector<std::string> &flags)
{
    // Other flags, such as "fuzzy", leave f as it is, and an empty list gives unset.
    CFormat f = CFormat::unset;
    for (const std::string &s : flags) /* the later of two flags counts, as msgfmt has it */
        if (s == "c-format")
            f = CFormat::yes;
        else if (s == "possible-c-format")
            f = CFormat::possible;
        else if (s == "no-c-format" || s == "impossible-c-format")
            f = CFormat::no;
    return f;
}

std::string verdict_text(const zo::format::Verdict &v)
{
    namespace fmt = zo::format;
    std::string vd = named(v.value_dir, v.value_role), kd = named(v.key_dir, v.key_role);
    switch (v.fault) {
    case fmt::Fault::none: break;
    case fmt::Fault::huge_number:
        return format("it numbers an argument above %u", fmt::max_arg);
    case fmt::Fault::mixed:
        return "it reads arguments both by number (%N$) and in order";
    case fmt::Fault::gap:
        // This text goes through format, hence the doubled percent sign; the one for mixed is
        // returned as it stands and needs a single one.
        return format("it reads no argument %u but numbers a later one (a %%N$m numbers one too): "
                      "printf then reads argument %u blind, and built with _FORTIFY_SOURCE it aborts",
                      v.arg, v.arg);
    case fmt::Fault::clash:
        return format("it reads argument %u with two different types", v.arg);
    case fmt::Fault::extra:
        return format("%s here reads argument %u, which the key does not have", vd.c_str(), v.arg);
    case fmt::Fault::key_unclear:
        return format("%s here reads argument %u, which the key reads with no one type", vd.c_str(), v.arg);
    case fmt::Fault::type_differs:
        return format("argument %u is %s in the key but %s here", v.arg, kd.c_str(), vd.c_str());
    case fmt::Fault::value_invalid:
        return vd + " here is no valid printf directive";
    case fmt::Fault::missing:
        return format("argument %u (%s in the key) is not used here", v.arg, kd.c_str());
    }
    return "";
}

std::string mismatch_text(const zo::format::Mismatch &m)
{
    namespace fmt = zo::format;
    switch (m.problem) {
    case fmt::Problem::type_differs:
        return format("argument %u is %s in the key but %s here", m.arg,
                      named(m.key_dir, m.key_role).c_str(), named(m.value_dir, m.value_role).c_str());
    case fmt::Problem::missing:
        return format("argument %u (%s in the key) is not used here", m.arg,
                      named(m.key_dir, m.key_role).c_str());
    case fmt::Problem::extra:
        return format("%s here reads argument %u, which the key does not have",
                      named(m.value_dir, m.value_role).c_str(), m.arg);
    case fmt::Problem::value_malformed:
        // A nonzero arg means an argument read with two types; with 0 the fault lies in the
        // directive itself.
        if (m.arg != 0)
            return format("argument %u is read with two different types here", m.arg);
        return named(m.value_dir, m.value_role) + " here is no valid printf directive";
    case fmt::Problem::key_malformed:
        // This must be asked before arg: a skipped argument has a number too, but no directive to
        // show.
        if (m.key_dir.empty())
            return format("the key is no valid printf format: it skips argument %u", m.arg);
        if (m.arg != 0)
            return format("the key is no valid printf format: it reads argument %u with two "
                          "different types", m.arg);
        return "the key is no valid printf format: " + named(m.key_dir, m.key_role) +
               " is no valid directive";
    case fmt::Problem::none: break;
    }
    return "";
}

} // namespace zocat
