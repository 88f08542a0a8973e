// SPDX-License-Identifier: MIT
/*
** How a key or a value is spelt in a catalogue line: bare, or in single or
** double quotes (the plain format has no escapes); and the escaped lines
** of declared catalogues, for what a plain line cannot hold.  The tool's
** catalogue writer (catwrite.h) takes its lines from here: a line
** that the library's loader reads back as exactly that key and value, the
** spellings that zocat check has nothing to say about preferred, and the
** whole line within one read of the loader.
*/
#ifndef ZOCAT_SPELLING_H
#define ZOCAT_SPELLING_H

#include <string>
#include <vector>

namespace zocat {

/* One way of writing a key or a value in a catalogue line. */
struct Spelling {
    std::string text;
    bool clean; /* check has nothing to say about it */
};

/* Every spelling of a key that parses back to it, the clean ones first (none for ""). */
std::vector<Spelling> key_spellings(const std::string &k);

/* Every spelling of a value that parses back to it, the clean ones first. */
std::vector<Spelling> value_spellings(const std::string &val);

/*
** The catalogue line for key and value, without its line feed: the
** cleanest spellings when they fit one read of the loader, else the
** shortest.  False (and *line unspecified) when no line loads back as this
** key and value: an empty key, a NUL byte, a line end or both quotes in a
** text, or a line too long.
*/
bool catalogue_line(const std::string &key, const std::string &value, std::string *line);

/*
** The line of a declared catalogue (catparse.h) for the lookup key key
** ("context\x04msgid" with a context), msgid_plural *plural (null for an
** entry without one) and the forms (at least one), without its line feed:
** backslash, double quote, line ends, tabs and other control bytes
** escaped, "\|" between the forms, a text in double quotes where the
** plain rules need quotes.  False when no line holds them: an empty key
** or a NUL byte in a text.
*/
bool declared_line(const std::string &key, const std::string *plural,
                   const std::vector<std::string> &forms, std::string *line);

/* Whether a plain catalogue line holds key and value (catalogue_line gives it). */
inline bool plain_holds(const std::string &key, const std::string &value)
{
    std::string ignored;
    return catalogue_line(key, value, &ignored);
}

} // namespace zocat

#endif
