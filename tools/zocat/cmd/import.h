// SPDX-License-Identifier: MIT
/*
** The heart of zocat import: from the entries of a PO file to catalogue
** lines, with a report for each entry left out that a build must hear of.
*/
#ifndef ZOCAT_IMPORT_H
#define ZOCAT_IMPORT_H

#include <string>
#include <utility>
#include <vector>

#include "catfile.h"
#include "po.h"

namespace zocat {

/* One entry left out, and why. */
struct ImportReport {
    unsigned long line; /* in the PO file */
    const char *kind;   /* "error" or "warning" */
    std::string text;
};

struct ImportOptions {
    bool fuzzy = false;  /* import fuzzy entries too */
    bool strict = false; /* untranslated and fuzzy entries left out are errors */
};

struct Imported {
    std::string catalogue; /* the catalogue's lines, each with its line feed */
    std::vector<CatEntry> entries; /* what each line loads as: key (context joined), forms */
    bool declared = false;         /* the catalogue is a declared one */
    bool inttypes = false;         /* with the line that has its %<PRI...> macros expanded */
    std::string rule;              /* its #plural rule, or "" */
    std::vector<ImportReport> reports;
    unsigned long untranslated = 0, fuzzy = 0; /* left out, reported or not */
    unsigned long errors = 0;                  /* reports that are errors */
};

/*
** The catalogue of messages: each translated entry as one line that loads
** back to exactly its msgctxt, msgid, msgid_plural and msgstr forms.  A
** plain catalogue when every line is a plain one; otherwise a declared
** one, with the header's Plural-Forms as its rule when it has plural
** entries.  The header and obsolete entries
** are left out silently; untranslated and (unless options.fuzzy) fuzzy
** ones are counted, and reported as errors with options.strict.  Reported
** as errors and left out: a text with bytes not valid in the file's
** charset, and a translation whose printf directives do not fit its key's
** (the entry says c-format, or the key is a printf format and the entry
** does not say no-c-format; each plural form against msgid_plural, as
** msgfmt -c checks it); and a text with a NUL byte, which no line holds.
** An entry marked c-format whose texts hold <inttypes.h> macros
** ("%<PRIu64>") is carried as it is into a declared catalogue whose
** second line is #zolocale inttypes, so that the loader expands them for
** its platform; its translation is judged as the C libraries of 32- and
** 64-bit targets spell the macros (cformat.h's can_misread_anywhere).  A
** macro <inttypes.h> does not define is an error, and so is an entry
** that keeps such text literally (no c-format) in a catalogue that
** expands it.
*/
Imported import_messages(const std::vector<po::Message> &messages, const ImportOptions &options);

} // namespace zocat

#endif
