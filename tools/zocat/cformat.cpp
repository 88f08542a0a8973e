// SPDX-License-Identifier: MIT
// printf formats as the PO tools judge them (see cformat.h).
#include "cformat.h"

#include "common.h"

namespace zocat {

// Decides whether a text is a printf format and words the mismatches found between a key's format
// and a value's. Both tests rest on the same format check, run with the text on both sides. The
// wording takes the argument number, directive and role from the mismatch, and which of them are
// set selects the message.
bool parses_as_format(std::string_view text)
{
    return zo::format::check(text, text, nullptr); /* a text fits itself unless it is malformed */
}

bool is_printf_format(std::string_view text)
{
    // The "%" is required so that plain text without directives does not count as a format.
    return text.find('%') != std::string_view::npos && parses_as_format(text);
}

namespace {

/* How a report names the directive dir that reads an argument in the role. */
std::string named(std::string_view dir, zo::format::Role role)
{
    // For "%*d", the argument read by the star is named as the width of that directive; other
    // roles get the directive alone.
    std::string d = shown(dir.data(), dir.size());
    if (role == zo::format::Role::width)
        return "the width of " + d;
    if (role == zo::format::Role::precision)
        return "the precision of " + d;
    return d;
}

} // namespace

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
        // A nonzero argument number means two directives disagree on its type; with 0 the
        // directive itself is at fault.
        if (m.arg != 0)
            return format("argument %u is read with two different types here", m.arg);
        return named(m.value_dir, m.value_role) + " here is no valid printf directive";
    case fmt::Problem::key_malformed:
        // Tested before the argument number, because a skipped argument has a number but no
        // directive to name, like argument 2 in "%1$d %3$d".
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
