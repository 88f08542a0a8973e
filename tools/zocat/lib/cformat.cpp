// SPDX-License-Identifier: MIT
// printf formats as the PO tools judge them (see cformat.h).
#include "cformat.h"

#include "common.h"

namespace zocat {

bool parses_as_format(std::string_view text)
{
    /* The judge's own reading of msgfmt -c, but for gettext's macros, which
       only the program's C library spells (has_pri_macro). */
    return zo::format::msgfmt_valid(text) && !has_pri_macro(text);
}

bool is_printf_format(std::string_view text)
{
    return text.find('%') != std::string_view::npos && parses_as_format(text);
}

namespace {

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
    for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 1)) {
        size_t j = text.find_first_not_of("-+ #0'I123456789.*", i + 1);
        if (text.substr(j == std::string_view::npos ? text.size() : j, 4) == "<PRI")
            return true;
    }
    return false;
}

bool taken_for_format(std::string_view text)
{
    if (!is_printf_format(text))
        return false;
    bool prose = false;
    unsigned posn = 0;
    for (size_t i = text.find('%'); i != std::string_view::npos;) {
        zo::format::Spec d = zo::format::read_spec(text, i, posn);
        i = text.find('%', d.end);
        if (!d.reads && !d.width_star && !d.prec_star)
            continue; /* "%%" and "%m" */
        unsigned char next = d.end < text.size() ? static_cast<unsigned char>(text[d.end]) : 0;
        bool before_word = next >= 0x80 || static_cast<unsigned>((next | 0x20) - 'a') < 26u;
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
