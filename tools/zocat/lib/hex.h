// SPDX-License-Identifier: MIT
/*
** Hexadecimal digits, as the readers of C literals and PO strings take
** them: the catalogue parser's own reading of them.
*/
#ifndef ZOCAT_HEX_H
#define ZOCAT_HEX_H

#include "catparse.h"

namespace zocat {

/* The value of the hexadecimal digit c (either case), or -1 when c is none. */
inline int hex_value(int c)
{
    return zo_hex_digit(c);
}

} // namespace zocat

#endif
