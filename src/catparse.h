/* SPDX-License-Identifier: MIT */
/*
** The catalogue line parser, shared by the loader and the catalogue tool.
** It is compiled into the library hidden and linked into the tool from the
** same source, so both always read a file the same way.
*/
#ifndef ZOLOCALE_CATPARSE_H
#define ZOLOCALE_CATPARSE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What one line (one read of at most 2046 bytes) turned out to be. */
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

/* Where the key and value of an entry line stand in the line (not copied). */
typedef struct ZoLine {
    const char *key;
    size_t keylen;
    const char *value;
    size_t valuelen;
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

/* Number of bytes one read of a catalogue line takes at most, and its limit. */
#define ZO_LINE_BUFFER 2048
#define ZO_LINE_LIMIT (ZO_LINE_BUFFER - 1)

/*
** Parse the NUL-terminated line; for ZO_LINE_ENTRY fill *out.  Pure: the
** line is only read.  Hidden: not part of the library's interface.
*/
__attribute__((visibility("hidden"))) enum ZoLineKind zo_parse_line(const char *line,
                                                                    ZoLine *out);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_CATPARSE_H */
