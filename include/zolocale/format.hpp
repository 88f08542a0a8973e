// SPDX-License-Identifier: MIT
/*
** zolocale/format.hpp: the printf directive check.  It parses printf
** format directives and decides whether a translated text can stand in
** for its key as a printf format; it formats nothing itself (the name is
** kept for its users, zolocale.hpp's tr_format and zocat).
**
** A translation used as a format must read exactly the arguments that the
** program passes for the key's format: the same number, each with the same
** type.  Anything else is undefined behaviour (a crash at best).  This
** header reads both texts as printf formats in the grammar of the GNU C
** library and compares the arguments they read.
**
** Two readings live here.  check(), compatible() and is_format() read
** the grammar of ISO C strictly (rules 2 to 6 below): a translation fits
** only when it reads exactly the key's arguments.  The judge at the end of
** this header (can_misread, msgfmt_accepts) is what zolocale.hpp's
** formatting calls and every zocat command ask: it reads each directive as
** the C library's printf reads it, malformed ones included, and answers
** the two questions "can printf misread the key's arguments with it?" and
** "would msgfmt -c accept it?".
**
** Rules:
**  1. Everything is a pure function of its arguments: header-only, C++17,
**     constexpr, noexcept, no allocation, no exceptions, no RTTI, no
**     global state.  Results that refer to text are views into the
**     caller's strings and live as long as those.
**  2. A directive is  % [N$] [flags] [width] [.precision] [length] conv
**     with flags from "-+ #0'I", width digits, "*" or "*N$", precision
**     ".", ".digits", ".*" or ".*N$", length hh h l ll L j z Z t and conv
**     one of d i o u x X e E f F g G a A c s p n C S m %.  "%%" is a
**     literal percent sign and only that spelling is; "%m" prints the
**     error text of errno and reads no argument (but a "*" width or
**     precision of its own).  L belongs to the floating conversions only:
**     on d i o u x X n it is malformed, and so is q everywhere.  ISO C
**     leaves those undefined, and the GNU C library reads them as long
**     long in one pass and as int in its numbered-argument pass
**     ("%1$Ld"), so no translation may rely on either.
**  3. Arguments are compared by the type a conversion reads, so d and i
**     agree, o u x X agree, all floating conversions agree, and C is lc,
**     S is ls, Z is z.  Signedness and length
**     modifiers count: %d differs from %u, %ld, %hd and %zd.  Flags, width
**     and precision digits are free.  A "*" width or precision reads an
**     int of its own, before the conversion's argument.
**  4. A text either numbers all its arguments (%2$s %1$d, widths *N$) or
**     none; a mix, a number 0 or above 4096 (the C library's NL_ARGMAX),
**     a gap in the numbers, or one number read as two types is malformed.
**     "%%" and "%m" fit into both kinds.
**  5. A value is compatible with a key when both are well formed and the
**     value reads the key's arguments, each with the key's type, in any
**     order its numbers choose, and nothing more.  A value that skips an
**     argument is not compatible either: the translation would lose it.
**  6. "%n" writes through its argument.  A value may only have it where
**     the key has it for the same argument with the same length: rule 5
**     already says exactly that, since no other type equals it.
**
** Cost: one pass over each text when both are well formed, unnumbered and
** compatible; otherwise a second, and a numbered text is searched once per
** argument.
*/
#ifndef ZOLOCALE_FORMAT_HPP
#define ZOLOCALE_FORMAT_HPP

#include <cstddef>
#include <string_view>

namespace zo::format {

// What an argument is, as the conversion's va_arg reads it.
enum class Kind : unsigned char {
    none,     // no argument (%%, %m, or the end of the arguments)
    sint,     // d i, and every "*"
    uint,     // o u x X
    floating, // e E f F g G a A
    chr,      // c (an int)
    wchr,     // lc C (a wint_t)
    str,      // s (a const char *)
    wstr,     // ls S (a const wchar_t *)
    pointer,  // p (a void *)
    count,    // n (a pointer to an integer of the length's size)
};

// The length modifier as it changes the type; spellings of one type share
// a value (z Z).  L is long double, and only on floating conversions.
enum class Size : unsigned char {
    none, hh, h, l, ll, j, z, t, L,
    // gettext's <inttypes.h> macros as msgfmt -c reads them (%<PRIu64>);
    // PRIdMAX is j.
    bits8, bits16, bits32, bits64, least8, least16, least32, least64, fast8, fast16, fast32, fast64, ptr,
};

// The type an argument is read with.
struct Type {
    Kind kind = Kind::none; // what it is
    Size size = Size::none; // its width, for integers and floating
};

constexpr bool operator==(Type a, Type b) noexcept { return a.kind == b.kind && a.size == b.size; }
constexpr bool operator!=(Type a, Type b) noexcept { return !(a == b); }

// The largest argument number a directive may give.
constexpr unsigned max_arg = 4096;

// One directive of a text, as parse_directive found it.
struct Directive {
    std::size_t begin = 0;  // offset of its '%'
    std::size_t end = 0;    // offset one past its conversion character
    unsigned pos = 0;       // N of "%N$", 0 when not numbered
    bool width_star = false;     // the width is "*" or "*N$"
    unsigned width_pos = 0;      // N of "*N$", 0 otherwise
    bool prec_star = false;      // the precision is ".*" or ".*N$"
    unsigned prec_pos = 0;       // N of ".*N$", 0 otherwise
    char conv = 0;          // the conversion character ('%' for "%%")
    Type type;              // what the conversion reads (Kind::none for %% and %m)

    // Whether any part of it is numbered ("%N$", "*N$").
    constexpr bool numbered() const noexcept { return pos != 0 || width_pos != 0 || prec_pos != 0; }
    // Whether it reads no argument and so fits any text ("%*m" reads its width).
    constexpr bool neutral() const noexcept
    {
        return conv == '%' || (conv == 'm' && !width_star && !prec_star);
    }
    // Its text, within the text it came from.
    constexpr std::string_view text(std::string_view in) const noexcept
    {
        return std::string_view(in.data() + begin, end - begin);
    }
};

// What kept a value from being compatible with its key (see check()).
enum class Problem : unsigned char {
    none,            // compatible
    key_malformed,   // the key is no valid format: key_dir is the culprit
    value_malformed, // the value is no valid format: value_dir is the culprit
    type_differs,    // argument arg has another type in the value
    missing,         // the value does not read the key's argument arg
    extra,           // the value reads an argument arg that the key has not
};

// How a directive reads an argument.
enum class Role : unsigned char { conversion, width, precision };

// The first difference between a key and a value, in argument order.
struct Mismatch {
    Problem problem = Problem::none;
    unsigned arg = 0;                 // the argument concerned (from 1), 0 for malformed texts
    std::string_view key_dir;         // the key's directive reading it (empty when none)
    Role key_role = Role::conversion; // how key_dir reads it
    std::string_view value_dir;       // the value's directive reading it (empty when none)
    Role value_role = Role::conversion;
};

namespace detail {

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr bool is_flag(char c) noexcept
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'' || c == 'I';
}

// Read "N$" at i (N from 1 to max_arg, no leading zero).  On success put N
// in n, move i past the '$' and return true; otherwise leave i alone.
constexpr bool read_pos(std::string_view s, std::size_t &i, unsigned &n) noexcept
{
    std::size_t j = i;
    unsigned v = 0;
    if (j >= s.size() || s[j] < '1' || s[j] > '9')
        return false;
    for (; j < s.size() && is_digit(s[j]); j++)
        if (v <= max_arg) // stop growing once too large: no overflow
            v = v * 10 + static_cast<unsigned>(s[j] - '0');
    if (j >= s.size() || s[j] != '$' || v > max_arg)
        return false;
    n = v;
    i = j + 1;
    return true;
}

// Skip the digits at i.
constexpr void skip_digits(std::string_view s, std::size_t &i) noexcept
{
    while (i < s.size() && is_digit(s[i]))
        i++;
}

// Read a "*" or "*N$" at i (i on the '*').  Sets star and pos; false when
// digits follow the '*' without a '$'.
constexpr bool read_star(std::string_view s, std::size_t &i, bool &star, unsigned &pos) noexcept
{
    star = true;
    i++;
    if (read_pos(s, i, pos))
        return true;
    return i >= s.size() || !is_digit(s[i]);
}

// Read the length modifier at i, if any, and move i past it.
constexpr Size read_length(std::string_view s, std::size_t &i) noexcept
{
    auto at = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    switch (at(i)) {
    case 'h':
        if (at(i + 1) == 'h') {
            i += 2;
            return Size::hh;
        }
        i++;
        return Size::h;
    case 'l':
        if (at(i + 1) == 'l') {
            i += 2;
            return Size::ll;
        }
        i++;
        return Size::l;
    case 'L':
    case 'q':
        i++;
        return Size::L; // ll on integers, long double on floating
    case 'j': i++; return Size::j;
    case 'z':
    case 'Z': i++; return Size::z;
    case 't': i++; return Size::t;
    default: return Size::none;
    }
}

// Put in t the type that conversion conv reads with length size (q and L
// arrive as L, lenchar tells them apart); false when the pair is no valid
// directive (see rule 2 for L and q).
constexpr bool type_of(char conv, Size size, char lenchar, Type &t) noexcept
{
    switch (conv) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'n':
        // L and q on an integer: undefined in ISO C, read two ways by glibc.
        t.kind = conv == 'n' ? Kind::count : (conv == 'd' || conv == 'i') ? Kind::sint : Kind::uint;
        t.size = size;
        return size != Size::L;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        t.kind = Kind::floating;
        t.size = size == Size::L && lenchar == 'L' ? Size::L : Size::none;
        return size == Size::none || size == Size::l || (size == Size::L && lenchar == 'L');
    case 'c':
    case 's':
        t.kind = size == Size::l ? (conv == 'c' ? Kind::wchr : Kind::wstr)
                                 : (conv == 'c' ? Kind::chr : Kind::str);
        return size == Size::none || size == Size::l;
    case 'C': t.kind = Kind::wchr; return size == Size::none;
    case 'S': t.kind = Kind::wstr; return size == Size::none;
    case 'p': t.kind = Kind::pointer; return size == Size::none;
    case 'm': return size == Size::none;
    default: return false;
    }
}

} // namespace detail

/*
** Parse the directive whose '%' is at offset at of text.  Fill d and return
** true when it is well formed (see rule 2; "%%" included); return false for
** a malformed one, with d.begin and d.end spanning what was read (at least
** the '%').  at must be the offset of a '%' in text.
*/
constexpr bool parse_directive(std::string_view text, std::size_t at, Directive &d) noexcept
{
    using namespace detail;
    d = Directive{};
    d.begin = at;
    std::size_t i = at + 1;
    // A malformed directive ends after the character that spoils it,
    // unless that is the '%' of the next one.
    auto fail = [&]() {
        d.end = i < text.size() && text[i] != '%' ? i + 1 : i;
        return false;
    };
    if (i < text.size() && text[i] == '%') {
        d.conv = '%';
        d.end = i + 1;
        return true;
    }
    read_pos(text, i, d.pos);
    while (i < text.size() && is_flag(text[i]))
        i++;
    if (i < text.size() && text[i] == '*') {
        if (!read_star(text, i, d.width_star, d.width_pos))
            return fail();
    } else {
        skip_digits(text, i);
    }
    if (i < text.size() && text[i] == '.') {
        i++;
        if (i < text.size() && text[i] == '*') {
            if (!read_star(text, i, d.prec_star, d.prec_pos))
                return fail();
        } else {
            skip_digits(text, i);
        }
    }
    char lenchar = i < text.size() ? text[i] : '\0';
    Size size = read_length(text, i);
    if (i >= text.size())
        return fail();
    d.conv = text[i];
    if (d.conv == '%' || !type_of(d.conv, size, lenchar, d.type))
        return fail();
    d.end = i + 1;
    // Numbered or not, all of a directive is the one or the other.
    bool pos = d.pos != 0;
    if ((d.width_star && (d.width_pos != 0) != pos) || (d.prec_star && (d.prec_pos != 0) != pos))
        return false;
    return !(d.conv == 'm' && pos); // %m has no argument to number
}

// The whole of a text read as a format (see shape()).
struct Shape {
    bool ok = true;           // well formed, as far as one pass can tell
    bool numbered = false;    // it numbers its arguments
    bool directives = false;  // it has a conversion other than "%%"
    std::size_t args = 0;     // arguments read (the highest number when numbered)
    Directive bad;            // the first malformed directive, when !ok
};

/*
** Read all of text as a format.  Gaps and clashes among numbered arguments
** need a search per argument and are left to check(); everything else that
** makes a text malformed sets ok to false, with the first culprit in bad.
*/
[[nodiscard]] constexpr Shape shape(std::string_view text) noexcept
{
    Shape sh;
    bool seen_unnumbered = false;
    for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i)) {
        Directive d;
        bool good = parse_directive(text, i, d);
        i = d.end;
        if (good && d.conv == '%')
            continue;
        if (good)
            sh.directives = true;
        if (good && !d.neutral()) {
            if (d.numbered()) {
                sh.numbered = true;
                sh.args = d.pos > sh.args ? d.pos : sh.args;
                sh.args = d.width_pos > sh.args ? d.width_pos : sh.args;
                sh.args = d.prec_pos > sh.args ? d.prec_pos : sh.args;
            } else {
                seen_unnumbered = true;
                sh.args += (d.width_star ? 1u : 0u) + (d.prec_star ? 1u : 0u) +
                           (d.type.kind != Kind::none ? 1u : 0u);
            }
        }
        if (sh.ok && (!good || (sh.numbered && seen_unnumbered))) {
            sh.ok = false;
            sh.bad = d;
        }
    }
    return sh;
}

/*
** True when text, read as a format, has a well-formed conversion other than
** "%%" (so it takes arguments or prints errno's text).  Malformed
** directives are not conversions: "100%" has none.
*/
[[nodiscard]] constexpr bool has_directives(std::string_view text) noexcept
{
    for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i)) {
        Directive d;
        if (parse_directive(text, i, d) && d.conv != '%')
            return true;
        i = d.end;
    }
    return false;
}

namespace detail {

// One argument as a text reads it.
struct Slot {
    Type type;                   // how it is read (Kind::none when not at all)
    Role role = Role::conversion;
    std::string_view dir;        // the directive reading it
    bool clash = false;          // two directives read it with different types
};

// The arguments of a text in order 1, 2, ...: one pass through an
// unnumbered text, a search of the whole text per argument of a numbered one.
class Args {
  public:
    constexpr Args(std::string_view text, bool numbered) noexcept : text_(text), numbered_(numbered) {}

    // Argument n; calls must come with n = 1, 2, 3, ... in turn.
    constexpr Slot next() noexcept
    {
        n_++;
        return numbered_ ? find(n_) : step();
    }

    // Whether an unnumbered reading met a malformed or numbered directive
    // so far: its arguments then do not mean what next() said.
    constexpr bool irregular() const noexcept { return irregular_; }

  private:
    // The next argument of an unnumbered text.
    constexpr Slot step() noexcept
    {
        Slot s;
        while (s.type.kind == Kind::none) {
            if (part_ == 0 && !load())
                return s;
            s.dir = d_.text(text_);
            int part = part_;
            part_ = part_ == 3 ? 0 : part_ + 1;
            if (part == 1 && d_.width_star) {
                s.type = Type{Kind::sint, Size::none};
                s.role = Role::width;
            } else if (part == 2 && d_.prec_star) {
                s.type = Type{Kind::sint, Size::none};
                s.role = Role::precision;
            } else if (part == 3) {
                s.type = d_.type; // none for "%*m": read on
                s.role = Role::conversion;
            }
        }
        return s;
    }

    // Move to the next directive that reads arguments; false at the end.
    // A malformed or numbered directive on the way sets irregular_.
    constexpr bool load() noexcept
    {
        for (std::size_t i = text_.find('%', at_); i != std::string_view::npos; i = text_.find('%', at_)) {
            bool good = parse_directive(text_, i, d_);
            at_ = d_.end;
            irregular_ = irregular_ || !good || d_.numbered();
            if (good && !d_.neutral()) {
                part_ = 1;
                return true;
            }
        }
        at_ = text_.size();
        return false;
    }

    // Argument n of a numbered text: its first reader, and whether another
    // reads it with a different type.
    constexpr Slot find(unsigned n) const noexcept
    {
        Slot s;
        for (std::size_t i = text_.find('%'); i != std::string_view::npos; i = text_.find('%', i)) {
            Directive d;
            bool good = parse_directive(text_, i, d);
            i = d.end;
            if (!good || d.neutral())
                continue;
            const struct { unsigned pos; Role role; Type type; } reads[] = {
                {d.width_pos, Role::width, Type{Kind::sint, Size::none}},
                {d.prec_pos, Role::precision, Type{Kind::sint, Size::none}},
                {d.pos, Role::conversion, d.type},
            };
            for (const auto &r : reads) {
                if (r.pos != n)
                    continue;
                if (s.type.kind == Kind::none) {
                    s.type = r.type;
                    s.role = r.role;
                    s.dir = d.text(text_);
                } else if (s.type != r.type) {
                    s.clash = true;
                }
            }
        }
        return s;
    }

    std::string_view text_;
    bool numbered_;
    unsigned n_ = 0;        // the argument last returned
    std::size_t at_ = 0;    // where load() goes on
    Directive d_;           // the directive step() is in
    int part_ = 0;          // 1 width, 2 precision, 3 conversion of d_; 0 none
    bool irregular_ = false; // see irregular()
};

// True when both texts are unnumbered, well formed and read the same
// arguments: one pass over each, the common case of check().  False says
// nothing: check() then looks closer.
constexpr bool same_unnumbered(std::string_view key, std::string_view value) noexcept
{
    Args ka(key, false), va(value, false);
    while (true) {
        Slot k = ka.next(), v = va.next();
        if (ka.irregular() || va.irregular() || k.type != v.type)
            return false;
        if (k.type.kind == Kind::none)
            return true; // both read to their end
    }
}

} // namespace detail

namespace detail {

// The first difference between key and value in argument order (malformed
// texts first) into m; m.problem stays none when value is compatible.
// check() without its shortcut.
constexpr void examine(std::string_view key, std::string_view value, Mismatch &m) noexcept
{
    Shape ks = shape(key);
    Shape vs = shape(value);
    if (!ks.ok || !vs.ok) {
        m.problem = ks.ok ? Problem::value_malformed : Problem::key_malformed;
        (ks.ok ? m.value_dir : m.key_dir) = (ks.ok ? vs.bad.text(value) : ks.bad.text(key));
        return;
    }
    Args ka(key, ks.numbered), va(value, vs.numbered);
    std::size_t n = ks.args > vs.args ? ks.args : vs.args;
    unsigned arg = 0; // i as m.arg holds it (no cast: on 32-bit targets it is the same type)
    for (std::size_t i = 1; i <= n && m.problem == Problem::none; i++) {
        Slot k = ka.next(), v = va.next();
        m.arg = ++arg;
        m.key_dir = k.dir;
        m.key_role = k.role;
        m.value_dir = v.dir;
        m.value_role = v.role;
        // Below its count a text reads every argument, unless it is
        // numbered and skips one: that is a gap.
        if (k.clash || (k.type.kind == Kind::none && i <= ks.args))
            m.problem = Problem::key_malformed;
        else if (v.clash)
            m.problem = Problem::value_malformed;
        else if (k.type.kind == Kind::none && v.type.kind != Kind::none)
            m.problem = Problem::extra;
        else if (k.type.kind == Kind::none)
            continue; // a gap of the value beyond the key's arguments
        else if (v.type.kind == Kind::none)
            m.problem = Problem::missing;
        else if (k.type != v.type)
            m.problem = Problem::type_differs;
    }
}

} // namespace detail

/*
** True when value can be used as a printf format with the arguments that
** key as a format takes (rules 3 to 6).  When it cannot and why is not
** null, *why gets the first difference in argument order (malformed texts
** first); *why is left alone otherwise.
*/
[[nodiscard]] constexpr bool check(std::string_view key, std::string_view value, Mismatch *why) noexcept
{
    if (detail::same_unnumbered(key, value))
        return true;
    Mismatch m;
    detail::examine(key, value, m);
    if (m.problem == Problem::none)
        return true;
    if (why != nullptr)
        *why = m;
    return false;
}

// True when value can be used as a printf format with key's arguments.
[[nodiscard]] constexpr bool compatible(std::string_view key, std::string_view value) noexcept
{
    return check(key, value, nullptr);
}

/*
** True when text is a printf format as gettext's tools decide it (a
** possible c-format): it is well formed as a whole (rules 2 and 4, its
** numbered arguments each read, with one type) and has a conversion other
** than "%%".  "100%", "50%% off" and the strftime format "%Y-%m-%d" are
** none; "%d%%" and "%2$s %1$s" are.
*/
[[nodiscard]] constexpr bool is_format(std::string_view text) noexcept
{
    return has_directives(text) && check(text, text, nullptr);
}

// ---------------------------------------------------------------------------
// The judge of a translation.  Everything above reads the grammar that ISO C
// and gettext's tools define; what follows reads a text exactly as the GNU
// C library's printf does (its parse_printf_format), malformed directives
// included, and answers the two questions asked of every translation:
//
//  a. can_misread(key, value): can printf, called with the arguments that
//     key passes, read one that is not there, or one as another type, when
//     value is its format?  The program's arguments are what key reads, as
//     printf reads key (the compiler checks them against it).  value may
//     leave trailing arguments unread; it may not read an argument beyond
//     key's, read one with another type (an integer's signedness aside:
//     va_arg allows it), read one with two types, skip one below a higher
//     number (printf then reads it blind, and _FORTIFY_SOURCE aborts: so
//     "%1$s : %2$m" for "%s : %m"), mix numbered and unnumbered arguments,
//     or number one above max_arg.  A %n writes through its argument: it
//     fits only where the key has a %n of the same length for that
//     argument (the C library's help texts list "%n" in key and
//     translation alike).  A value that reads no argument at all is
//     always safe: prose whose '%' signs read nothing ("100%", "50 %-Rabatt",
//     "%%") fits any key, and a key that is no format ("Thermostat") takes
//     only such a value.  How printf reads a directive is what the C
//     library's own parser says, not what the standard allows: "%hs", "%Ls",
//     "%qs", "%hhs", "%Lp", "%hp", "%hf" read a string, pointer or double;
//     "%Ld" and "%qd" an integer that is long long on 32-bit targets and int
//     on 64-bit ones (so a class of its own); "%zs", "%ts", "%js", "%lls" a
//     string that is wide where the length is long ("%ls"); "%b" an
//     unsigned int; "%*%" and "%*y" their width.  Where that differs among
//     targets the class equals only itself.
//
//  b. msgfmt_accepts(key, value, strict): would msgfmt -c accept value as
//     the translation of key in an entry marked c-format?  Its rules: when
//     key is no valid format, nothing is checked; value must be one (every
//     directive complete, with a conversion of d i o u x X e E f F g G a A c
//     s C S p n m or % (which reads nothing but a "*" width or precision,
//     and whose number, as that of %m, counts for nothing), no flag 'I' in
//     the key (a translation may add it), arguments numbered all or none,
//     without a gap or
//     one number read as two types); then it reads key's arguments with
//     key's types (signedness and length count; of several length
//     modifiers the last counts, "hh" and "ll" aside, L and q are ll, and a
//     length the conversion does not use is ignored: "%hs" is "%s", "%hf"
//     is "%f", "%Ld" is "%lld", "%Ls" is "%ls"), all of them when strict, a
//     first part of them otherwise (a
//     plural form that the rule picks for few counts: see zocat's plural
//     check).  "%N$m" reads nothing and its number is not counted.
//
// Every caller (zocat import, export, compare, check, and zolocale.hpp's
// formatting calls) asks these two, so all give one answer for one text.

// A length modifier as spelt.
enum class Length : unsigned char { none, hh, h, l, ll, L, q, j, z, Z, t };

// One directive as printf reads it (see read_conversion).
struct Conversion {
    std::size_t begin = 0;   // offset of its '%'
    std::size_t end = 0;     // one past its conversion character (the text's end when it ends inside)
    unsigned pos = 0;        // N of "%N$", 0 when none
    bool width_star = false; // "*" or "*N$"
    unsigned width_pos = 0;  // N of "*N$"
    bool prec_star = false;  // ".*" or ".*N$"
    unsigned prec_pos = 0;   // N of ".*N$"
    bool huge = false;       // a number above max_arg (or past int), which no check accepts
    Length length = Length::none;
    char conv = 0;           // the conversion character; '\0' when the text ends first
    bool reads = false;      // the conversion reads an argument
    Type type;               // what it reads, when it reads
    unsigned width_arg = 0;  // the argument (from 1) its width reads, 0 for none
    unsigned prec_arg = 0;   // likewise its precision
    unsigned data_arg = 0;   // likewise its conversion
    bool i18n = false;       // it has the flag 'I'
    std::size_t len_at = 0;  // offset of its length modifier (or conversion)

    constexpr bool numbered() const noexcept { return pos != 0 || width_pos != 0 || prec_pos != 0; }
    constexpr std::string_view text(std::string_view in) const noexcept
    {
        return std::string_view(in.data() + begin, end - begin);
    }
};

namespace detail {

constexpr int int_max = static_cast<int>(~0u >> 1);

// The C library's read_int: the digits at s[i] (a digit), -1 past INT_MAX.
constexpr int read_int(std::string_view s, std::size_t &i) noexcept
{
    int r = s[i] - '0';
    while (++i < s.size() && is_digit(s[i]))
        if (r >= 0) {
            int d = s[i] - '0';
            r = int_max / 10 < r || int_max - d < r * 10 ? -1 : r * 10 + d;
        }
    return r;
}

constexpr Size size_of(Length l) noexcept
{
    switch (l) {
    case Length::none: return Size::none;
    case Length::hh: return Size::hh;
    case Length::h: return Size::h;
    case Length::l: return Size::l;
    case Length::ll: return Size::ll;
    case Length::L:
    case Length::q: return Size::L;
    case Length::j: return Size::j;
    case Length::z:
    case Length::Z: return Size::z;
    case Length::t: return Size::t;
    }
    return Size::none;
}

// What printf reads for conversion conv with length l (see the judge's a).
constexpr bool printf_type(char conv, Length l, Type &t) noexcept
{
    bool wide = l == Length::l || l == Length::ll || l == Length::j;
    Size odd = l == Length::z || l == Length::Z ? Size::z : l == Length::t ? Size::t : Size::none;
    switch (conv) {
    case 'd': case 'i': t = Type{Kind::sint, size_of(l)}; return true;
    case 'o': case 'u': case 'x': case 'X': case 'b': case 'B': t = Type{Kind::uint, size_of(l)}; return true;
    case 'n': t = Type{Kind::count, size_of(l)}; return true;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        t = Type{Kind::floating, l == Length::L || l == Length::q || l == Length::ll ? Size::L
                                 : l == Length::j                                    ? Size::j
                                                                                     : Size::none};
        return true;
    case 'c': t = wide ? Type{Kind::wchr, Size::none} : Type{Kind::chr, odd}; return true;
    case 's': t = wide ? Type{Kind::wstr, Size::none} : Type{Kind::str, odd}; return true;
    case 'C': t = Type{Kind::wchr, Size::none}; return true;
    case 'S': t = Type{Kind::wstr, Size::none}; return true;
    case 'p': t = Type{Kind::pointer, Size::none}; return true;
    default: return false; // %m, %%, an unknown character, the end: no argument
    }
}

// A text up to its first NUL, where printf stops reading it.
constexpr std::string_view until_nul(std::string_view s) noexcept
{
    std::size_t z = s.find('\0');
    return z == std::string_view::npos ? s : s.substr(0, z);
}

} // namespace detail

/*
** Read the directive whose '%' is at offset at of text as printf reads it.
** posn counts the arguments read by order so far (0 before the first
** directive): a "*" or a conversion without a number takes the next.
*/
constexpr Conversion read_conversion(std::string_view s, std::size_t at, unsigned &posn) noexcept
{
    using namespace detail;
    Conversion d;
    d.begin = at;
    std::size_t i = at + 1;
    auto c = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    // "N$" at i: true (i past the '$') when the C library takes it as a number.
    auto number = [&](std::size_t &k, unsigned &out) {
        if (!is_digit(c(k)))
            return false;
        std::size_t j = k;
        int n = read_int(s, j);
        if (n == 0 || c(j) != '$')
            return false;
        k = j + 1;
        if (n > 0 && static_cast<unsigned>(n) <= max_arg)
            out = static_cast<unsigned>(n);
        else
            d.huge = true;
        return n != -1;
    };
    auto star = [&](bool &is, unsigned &p, unsigned &arg) {
        is = true;
        std::size_t begin = ++i;
        if (number(i, p))
            arg = p;
        else {
            arg = ++posn;
            i = begin;
        }
    };
    bool positional = number(i, d.pos);
    for (; is_flag(c(i)); i++)
        d.i18n = d.i18n || c(i) == 'I';
    if (c(i) == '*')
        star(d.width_star, d.width_pos, d.width_arg);
    else if (is_digit(c(i)))
        read_int(s, i);
    if (c(i) == '.') {
        i++;
        if (c(i) == '*')
            star(d.prec_star, d.prec_pos, d.prec_arg);
        else if (is_digit(c(i)))
            read_int(s, i);
    }
    d.len_at = i;
    switch (c(i++)) {
    case 'h':
        d.length = c(i) == 'h' ? Length::hh : Length::h;
        i += d.length == Length::hh;
        break;
    case 'l':
        d.length = c(i) == 'l' ? Length::ll : Length::l;
        i += d.length == Length::ll;
        break;
    case 'L': d.length = Length::L; break;
    case 'q': d.length = Length::q; break;
    case 'j': d.length = Length::j; break;
    case 'z': d.length = Length::z; break;
    case 'Z': d.length = Length::Z; break;
    case 't': d.length = Length::t; break;
    default: i--; break;
    }
    d.conv = c(i);
    d.end = d.conv == '\0' ? i : i + 1;
    d.reads = printf_type(d.conv, d.length, d.type);
    if (d.reads)
        d.data_arg = d.pos != 0 ? d.pos : positional ? 0 : ++posn;
    return d;
}

// A whole text as printf reads it (see read_format).
struct Reading {
    unsigned count = 0;      // arguments it reaches: the highest number read or given
    bool numbered = false;   // a directive numbers ("%N$", "*N$"; "%N$m" too)
    bool sequential = false; // a directive reads an argument by order
    bool huge = false;       // a number above max_arg
    bool writes = false;     // a %n
};

constexpr Reading read_format(std::string_view text) noexcept
{
    text = detail::until_nul(text);
    Reading r;
    unsigned posn = 0;
    for (std::size_t i = text.find('%'); i != std::string_view::npos; ) {
        Conversion d = read_conversion(text, i, posn);
        r.numbered = r.numbered || d.numbered();
        r.sequential = r.sequential || (d.width_star && d.width_pos == 0) ||
                       (d.prec_star && d.prec_pos == 0) || (d.reads && d.pos == 0);
        r.huge = r.huge || d.huge;
        r.writes = r.writes || (d.reads && d.type.kind == Kind::count);
        for (unsigned n : {d.pos, d.width_arg, d.prec_arg, d.data_arg})
            r.count = n > r.count ? n : r.count;
        i = text.find('%', d.end);
    }
    return r;
}

// What makes a translation unsafe (can_misread) or refused by msgfmt -c.
enum class Fault : unsigned char {
    none,
    huge_number,    // the value numbers an argument above max_arg
    mixed,          // the value reads arguments both by number and by order
    gap,            // the value skips argument arg below a higher one
    clash,          // the value reads argument arg with two types
    extra,          // the value reads argument arg, which the key does not pass
    key_unclear,    // the key reads argument arg with no one type
    type_differs,   // the value reads argument arg with another type than the key
    value_invalid,  // (msgfmt) the value is no valid format: value_dir is the culprit
    missing,        // (msgfmt) the value does not read the key's argument arg
};

// Argument n (from 1) of a text: its first reader and how, and whether
// another reads it with another type (alike says which types are one).
struct ArgRead {
    bool found = false;
    bool clash = false;
    Type type;                  // as the first reader reads it
    Type last;                  // as the last one does (what the C library's parser reports)
    Role role = Role::conversion;
    std::string_view dir;
};

namespace detail {

constexpr bool same_int(Type a, Type b) noexcept
{
    auto integer = [](Kind k) { return k == Kind::sint || k == Kind::uint; };
    return a == b || (integer(a.kind) && integer(b.kind) && a.size == b.size);
}

// One directive as msgfmt -c reads it: as printf does up to its length
// modifier, which msgfmt reads as a run of them (the last counts, but "h"
// or "l" twice is "hh" or "ll"; L and q are ll), then its conversion.
struct GettextSpec {
    Conversion d;                 // as far as printf and msgfmt agree: number, flags, width, precision
    std::size_t end = 0;    // one past its conversion, as msgfmt reads it
    bool valid = false;     // a conversion msgfmt knows, and no number above max_arg
    bool reads = false;     // the conversion reads an argument ("%%", "% 5%" and %m do not)
    Type type;
};

constexpr GettextSpec gettext_spec(std::string_view s, std::size_t at) noexcept
{
    GettextSpec g;
    unsigned posn = 0; // msgfmt's own count is the caller's
    g.d = read_conversion(s, at, posn);
    auto c = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    std::size_t i = g.d.len_at;
    Size size = Size::none;
    for (;; i++) {
        char ch = c(i);
        if (ch == 'h')
            size = size == Size::h || size == Size::hh ? Size::hh : Size::h;
        else if (ch == 'l')
            size = size == Size::l || size == Size::ll ? Size::ll : Size::l;
        else if (ch == 'L' || ch == 'q')
            size = Size::ll;
        else if (ch == 'j')
            size = Size::j;
        else if (ch == 'z' || ch == 'Z')
            size = Size::z;
        else if (ch == 't')
            size = Size::t;
        else
            break;
    }
    char conv = c(i);
    g.end = conv == '\0' ? i : i + 1;
    if (conv == '<') { // "<PRI" d i o u x X, a width, ">": gettext's macros
        std::string_view rest = s.substr(i + 1);
        g.valid = false;
        if (rest.substr(0, 3) != "PRI" || rest.size() < 5)
            return g;
        char letter = rest[3];
        bool is_signed = letter == 'd' || letter == 'i';
        if (!is_signed && letter != 'o' && letter != 'u' && letter != 'x' && letter != 'X')
            return g;
        const struct { std::string_view name; Size size; } widths[] = {
            {"8", Size::bits8}, {"16", Size::bits16}, {"32", Size::bits32}, {"64", Size::bits64},
            {"LEAST8", Size::least8}, {"LEAST16", Size::least16}, {"LEAST32", Size::least32},
            {"LEAST64", Size::least64}, {"FAST8", Size::fast8}, {"FAST16", Size::fast16},
            {"FAST32", Size::fast32}, {"FAST64", Size::fast64}, {"MAX", Size::j}, {"PTR", Size::ptr},
        };
        for (const auto &w : widths)
            if (rest.substr(4, w.name.size()) == w.name && rest.substr(4 + w.name.size(), 1) == ">") {
                g.valid = !g.d.huge;
                g.reads = true;
                g.type = Type{is_signed ? Kind::sint : Kind::uint, w.size};
                g.end = i + 1 + 4 + w.name.size() + 1;
            }
        return g;
    }
    bool wide = size == Size::l || size == Size::ll;
    g.valid = !g.d.huge;
    g.reads = true;
    switch (conv) {
    case '%': case 'm': g.reads = false; break;
    case 'd': case 'i': g.type = Type{Kind::sint, size}; break;
    case 'o': case 'u': case 'x': case 'X': g.type = Type{Kind::uint, size}; break;
    case 'n': g.type = Type{Kind::count, size}; break;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        g.type = Type{Kind::floating, size == Size::ll ? Size::L : Size::none};
        break;
    case 'c': g.type = Type{wide ? Kind::wchr : Kind::chr, Size::none}; break;
    case 's': g.type = Type{wide ? Kind::wstr : Kind::str, Size::none}; break;
    case 'C': g.type = Type{Kind::wchr, Size::none}; break;
    case 'S': g.type = Type{Kind::wstr, Size::none}; break;
    case 'p': g.type = Type{Kind::pointer, Size::none}; break;
    default: g.valid = false; g.reads = false; break;
    }
    return g;
}

// Argument n of text as msgfmt -c reads it.
constexpr ArgRead gettext_arg(std::string_view text, unsigned n) noexcept
{
    text = until_nul(text);
    ArgRead a;
    unsigned seq = 0;
    for (std::size_t i = text.find('%'); i != std::string_view::npos; ) {
        GettextSpec g = gettext_spec(text, i);
        i = text.find('%', g.end);
        const Conversion &d = g.d;
        unsigned w = d.width_star ? (d.width_pos != 0 ? d.width_pos : ++seq) : 0;
        unsigned p = d.prec_star ? (d.prec_pos != 0 ? d.prec_pos : ++seq) : 0;
        unsigned v = g.reads ? (d.pos != 0 ? d.pos : ++seq) : 0;
        const struct { unsigned arg; Role role; Type type; } r[] = {
            {w, Role::width, Type{Kind::sint, Size::none}},
            {p, Role::precision, Type{Kind::sint, Size::none}},
            {v, Role::conversion, g.type},
        };
        for (const auto &x : r) {
            if (x.arg != n)
                continue;
            if (!a.found) {
                a.found = true;
                a.type = x.type;
                a.role = x.role;
                a.dir = std::string_view(text.data() + d.begin, g.end - d.begin);
            } else if (a.type != x.type) {
                a.clash = true;
            }
            a.last = x.type;
        }
    }
    return a;
}

// Argument n of text, read as printf reads it (gettext false) or as
// msgfmt -c does (gettext true).
constexpr ArgRead arg_read(std::string_view text, unsigned n, bool gettext) noexcept
{
    if (gettext)
        return gettext_arg(text, n);
    text = until_nul(text);
    ArgRead a;
    unsigned posn = 0;
    for (std::size_t i = text.find('%'); i != std::string_view::npos; ) {
        Conversion d = read_conversion(text, i, posn);
        i = text.find('%', d.end);
        const struct { unsigned arg; Role role; Type type; bool on; } r[] = {
            {d.width_arg, Role::width, Type{Kind::sint, Size::none}, d.width_star},
            {d.prec_arg, Role::precision, Type{Kind::sint, Size::none}, d.prec_star},
            {d.pos != 0 ? d.pos : d.data_arg, Role::conversion, d.type, d.reads},
        };
        for (const auto &x : r) {
            if (!x.on || x.arg != n)
                continue;
            if (!a.found) {
                a.found = true;
                a.type = x.type;
                a.role = x.role;
                a.dir = d.text(text);
            } else if (!same_int(a.type, x.type)) {
                a.clash = true;
            }
            a.last = x.type;
        }
    }
    return a;
}

// Whether text is a valid format for msgfmt -c; its argument count in
// *count.  A key (translated false) may not have the flag 'I', which only
// a translation may add.
constexpr bool gettext_valid(std::string_view text, bool translated, unsigned *count, std::string_view *bad,
                             Fault *why = nullptr, unsigned *arg = nullptr) noexcept
{
    Fault dummy = Fault::none;
    unsigned dummy_arg = 0;
    Fault &f = why != nullptr ? *why : dummy;
    unsigned &at = arg != nullptr ? *arg : dummy_arg;
    text = until_nul(text);
    bool numbered = false, unnumbered = false;
    unsigned most = 0, seq = 0;
    for (std::size_t i = text.find('%'); i != std::string_view::npos; ) {
        GettextSpec g = gettext_spec(text, i);
        i = text.find('%', g.end);
        const Conversion &d = g.d;
        if (!g.valid || (d.i18n && !translated)) {
            *bad = std::string_view(text.data() + d.begin, g.end - d.begin);
            f = d.huge ? Fault::huge_number : Fault::value_invalid;
            return false;
        }
        // The number of "%N$%" and "%N$m" counts for nothing; a "*" of theirs reads.
        unsigned nums[] = {d.width_pos, d.prec_pos, g.reads ? d.pos : 0u};
        for (unsigned p : nums)
            most = p > most ? p : most;
        unsigned seq_here = (d.width_star && d.width_pos == 0 ? 1u : 0u) +
                            (d.prec_star && d.prec_pos == 0 ? 1u : 0u) + (g.reads && d.pos == 0 ? 1u : 0u);
        seq += seq_here;
        numbered = numbered || d.width_pos != 0 || d.prec_pos != 0 || (g.reads && d.pos != 0);
        unnumbered = unnumbered || seq_here != 0;
        if (numbered && unnumbered) {
            *bad = std::string_view(text.data() + d.begin, g.end - d.begin);
            f = Fault::mixed;
            return false;
        }
    }
    *count = numbered ? most : seq;
    if (numbered)
        for (unsigned n = 1; n <= most; n++) {
            ArgRead a = gettext_arg(text, n);
            if (!a.found || a.clash) {
                *bad = a.dir;
                f = a.found ? Fault::clash : Fault::gap;
                at = n;
                return false;
            }
        }
    return true;
}

} // namespace detail

// Why a translation was judged so (the first fault in argument order).
struct Verdict {
    Fault fault = Fault::none;
    unsigned arg = 0;
    std::string_view key_dir;
    Role key_role = Role::conversion;
    std::string_view value_dir;
    Role value_role = Role::conversion;
};

/*
** Question a: true when printf, given the arguments of key, can misread
** them with value as its format; *why (when not null) says how.
*/
[[nodiscard]] constexpr bool can_misread(std::string_view key, std::string_view value,
                                         Verdict *why = nullptr) noexcept
{
    Verdict v;
    Reading r = read_format(value);
    if (r.count == 0 && !r.huge)
        return false;
    if (r.huge)
        v.fault = Fault::huge_number;
    else if (r.numbered && r.sequential)
        v.fault = Fault::mixed;
    for (unsigned n = 1; n <= r.count && v.fault == Fault::none; n++) {
        ArgRead a = detail::arg_read(value, n, false);
        ArgRead k = detail::arg_read(key, n, false);
        v.arg = n;
        v.value_dir = a.dir;
        v.value_role = a.role;
        v.key_dir = k.dir;
        v.key_role = k.role;
        if (!a.found)
            v.fault = Fault::gap;
        else if (a.clash)
            v.fault = Fault::clash;
        else if (!k.found && n > read_format(key).count)
            v.fault = Fault::extra;
        else if (!k.found || k.clash)
            v.fault = Fault::key_unclear;
        else if (!detail::same_int(k.type, a.type))
            v.fault = Fault::type_differs;
    }
    if (v.fault == Fault::huge_number || v.fault == Fault::mixed)
        v.arg = 0;
    if (v.fault != Fault::none && why != nullptr)
        *why = v;
    return v.fault != Fault::none;
}

/*
** Question b: true when msgfmt -c accepts value for key in an entry marked
** c-format; strict false for a plural form that may leave out the last of
** key's arguments.  *why (when not null) says why not.
*/
[[nodiscard]] constexpr bool msgfmt_accepts(std::string_view key, std::string_view value, bool strict = true,
                                            Verdict *why = nullptr) noexcept
{
    unsigned kc = 0, vc = 0;
    std::string_view bad;
    if (!detail::gettext_valid(key, false, &kc, &bad))
        return true; // msgfmt checks nothing against a key that is no format
    Verdict v;
    if (!detail::gettext_valid(value, true, &vc, &bad, &v.fault, &v.arg))
        v.value_dir = bad;
    unsigned n = kc > vc ? kc : vc;
    for (unsigned i = 1; i <= n && v.fault == Fault::none; i++) {
        ArgRead k = detail::arg_read(key, i, true), a = detail::arg_read(value, i, true);
        v.arg = i;
        v.key_dir = k.dir;
        v.key_role = k.role;
        v.value_dir = a.dir;
        v.value_role = a.role;
        if (i > kc)
            v.fault = Fault::extra;
        else if (i > vc)
            v.fault = strict ? Fault::missing : Fault::none;
        else if (k.type != a.type)
            v.fault = Fault::type_differs;
        if (i > vc && !strict)
            break;
    }
    if (v.fault != Fault::none && why != nullptr)
        *why = v;
    return v.fault == Fault::none;
}

// Whether text reads an argument when printf takes it as its format.
[[nodiscard]] constexpr bool reads_arguments(std::string_view text) noexcept
{
    return read_format(text).count != 0;
}

// Whether msgfmt -c takes text for a valid format (with or without directives).
[[nodiscard]] constexpr bool msgfmt_valid(std::string_view text) noexcept
{
    unsigned n = 0;
    std::string_view bad;
    return detail::gettext_valid(text, false, &n, &bad);
}

} // namespace zo::format

#endif // ZOLOCALE_FORMAT_HPP
