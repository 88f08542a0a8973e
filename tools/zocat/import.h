// SPDX-License-Identifier: MIT
/*
** The heart of zocat import: from the entries of a PO file to catalogue
** lines, with a report for each entry a catalogue has no place for.
*/
#ifndef ZOCAT_IMPORT_H
#define ZOCAT_IMPORT_H

#include <string>
#include <utility>
#include <vector>

#include "po.h"

namespace zocat {

/* One entry left out, and why. */
struct ImportReport {
    unsigned long line; /* the entry's line in the PO file */
    std::string text;
};

struct Imported {
    std::string catalogue; /* the catalogue's lines, each with its line feed */
    std::vector<std::pair<std::string, std::string>> entries; /* key and value of each line */
    std::vector<ImportReport> reports;
};

/*
** The catalogue of messages: each translated entry as one line that loads
** back to exactly its msgid and msgstr.  The header, obsolete entries and
** (unless fuzzy) fuzzy ones are left out silently; untranslated entries,
** plural forms, msgctxt and texts no line can hold are left out with a
** report.
*/
Imported import_messages(const std::vector<po::Message> &messages, bool fuzzy);

} // namespace zocat

#endif
