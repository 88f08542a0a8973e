// SPDX-License-Identifier: MIT
// printf formats as the PO tools judge them (see cformat.h).
#include "cformat.h"

#include <algorithm>
#include <iterator>

#include "mo/pri.h"

#include "common.h"

namespace zocat {

bool parses_as_format(std::string_view text_po)
{
    std::string text = expand_pri(text_po);
    return zo::format::check(text, text, nullptr); /* a text fits itself unless it is malformed */
}

bool is_printf_format(std::string_view text)
{
    return text.find('%') != std::string_view::npos && parses_as_format(text);
}

namespace {

/* Whether text reads an argument through a well-formed directive. */
bool reads_arguments(std::string_view text)
{
    for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i)) {
        zo::format::Directive d;
        bool good = zo::format::parse_directive(text, i, d);
        if (good && !d.neutral())
            return true;
        i = d.end;
    }
    return false;
}

/* The kind of integer a directive's text reads, or Kind::none when it reads another. */
zo::format::Type integer_type(std::string_view dir)
{
    zo::format::Directive d;
    if (dir.empty() || !zo::format::parse_directive(dir, 0, d) ||
        (d.type.kind != zo::format::Kind::sint && d.type.kind != zo::format::Kind::uint))
        return {};
    return d.type;
}

/* How a report names the directive dir that reads an argument in the role. */
std::string named(std::string_view dir, zo::format::Role role)
{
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
        if (text.substr(at, 4) == "<PRI")
            return true;
        at += n;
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
    return zo_pri_expansion(name.data(), name.size(), &len) != nullptr;
}

bool pri_macros(std::string_view text, std::vector<std::string> *names, std::string *unknown)
{
    size_t at = 0, n;
    int known;
    while (zo_pri_find(text.data(), text.size(), &at, &n, &known)) {
        std::string name(text.substr(at + 1, n - 2));
        at += n;
        if (name.compare(0, 3, "PRI") != 0)
            continue; /* "%<b>": no macro's spelling, a malformed directive */
        if (!known) {
            *unknown = name;
            return false;
        }
        names->push_back(name);
    }
    return true;
}

/*
** Whether the %<PRI...> macros of the translation s fit those of key: the
** same ones, in any order (strict), or some of them, each as often at
** most (a form that may leave arguments out).  Two macros that expand
** alike here may differ on another target (PRIu64 and PRIuPTR), so the
** names are compared, not their expansions.
*/
bool macros_fit(std::string_view key, std::string_view s, bool strict, std::string *why)
{
    std::vector<std::string> want, have;
    std::string unknown;
    pri_macros(key, &want, &unknown);
    pri_macros(s, &have, &unknown);
    std::sort(want.begin(), want.end());
    std::sort(have.begin(), have.end());
    if (strict ? want == have : std::includes(want.begin(), want.end(), have.begin(), have.end()))
        return true;
    std::vector<std::string> extra;
    std::set_difference(have.begin(), have.end(), want.begin(), want.end(), std::back_inserter(extra));
    if (!extra.empty())
        *why = "it has %<" + extra[0] + ">, which its key has not (as often)";
    else {
        std::set_difference(want.begin(), want.end(), have.begin(), have.end(),
                            std::back_inserter(extra));
        *why = "it lacks the key's %<" + extra[0] + ">";
    }
    return false;
}

std::string expand_pri(std::string_view text)
{
    std::string s(text);
    s.resize(zo_pri_expand(&s[0], s.size()));
    return s;
}

bool taken_for_format(std::string_view text_po)
{
    std::string text = expand_pri(text_po);
    if (!is_printf_format(text))
        return false;
    bool prose = false;
    for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i)) {
        zo::format::Directive d;
        zo::format::parse_directive(text, i, d); /* well formed: is_printf_format says so */
        i = d.end;
        if (d.neutral())
            continue;
        unsigned char next = d.end < text.size() ? static_cast<unsigned char>(text[d.end]) : 0;
        bool before_word = next >= 0x80 || static_cast<unsigned>((next | 0x20) - 'a') < 26u;
        if (d.end - d.begin != 3 || text[d.begin + 1] != ' ' || !before_word)
            return true; /* a directive as formats have them */
        prose = true;
    }
    return !prose; /* only "%%" and "%m", or only percent signs before words */
}

bool can_misread(std::string_view key_po, std::string_view value, std::string *why)
{
    namespace fmt = zo::format;
    std::string key = expand_pri(key_po);
    std::string v = expand_pri(value); /* signedness differences are taken out of it one by one */
    for (;;) {
        fmt::Mismatch m;
        if (fmt::check(key, v, &m))
            return false;
        if (m.problem == fmt::Problem::missing) {
            fmt::Shape s = fmt::shape(v);
            if (s.ok && s.args < m.arg)
                return false; /* only trailing arguments unread */
        } else if (m.problem == fmt::Problem::value_malformed && m.arg == 0 && !reads_arguments(v)) {
            return false;
        } else if (m.problem == fmt::Problem::type_differs && m.key_role == fmt::Role::conversion &&
                   m.value_role == fmt::Role::conversion) {
            fmt::Type k = integer_type(m.key_dir), t = integer_type(m.value_dir);
            if (k.kind != fmt::Kind::none && t.kind != fmt::Kind::none && k.size == t.size) {
                /* Read it as the key does, and look on. */
                v[static_cast<size_t>(m.value_dir.data() - v.data()) + m.value_dir.size() - 1] =
                    m.key_dir.back();
                continue;
            }
        }
        *why = mismatch_text(m);
        return true;
    }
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
        if (m.arg != 0)
            return format("argument %u is read with two different types here", m.arg);
        return named(m.value_dir, m.value_role) + " here is no valid printf directive";
    case fmt::Problem::key_malformed:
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
