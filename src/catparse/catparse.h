/* SPDX-License-Identifier: MIT */
/*
** The catalogue line: how a catalogue file is cut into pieces and how one
** piece is parsed.  The loader and the catalogue tool both use this, from
** the same objects, so both always read a file the same way.
**
** Rules of the unit:
**  1. A file is read as pieces: each ends after a line feed, or holds
**     ZO_LINE_LIMIT - 1 bytes, or is the last bytes of the file.  A line
**     longer than a piece is read as several pieces, each parsed alone.
**  2. A piece is parsed up to its first NUL byte; bytes after it are not
**     seen.  Parsing only reads: keys and values point into the piece.
**  3. Both calls are pure functions of their arguments, so they can be
**     used on any buffer, from any thread.
**  4. This header is the unit's whole interface outside the library: it
**     needs only the C library, declares no SIMD types and no visibility.
*/
#ifndef ZOLOCALE_CATPARSE_H
#define ZOLOCALE_CATPARSE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What one piece of a line turned out to be. */
enum ZoLineKind {
    ZO_LINE_ENTRY,          /* a usable key and value */
    ZO_LINE_COMMENT,        /* first byte '#' */
    ZO_LINE_BLANK,          /* nothing but white space */
    ZO_LINE_NO_SEPARATOR,   /* unquoted key without '=' */
    ZO_LINE_EMPTY_KEY,      /* '=' first, or two like quotes with nothing between */
    ZO_LINE_KEY_UNCLOSED,   /* quoted key without its closing quote */
    ZO_LINE_NO_SEPARATOR_AFTER_KEY, /* no '=' after a closed quoted key */
    ZO_LINE_VALUE_UNCLOSED  /* quoted value without its closing quote */
};

/* Where the key and value of an entry stand in the piece (not copied). */
typedef struct ZoLine {
    const char *key;   /* the key's first byte, after any opening quote */
    size_t keylen;     /* bytes of the key, quotes excluded; at least 1 */
    const char *value; /* the value's first byte, after any opening quote */
    size_t valuelen;   /* bytes of the value, quotes and line end excluded; may be 0 */
} ZoLine;

/* White space as the C locale classifies it, whatever locale is set. */
static inline int zo_is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/* The two quote characters of keys and values. */
static inline int zo_is_quote(char c)
{
    return c == '"' || c == '\'';
}

/*
** A line buffer of ZO_LINE_BUFFER bytes, read with the limit ZO_LINE_LIMIT,
** takes a piece of at most ZO_LINE_LIMIT - 1 (2046) bytes and its NUL.
*/
#define ZO_LINE_BUFFER 2048
#define ZO_LINE_LIMIT (ZO_LINE_BUFFER - 1)

/*
** The length of the first piece of the avail bytes at buf: up to and
** including the first line feed, at most ZO_LINE_LIMIT - 1 bytes.  When
** neither a line feed nor that many bytes are there, the piece is all of
** them if at_eof (the file ends after them), and 0 otherwise: more of the
** file is needed first.  0 also when at_eof and avail is 0: nothing is
** left.  Reads only the bytes it is given.
*/
size_t zo_cut_piece(const char *buf, size_t avail, int at_eof);

/* Parse the NUL-terminated piece; for ZO_LINE_ENTRY fill *out. */
enum ZoLineKind zo_parse_line(const char *line, ZoLine *out);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_CATPARSE_H */
