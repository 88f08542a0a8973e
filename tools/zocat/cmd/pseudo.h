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
