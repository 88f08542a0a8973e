/* SPDX-License-Identifier: MIT */
// The GNU C library's own format parser as a judge of zolocale/format.hpp.
//
// parse_printf_format (<printf.h>, a GNU extension) tells which arguments
// the C library's printf reads for a format and with which type.  For every
// text that format.hpp calls well formed, the judge asks it too, and the two
// must agree on the number of arguments and, argument by argument, on the
// type as va_arg reads it: the same kind and the same width in bytes.  The
// C library's parser records less than printf uses, so the judge compares
// at its level: no signedness; intmax_t, size_t and ptrdiff_t by the
// standard type of their width; %c and %lc alike, %s and %ls alike (a
// character promoted to int, a string pointer); %n's pointer whatever its
// length.  Texts that format.hpp refuses are not
// judged: it is stricter than the C library on purpose (L and q on
// integers, gaps in numbered arguments, one argument read as two types).
//
// Where <printf.h> is missing (another C library), format_oracle_present is
// false and format_oracle_judge accepts everything.
#ifndef ZOLOCALE_FORMAT_ORACLE_H
#define ZOLOCALE_FORMAT_ORACLE_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <wchar.h>

#include <string>
#include <string_view>
#include <vector>

#include <zolocale/format.hpp>

#if defined(__GLIBC__) && __has_include(<printf.h>)
#include <printf.h>
#define ZO_FORMAT_ORACLE 1
#else
#define ZO_FORMAT_ORACLE 0
#endif

constexpr bool format_oracle_present = ZO_FORMAT_ORACLE != 0;

#if ZO_FORMAT_ORACLE
namespace format_oracle_detail {

namespace fmt = zo::format;

// An argument as both sides can say it: the C library's basic type code
// (PA_INT ... PA_DOUBLE, with PA_FLAG_PTR for %n), the width in bytes of an
// integer, and whether a floating one is a long double.
struct ArgType {
    int base = -1;
    bool ptr = false;
    size_t width = 0; // integers only, 0 otherwise
    bool long_double = false;

    bool operator==(const ArgType &o) const
    {
        return base == o.base && ptr == o.ptr && width == o.width && long_double == o.long_double;
    }
};

inline size_t int_width(fmt::Size s)
{
    switch (s) {
    case fmt::Size::none: return sizeof(int);
    case fmt::Size::hh: return sizeof(char);
    case fmt::Size::h: return sizeof(short);
    case fmt::Size::l: return sizeof(long);
    case fmt::Size::ll: return sizeof(long long);
    case fmt::Size::j: return sizeof(intmax_t);
    case fmt::Size::z: return sizeof(size_t);
    case fmt::Size::t: return sizeof(ptrdiff_t);
    case fmt::Size::L: return 0; // never on an integer of a well-formed text
    default: return 0;           // gettext's macros: msgfmt's reading only
    }
}

// What format.hpp says an argument is, in the judge's terms.
inline ArgType ours(fmt::Type t)
{
    ArgType a;
    switch (t.kind) {
    case fmt::Kind::sint:
    case fmt::Kind::uint:
    case fmt::Kind::count:
        a.ptr = t.kind == fmt::Kind::count;
        a.base = t.size == fmt::Size::hh && !a.ptr ? PA_CHAR : PA_INT;
        a.width = a.ptr ? 0 : int_width(t.size);
        break;
    case fmt::Kind::floating:
        a.base = PA_DOUBLE;
        a.long_double = t.size == fmt::Size::L;
        break;
    case fmt::Kind::chr:
    case fmt::Kind::wchr: a.base = PA_CHAR; a.width = sizeof(char); break;
    case fmt::Kind::str:
    case fmt::Kind::wstr: a.base = PA_STRING; break;
    case fmt::Kind::pointer: a.base = PA_POINTER; break;
    case fmt::Kind::none: break;
    }
    return a;
}

// What the judge's reading (read_conversion) says an argument is on this target:
// its classes resolved as the C library resolves them here.
inline ArgType ours_on_target(fmt::Type t)
{
    ArgType a;
    switch (t.kind) {
    case fmt::Kind::sint:
    case fmt::Kind::uint:
        a.base = t.size == fmt::Size::hh ? PA_CHAR : PA_INT;
        a.width = t.size == fmt::Size::L ? (LONG_MAX == LLONG_MAX ? sizeof(int) : sizeof(long long))
                                         : int_width(t.size);
        break;
    case fmt::Kind::count: a.base = PA_INT; a.ptr = true; break;
    case fmt::Kind::floating:
        a.base = PA_DOUBLE;
        a.long_double = t.size == fmt::Size::L || (t.size == fmt::Size::j && sizeof(uintmax_t) > sizeof(unsigned long));
        break;
    case fmt::Kind::chr:
    case fmt::Kind::wchr: a.base = PA_CHAR; a.width = sizeof(char); break;
    case fmt::Kind::str:
    case fmt::Kind::wstr: a.base = PA_STRING; break;
    case fmt::Kind::pointer: a.base = PA_POINTER; break;
    case fmt::Kind::none: break;
    }
    return a;
}

// What the C library says an argument is.
inline ArgType theirs(int code)
{
    ArgType a;
    a.base = code & ~PA_FLAG_MASK;
    a.ptr = (code & PA_FLAG_PTR) != 0;
    if (a.base == PA_WCHAR)
        a.base = PA_CHAR;
    if (a.base == PA_WSTRING)
        a.base = PA_STRING;
    if (a.ptr) {
        a.base = PA_INT; // %n, any length: a pointer
    } else if (a.base == PA_INT) {
        a.width = (code & PA_FLAG_LONG_LONG) ? sizeof(long long)
                  : (code & PA_FLAG_LONG)    ? sizeof(long)
                  : (code & PA_FLAG_SHORT)   ? sizeof(short)
                                             : sizeof(int);
    } else if (a.base == PA_CHAR) {
        a.width = sizeof(char);
    } else if (a.base == PA_DOUBLE) {
        a.long_double = (code & PA_FLAG_LONG_DOUBLE) != 0;
    }
    return a;
}

inline std::string describe(const ArgType &a)
{
    static const char *const names[] = {"int", "char", "wchar", "string", "wstring",
                                        "pointer", "float", "double"};
    std::string s = a.base >= 0 && a.base < PA_LAST ? names[a.base] : "?" + std::to_string(a.base);
    if (a.width != 0)
        s += "/" + std::to_string(a.width);
    if (a.long_double)
        s += "/long";
    if (a.ptr)
        s += "*";
    return s;
}

} // namespace format_oracle_detail
#endif

/*
** Judge one text (no NUL inside): true when format.hpp refuses it or reads
** exactly the arguments that the C library's parser reads.  On a
** disagreement *why (when not null) says what differs.
*/
inline bool format_oracle_judge(std::string_view text, std::string *why)
{
#if ZO_FORMAT_ORACLE
    namespace fmt = zo::format;
    namespace od = format_oracle_detail;
    if (!fmt::check(text, text, nullptr))
        return true; // malformed for us: no claim to judge
    fmt::Shape sh = fmt::shape(text);
    std::vector<od::ArgType> mine;
    fmt::detail::Args args(text, sh.numbered);
    for (size_t i = 0; i < sh.args; i++)
        mine.push_back(od::ours(args.next().type));

    std::string z(text); // the C library wants a terminated string
    size_t n = parse_printf_format(z.c_str(), 0, nullptr);
    std::vector<int> codes(n + 1);
    parse_printf_format(z.c_str(), n, codes.data());
    if (n != mine.size()) {
        if (why != nullptr)
            *why = "argument count " + std::to_string(mine.size()) + ", the C library's " +
                   std::to_string(n);
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        od::ArgType t = od::theirs(codes[i]);
        if (!(t == mine[i])) {
            if (why != nullptr)
                *why = "argument " + std::to_string(i + 1) + ": " + od::describe(mine[i]) +
                       ", the C library's " + od::describe(t);
            return false;
        }
    }
    return true;
#else
    (void)text;
    (void)why;
    return true;
#endif
}

/*
** Judge how zo::format::read_conversion reads one text (no NUL inside), malformed
** directives included: the number of arguments printf reaches and,
** argument by argument, the type the C library's parser assigns it last
** (it keeps the last of two readers), or none where no directive reads it.
** This is the reading that can_misread rests on, so every text is judged,
** except one numbering an argument above max_arg (the judge refuses those
** without reading on).  True when both agree; *why says what differs.
*/
inline bool format_oracle_reading(std::string_view text, std::string *why)
{
#if ZO_FORMAT_ORACLE
    namespace fmt = zo::format;
    namespace od = format_oracle_detail;
    fmt::Reading r = fmt::read_format(text);
    if (r.huge)
        return true;
    std::string z(text);
    size_t n = parse_printf_format(z.c_str(), 0, nullptr);
    if (n != r.count) {
        if (why != nullptr)
            *why = "argument count " + std::to_string(r.count) + ", the C library's " + std::to_string(n);
        return false;
    }
    const int unset = PA_LAST + 100;
    std::vector<int> codes(n + 1, unset);
    parse_printf_format(z.c_str(), n, codes.data());
    for (size_t i = 0; i < n; i++) {
        fmt::ArgRead a = fmt::detail::arg_read(text, static_cast<unsigned>(i + 1), false);
        if (!a.found || codes[i] == unset) {
            if (a.found != (codes[i] != unset)) {
                if (why != nullptr)
                    *why = "argument " + std::to_string(i + 1) + (a.found ? " read here" : " unread here") +
                           ", the C library's " + (a.found ? "leaves it unread" : "reads it");
                return false;
            }
            continue;
        }
        od::ArgType mine = od::ours_on_target(a.last), t = od::theirs(codes[i]);
        if (!(t == mine)) {
            if (why != nullptr)
                *why = "argument " + std::to_string(i + 1) + ": " + od::describe(mine) + ", the C library's " +
                       od::describe(t);
            return false;
        }
    }
    return true;
#else
    (void)text;
    (void)why;
    return true;
#endif
}

/*
** What the C library's parser alone says of value as the format of a call
** that passes key's arguments, without zolocale's judge: false (with *why)
** when value reads more arguments than key, one of them with another type
** than key's (kind and width as the parser reports them: it cannot tell
** signedness, nor %ls from %s), leaves one untyped below a higher one (a
** gap: printf reads it blind), holds a %n the key lacks, or numbers an
** argument above NL_ARGMAX.  A necessary condition for
** safety, so that whatever import writes must pass it.
*/
inline bool format_oracle_safe(std::string_view key, std::string_view value, std::string *why)
{
#if ZO_FORMAT_ORACLE
    namespace od = format_oracle_detail;
    const int unset = PA_LAST + 100;
    const size_t most = 4096; // NL_ARGMAX: more is refused, not read
    auto types = [&](std::string_view t) {
        std::string z(t.substr(0, t.find('\0')));
        size_t n = parse_printf_format(z.c_str(), 0, nullptr);
        if (n > most)
            return std::vector<int>(most + 1, unset);
        std::vector<int> codes(n, unset);
        if (n != 0)
            parse_printf_format(z.c_str(), n, codes.data());
        return codes;
    };
    std::vector<int> k = types(key), v = types(value);
    auto fail = [&](const std::string &w) {
        if (why != nullptr)
            *why = w;
        return false;
    };
    if (v.size() > most)
        return fail("numbers an argument above NL_ARGMAX");
    if (k.size() > most)
        return true; // a key that no printf reads: nothing to judge against
    if (v.size() > k.size())
        return fail("reads " + std::to_string(v.size()) + " arguments, the key passes " + std::to_string(k.size()));
    for (size_t i = 0; i < v.size(); i++) {
        if (v[i] == unset)
            return fail("argument " + std::to_string(i + 1) + " unread below a higher one");
        if (k[i] == unset || !(od::theirs(k[i]) == od::theirs(v[i])))
            return fail("argument " + std::to_string(i + 1) + " read as another type");
    }
    return true;
#else
    (void)key;
    (void)value;
    (void)why;
    return true;
#endif
}

// ---- A generator of formats, mostly well formed ------------------------

// xorshift64*: the same formats from the same seed on every target.
struct FormatRng {
    uint64_t s;
    explicit FormatRng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return static_cast<uint32_t>((s * 0x2545F4914F6CDD1Dull) >> 32);
    }
    uint32_t below(uint32_t n) { return next() % n; }
    bool chance(uint32_t percent) { return below(100) < percent; }
};

// One format: literal pieces and up to five directives, numbered (from
// 1..4, so that some texts have gaps or clashes) or not, with every flag,
// width, precision, length and conversion in the grammar and now and then
// a character outside it.
inline std::string random_format(FormatRng &r)
{
    static const char *const lengths[] = {"", "", "", "hh", "h", "l", "ll", "L", "q", "j", "z", "Z", "t", "hl", "lL", "w8"};
    static const char convs[] = "diouxXeEfFgGaAcspnCSm%bBy";
    static const char junk[] = "yb$k*.#lH0";
    std::string s;
    bool numbered = r.chance(35);
    int ndir = static_cast<int>(r.below(numbered ? 4 : 6));
    auto number = [&](std::string &out) {
        if (r.chance(3))
            out += std::to_string(r.below(2) ? 0 : 9999999999ull - r.below(3)); // 0$ and one past int
        else
            out += std::to_string(1 + r.below(4));
        out += '$';
    };
    for (int k = 0; k < ndir; k++) {
        if (r.chance(40))
            s += r.chance(50) ? "ab " : " ";
        s += '%';
        if (numbered && !r.chance(3))
            number(s);
        else if (!numbered && r.chance(2))
            number(s);
        for (int f = static_cast<int>(r.below(3)); f > 0; f--)
            s += "-+ #0'I"[r.below(7)];
        // A width, then maybe a precision: digits, "*" or "*N$", or none.
        auto amount = [&](uint32_t choices, uint32_t most) {
            switch (r.below(choices)) {
            case 0: s += std::to_string(r.below(most)); break;
            case 1:
                s += '*';
                if (numbered)
                    number(s);
                break;
            default: break;
            }
        };
        amount(5, 30);
        if (r.chance(30)) {
            s += '.';
            amount(3, 10);
        }
        s += lengths[r.below(sizeof lengths / sizeof lengths[0])];
        if (r.chance(2))
            s += junk[r.below(sizeof junk - 1)];
        else if (!r.chance(1)) // and now and then the text just ends
            s += convs[r.below(sizeof convs - 1)];
    }
    if (r.chance(30))
        s += " cd";
    return s;
}

#endif
