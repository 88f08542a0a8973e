// SPDX-License-Identifier: MIT
/*
** Pseudo-translation: a text that stays readable but shows at a glance
** which texts are translated, cut off or put together from pieces.
*/
#ifndef ZOCAT_PSEUDO_H
#define ZOCAT_PSEUDO_H

#include <stddef.h>

#include <string>

namespace zocat {

/* Where a text's leading and trailing white space end: text[0, lead) and text[trail, size). */
struct Margins {
    size_t lead, trail; /* lead <= trail; the white space of a blank text is all leading */
};

/* The white space (as the catalogue format counts it) around text. */
Margins margins(const std::string &text);

/*
** The pseudo-translation of text: its ASCII letters replaced by accented
** look-alikes, padded by percent of its length in characters (rounded
** up: a space and tildes) and put in brackets, leading and trailing white
** space left outside.  printf directives, "%%" and malformed directives
** are copied unchanged, and so is every byte that is not an ASCII letter.
*/
std::string pseudo_text(const std::string &text, unsigned percent);

} // namespace zocat

#endif
