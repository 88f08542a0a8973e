// SPDX-License-Identifier: MIT
// The keys of a template, from a PO template or a catalogue (see template.h).
#include "template.h"

#include <errno.h>
#include <string.h>

#include <unordered_set>

#include <zolocale/format.hpp>

#include "catfile.h"
#include "common.h"
#include "po.h"
#include "spelling.h"

namespace zocat {

namespace {

bool ends_with(const std::string &s, const char *tail)
{
    // The size test must come first: for a string shorter than the tail, s.size() - n would wrap
    // around to a huge position and compare() would throw.
    size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

/* The keys of a PO template: every entry but the header and obsolete ones. */
bool read_po(const char *path, std::vector<SourceText> *keys, FILE *notes)
{
    std::string text;
    if (!read_file(path, &text))
        return false;
    std::vector<po::Message> msgs;
    po::Error err;
    // A syntax error fails the whole template. Entries are appended to *keys only after the parse
    // succeeds, so a failed read leaves it unchanged.
    if (!po::read(text, &msgs, &err)) {
        print_diag(stderr, false, path, err.line, "error", err.text);
        return false;
    }
    for (const po::Message &m : msgs) {
        if (m.obsolete || m.is_header())
            continue;
        if (m.has_msgctxt || m.has_plural) {
            print_diag(notes, false, path, m.line, "note",
                       format("%s of %s left out: a catalogue has no place for it",
                              m.has_msgctxt ? "context" : "plural forms", shown(m.msgid).c_str()));
            continue;
        }
        std::string line;
        // Tried with an empty value, so that a failure is down to the key alone: an empty msgid,
        // or one with a line end or both kinds of quote, ends here.
        if (!catalogue_line(m.msgid, "", &line)) {
            print_diag(notes, false, path, m.line, "note",
                       format("key %s left out: no catalogue line can hold it",
                              shown(m.msgid).c_str()));
            continue;
        }
        if (!m.fault.empty()) {
            print_diag(notes, false, path, m.fault_line, "note",
                       format("key %s left out: %s", shown(m.msgid).c_str(), m.fault.c_str()));
            continue;
        }
        // With both flags set, c-format wins; with neither, used_as_format() decides from the text
        // itself.
        FormatUse use = m.has_flag("c-format")      ? FormatUse::yes
                        : m.has_flag("no-c-format") ? FormatUse::no
                                                    : FormatUse::unknown;
        // Fuzzy counts only when there is a translation to doubt; an entry flagged fuzzy with an
        // empty msgstr is passed on as not fuzzy. The msgstr.empty() test guards the index.
        bool fuzzy = m.fuzzy() && !m.msgstr.empty() && !m.msgstr[0].empty();
        // In a PO template the msgid is both key and source text, whereas read_catalogue() takes
        // the text from the entry's value.
        keys->push_back({m.msgid, m.msgid, m.line, use, fuzzy});
    }
    return true;
}

/* The keys of a catalogue, as lookups see them. */
bool read_catalogue(const char *path, std::vector<SourceText> *keys)
{
    std::vector<CatEntry> entries;
    if (!read_visible_entries(path, &entries))
        return false;
    for (CatEntry &e : entries)
        keys->push_back({std::move(e.key), std::move(e.value), e.line, FormatUse::unknown});
    return true;
}

} // namespace

bool read_template(const char *path, std::vector<SourceText> *keys, FILE *notes)
{
    // The suffix match is case-sensitive, so "app.PO" is read as a catalogue. Only the PO reader
    // writes to notes.
    std::string p = path;
    if (ends_with(p, ".pot") || ends_with(p, ".po"))
        return read_po(path, keys, notes);
    return read_catalogue(path, keys);
}

bool parses_as_format(std::string_view text)
{
    return zo::format::check(text, text, nullptr); /* a text fits itself unless it is malformed */
}

bool is_printf_format(std::string_view text)
{
    // Plain text such as "Hello" also fits itself as a format, so a percent sign is required
    // before a text counts as one.
    return text.find('%') != std::string_view::npos && parses_as_format(text);
}

bool used_as_format(const SourceText &s)
{
    // An explicit flag overrides the guess: "%d items" marked no-c-format yields false without
    // being parsed. Catalogue keys carry no flag and always reach the guess.
    if (s.use != FormatUse::unknown)
        return s.use == FormatUse::yes;
    return is_printf_format(s.text);
}

namespace {

/* How a report names the directive dir that reads an argument in the role. */
std::string named(std::string_view dir, zo::format::Role role)
{
    // The size is passed along because a string_view need not end in a NUL.
    std::string d = shown(dir.data(), dir.size());
    if (role == zo::format::Role::width)
        return "the width of " + d;
    if (role == zo::format::Role::precision)
        return "the precision of " + d;
    return d;
}

} // namespace

// In these messages "here" means the value, so they read properly only when reported at the
// value's place.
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
        // A nonzero arg marks a clash between directives that read the same argument; zero means
        // that the named directive is itself malformed.
        if (m.arg != 0)
            return format("argument %u is read with two different types here", m.arg);
        return named(m.value_dir, m.value_role) + " here is no valid printf directive";
    case fmt::Problem::key_malformed:
        // This test must precede the one on arg: a skipped argument has a number too, and would
        // otherwise be reported as read with two types.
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
