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
**  5. Declared files (below) are read a whole line at a time, with
**     zo_head_line and zo_parse_declared, by the loader and the tool alike.
*/
#ifndef ZOLOCALE_CATPARSE_H
#define ZOLOCALE_CATPARSE_H

#include "../private.h"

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
    ZO_LINE_VALUE_UNCLOSED, /* quoted value without its closing quote */
    ZO_LINE_BAD_ESCAPE      /* declared files: a malformed escape (escape.h) */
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

/* The value of the hexadecimal digit c (either case), or -1 when c is none. */
static inline int zo_hex_digit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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
ZO_PRIVATE size_t zo_cut_piece(const char *buf, size_t avail, int at_eof);

/* Parse the NUL-terminated piece; for ZO_LINE_ENTRY fill *out. */
ZO_PRIVATE enum ZoLineKind zo_parse_line(const char *line, ZoLine *out);

/*
** Declared files.  A file whose first line is ZO_DECLARATION (then LF or
** CR LF) is read line by line, each line whole whatever its length, and
** its keys and values may hold the escapes of escape.h, quoted or not:
**
**   #zolocale escapes
**   #plural nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);
**   Menu\x04Open=Ouvrir
**   "%d file\|%d files"="%d plik\|%d pliki\|%d plików"
**
**  - The line syntax is the plain one (a '#' first is a comment, leading
**    white space, quotes, '='), except that inside a quoted key or value a
**    backslash and the byte after it never close the quote.  An unquoted
**    key ends at its first '='.
**  - Escapes are decoded in keys and values alike.  \| is the boundary
**    between plural forms, a NUL once decoded: a key "msgid\|msgid_plural"
**    and a value "form0\|form1\|...".  The key that lookups use is the part
**    before the key's first boundary; \x04 joins a context to its key.
**  - A line with a malformed escape is skipped, as any malformed line.
**  - The first line "#plural " followed by a Plural-Forms value gives the
**    catalogue's plural rule; later ones are comments.
**  - A second line ZO_INTTYPES says that the entries hold the macros of
**    <inttypes.h> as the PO tools spell them, in printf directives
**    ("%<PRIu64> bytes", "%08<PRIx32>"): the loader expands them in keys
**    and values, once decoded, for the platform it was built for
**    (mo/pri.h), so that one file serves 32- and 64-bit targets
**    alike.  Anywhere else, and in a file without that line, such a text
**    is read as it stands.
*/
#define ZO_DECLARATION "#zolocale escapes"
#define ZO_INTTYPES "#zolocale inttypes"
#define ZO_PLURAL_PREFIX "#plural "

/* What zo_head_line found. */
enum ZoHeadKind {
    ZO_HEAD_OTHER,       /* any other line */
    ZO_HEAD_DECLARATION, /* the declaration: a file's first line makes it declared */
    ZO_HEAD_PLURAL,      /* a "#plural " line: its rule text is given */
    ZO_HEAD_INTTYPES     /* ZO_INTTYPES: as a declared file's second line, its
                            entries' <inttypes.h> macros are expanded */
};

/*
** Whether the line of len bytes at line (its LF, and a CR before that,
** may be included) is the declaration, ZO_INTTYPES or a plural line.  For
** ZO_HEAD_PLURAL, *rule and *rulelen (when rule is not null) get the text
** after ZO_PLURAL_PREFIX up to the line end, CR LF excluded.
*/
ZO_PRIVATE enum ZoHeadKind zo_head_line(const char *line, size_t len, const char **rule,
                                        size_t *rulelen);

/*
** One entry line of a declared file, as spans of the line: escapes not yet
** decoded, quotes excluded.  Each span comes with its size once decoded
** (zo_decode_span), so that a reader can make room first.
*/
typedef struct ZoDeclLine {
    const char *key;     /* the key up to its first \| (msgid; with a context,
                            "context\x04msgid"): what lookups use */
    size_t keylen;       /* its bytes as written, at least 1 */
    size_t keysize;      /* its bytes decoded, at least 1 */
    const char *plural;  /* the key after its first \| (msgid_plural), or null */
    size_t plurallen;    /* as written; 0 without a boundary */
    size_t pluralsize;   /* decoded */
    const char *value;   /* the value: the forms, \| between them */
    size_t valuelen;     /* as written */
    size_t valuesize;    /* decoded, a NUL for each boundary */
    size_t forms;        /* 1 + the boundaries of the value */
} ZoDeclLine;

/*
** Parse one whole line of a declared file: len bytes at line, no LF
** among them but a last one (which, and a CR before it, may be included);
** a NUL byte ends the line's text, as in plain files.  For ZO_LINE_ENTRY fill *out.  ZO_LINE_EMPTY_KEY also when
** the key's first boundary comes first.  ZO_LINE_BAD_ESCAPE for a
** malformed escape in the key or the value (key's and value's syntax
** fine); *where, when where is not null, then gets the offset of its
** backslash in line.  The declaration and plural lines are comments here.
** Pure: reads only the line, writes only *out and *where.
*/
ZO_PRIVATE enum ZoLineKind zo_parse_declared(const char *line, size_t len, ZoDeclLine *out,
                                             size_t *where);

/*
** Decode a span that zo_parse_declared gave (key, plural or value) into
** dst, which has room for its decoded size and may be the span itself:
** a boundary becomes a NUL.  Returns the decoded size; appends no NUL.
*/
ZO_PRIVATE size_t zo_decode_span(char *dst, const char *span, size_t len);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_CATPARSE_H */
