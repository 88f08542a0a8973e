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
enum class Size : unsigned char { none, hh, h, l, ll, j, z, t, L };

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

} // namespace zo::format

#endif // ZOLOCALE_FORMAT_HPP
