// SPDX-License-Identifier: MIT
/*
** UTF-8 validation for zocat check, extract, export and the PO reader:
** the first place in a text where its bytes stop being well-formed UTF-8 (RFC 3629: no overlong forms, no
** surrogates, nothing above U+10FFFF), and what is wrong there.
*/
#ifndef ZOCAT_UTF8_H
#define ZOCAT_UTF8_H

#include <stddef.h>

namespace zocat {

/* The first fault of a text that is not well-formed UTF-8. */
struct Utf8Fault {
    size_t offset;    /* of the first byte of the faulty sequence */
    const char *what; /* "an overlong encoding", ... */
};

/*
** True when the n bytes at s are well-formed UTF-8; otherwise false, with
** the first fault in *fault.
*/
bool utf8_valid(const char *s, size_t n, Utf8Fault *fault);

} // namespace zocat

#endif
