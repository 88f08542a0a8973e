// SPDX-License-Identifier: MIT
/*
** How a key or a value is spelt in a catalogue line: bare, or in single or
** double quotes (the format has no escapes).  The tool's writers (list,
** import, extract --catalog, pseudo) take their lines from here: a line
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

} // namespace zocat

#endif
