/* SPDX-License-Identifier: MIT */
/*
** The catalogue parser's one-pass forms, for the loader: the same results
** as zo_parse_line (catparse/catparse.h), found a block at a time.
**
** Rules of the unit:
**  1. Each form gives exactly zo_parse_line's result and *out, or declines
**     (zo_parse_usual); the parser tests hold them to that.
**  2. They read past the byte they stop at: ZO_PIECE_SLACK bytes after
**     the text's first NUL must be readable.
**  3. Private to the library's sources (it pulls in the block searches of
**     scan.h), hidden in the library.
*/
#ifndef ZOLOCALE_CATPARSE_FAST_H
#define ZOLOCALE_CATPARSE_FAST_H

#include "../private.h"

#include <stddef.h>

#include "catparse/catparse.h"
#include "catparse/scan.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Readable bytes a line given to zo_parse_piece needs after its first NUL. */
#define ZO_PIECE_SLACK 16

/*
** zo_parse_line with the same result and the same *out, found in one pass
** over the usual line (an unquoted key and an unquoted value).  Whole
** blocks are read at a time: the ZO_PIECE_SLACK bytes after the line's
** first NUL must be readable.
*/
ZO_PRIVATE enum ZoLineKind zo_parse_piece(const char *line, ZoLine *out);

/*
** The text of the len bytes of a declared line at line (no LF but a last
** one): up to its first NUL; without a NUL, up to its LF and a CR before
** that.  A CR is dropped only before the LF.
*/
ZO_PRIVATE size_t zo_declared_text(const char *line, size_t len);

/*
** zo_parse_declared of a line's text already cut (zo_declared_text): the
** len bytes at line hold no LF and no NUL.  The loader finds the line end
** and a NUL in one search and hands the text over.
*/
ZO_PRIVATE enum ZoLineKind
zo_parse_declared_text(const char *line, size_t len, ZoDeclLine *out, size_t *where);

#ifdef __cplusplus
}
#endif

/*
** The usual line at the start of text, cut and parsed in one pass: a key
** that starts at its first byte and is not quoted, "=", a value that is
** not quoted, then a line feed or a carriage return and a line feed.
** Returns the line's length up to and including its line feed, with *out
** filled as zo_parse_line fills it for that line; or 0, *out untouched,
** when text does not start with such a line (or a NUL comes first).  Like
** zo_parse_piece it reads past the byte it stops at: ZO_PIECE_SLACK bytes
** after text's first NUL must be readable.  Inline: the loader parses
** nearly every line with it.  Without block searches no line is usual.
*/
static inline size_t zo_parse_usual(const char *text, ZoLine *out)
{
#if ZO_BLOCK_SCAN
    unsigned char c = (unsigned char)text[0];
    if (c == '#' || c == '=' || c == '\0' || zo_is_space(c) || zo_is_quote((char)c))
        return 0;
    /* Up to '=': a line feed first means no separator, which is not usual. */
    size_t keylen = zo_first_of(text, '=', '\n');
    if (text[keylen] != '=')
        return 0;
    const char *value = text + keylen + 1;
    if (zo_is_quote(*value))
        return 0;
    size_t valuelen = zo_first_of(value, '\r', '\n');
    size_t end = keylen + 1 + valuelen; /* the byte that ends the value */
    if (text[end] == '\r' && text[end + 1] == '\n')
        end++;
    else if (text[end] != '\n')
        return 0;
    out->key = text;
    out->keylen = keylen;
    out->value = value;
    out->valuelen = valuelen;
    return end + 1;
#else
    (void)text;
    (void)out;
    return 0;
#endif
}

#endif /* ZOLOCALE_CATPARSE_FAST_H */
