// SPDX-License-Identifier: MIT
/* Hexadecimal digits, as the readers of C literals and PO strings take them. */
#ifndef ZOCAT_HEX_H
#define ZOCAT_HEX_H

namespace zocat {

/* The value of the hexadecimal digit c (either case), or -1 when c is none. */
inline int hex_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace zocat

#endif
