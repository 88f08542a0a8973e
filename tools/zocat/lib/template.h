// SPDX-License-Identifier: MIT
/*
** The template that compare and pseudo work from: every key the
** application looks up, with its text in the source language.  A template
** is a PO template (as extract writes it, or a translated PO file) or a
** catalogue (the source language's own, key=key as extract --catalog
** writes it, or key=text), told apart by their content, not their names.
*/
#ifndef ZOCAT_TEMPLATE_H
#define ZOCAT_TEMPLATE_H

#include <stdio.h>

#include <string>
#include <vector>

#include "cformat.h"

namespace zocat {

/* What a template says about a key's use as a printf format. */
enum class FormatUse {
    unknown, /* nothing: a catalogue, or a PO entry without either flag */
    yes,     /* "#, c-format" */
    no,      /* "#, no-c-format" */
};

/* One key of a template. */
struct SourceText {
    std::string key;    /* what the application looks up: "context\x04msgid" with a context */
    std::string text;   /* its text in the source language: the msgid, or the catalogue's value */
    unsigned long line; /* of the template, from 1 */
    FormatUse use;
    bool fuzzy = false; /* a translated PO file as the template: its translation is fuzzy */
    bool has_plural = false; /* plural forms: msgid_plural, the text forms after the first use */
    std::string plural;
};

/*
** Read the template at path into *keys, in template order.  A PO file's
** header and obsolete entries are no keys, nor are texts not valid in the
** charset (a note on notes says so: FILE:LINE: note: ...).  A context is
** joined to its key as lookups join it; a key that no catalogue can hold
** (a NUL byte) stays, and no catalogue has it.  False, with the reason on stderr, when the
** file cannot be read or is no valid PO file.
*/
bool read_template(const char *path, std::vector<SourceText> *keys, FILE *notes);

/*
** Whether the key is to be checked as a printf format: the template marks
** it c-format, or it is a printf format and not marked no-c-format.
*/
bool used_as_format(const SourceText &s);

} // namespace zocat

#endif
