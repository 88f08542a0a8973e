/* SPDX-License-Identifier: MIT */
/*
** Backslash escapes of keys and values in catalogue files that declare
** them:
**
**   \n   line feed          \t   tab
**   \\   backslash          \"   double quote
**   \xHH the byte of exactly two hexadecimal digits, 01 to ff
**   \|   the boundary between two plural forms (a NUL byte once decoded)
**
** A plural entry's forms are kept NUL-separated in memory, as .mo files
** keep them, so that the plain lookup sees the first form.  In the file
** the boundary is written \| and not \0: "\0" reads as C's octal escape,
** which would make a form that begins with a digit ambiguous to anyone
** writing or reading the file ("\01 file" is not form 0 then " file" in
** C), and it claims to be a data byte where it is structure.  '|' is what
** people write between alternatives, is no C escape at all, and a PO text
** cannot hold it escaped, so no translated text turns into a boundary by
** accident.  For the same reason \x00 is refused: only \| makes a NUL.
**
** \x takes exactly two digits, not as many as follow as in C, so that a
** hexadecimal digit after the escape ("\x41BC") is plain text.
*/
#ifndef ZOLOCALE_ESCAPE_H
#define ZOLOCALE_ESCAPE_H

#include "../private.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What was wrong with an escape. */
enum ZoEscapeStatus {
    ZO_ESCAPE_OK = 0,
    ZO_ESCAPE_UNKNOWN, /* a backslash before a byte that starts no escape */
    ZO_ESCAPE_HEX,     /* \x without two hexadecimal digits */
    ZO_ESCAPE_NUL,     /* \x00: a NUL is only ever a form boundary, \| */
    ZO_ESCAPE_END      /* a backslash as the last byte */
};

/*
** Decode the len bytes at src into dst, which may be src itself (decoding
** never lengthens) or must not overlap it.  *decoded gets the length
** written.  ZO_ESCAPE_OK; otherwise *decoded covers the bytes before the
** bad escape and, when where is not null, *where is the offset of its
** backslash in src.  Reads and writes nothing else; no NUL is appended.
*/
ZO_PRIVATE enum ZoEscapeStatus
zo_unescape(char *dst, const char *src, size_t len, size_t *decoded, size_t *where);

/* What zo_escape_scan found in a text. */
typedef struct ZoEscapeScan {
    size_t size;       /* its bytes once decoded */
    size_t boundaries; /* the \| among them */
    size_t first;      /* the offset of the first \| (the length when none) */
    size_t before;     /* the bytes decoded before it (size when none) */
} ZoEscapeScan;

/*
** Check the escapes of the len bytes at src without decoding them, and
** measure what zo_unescape would write.  ZO_ESCAPE_OK with *out filled;
** otherwise the status zo_unescape would give and, when where is not
** null, the offset of the bad escape's backslash.  Reads only src.
*/
ZO_PRIVATE enum ZoEscapeStatus
zo_escape_scan(const char *src, size_t len, ZoEscapeScan *out, size_t *where);

/* A short English text for a status, for diagnostics. */
ZO_PRIVATE const char *zo_escape_message(enum ZoEscapeStatus status);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_ESCAPE_H */
