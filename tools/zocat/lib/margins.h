// SPDX-License-Identifier: MIT
/*
** The white space around a text, as the catalogue format counts it (the
** bytes that an unquoted key or value loses at its ends): what pseudo
** keeps outside its brackets and compare checks against the source text.
*/
#ifndef ZOCAT_MARGINS_H
#define ZOCAT_MARGINS_H

#include <stddef.h>

#include <string>

namespace zocat {

/* Where a text's leading and trailing white space end: text[0, lead) and text[trail, size). */
struct Margins {
    size_t lead, trail; /* lead <= trail; the white space of a blank text is all leading */
};

/* The white space (as the catalogue format counts it) around text. */
Margins margins(const std::string &text);

} // namespace zocat

#endif
