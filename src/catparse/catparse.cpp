// SPDX-License-Identifier: MIT
/*
** Catalogue line parser: one piece in, its key and value (or why not) out;
** and the cutter that makes the pieces.
*/
#include "catparse/catparse.h"

#include <string.h>

#include "catparse/catparse_fast.h"
#include "catparse/escape.h"
#include "catparse/scan.h"

namespace {

/*
** The line parser over its searches: at_end(p) tells whether p is the end
** of the text (its NUL, or the end of a declared line); find(s, c) gives
** the first c from s on (a closing quote c of a quoted text), or null when
** the end comes first; value_len(v) the length of v up to CR, LF or the
** end.  The parsers below differ only in these.
*/
template <class AtEnd, class Find, class ValueLen>
inline ZoLineKind parse(const char *line, ZoLine *out, AtEnd at_end, Find find,
                        ValueLen value_len)
{
    if (!at_end(line) && line[0] == '#') /* only the very first byte makes a comment */
        return ZO_LINE_COMMENT;
    const char *p = line;
    while (!at_end(p) && zo_is_space(static_cast<unsigned char>(*p)))
        p++;
    if (at_end(p))
        return ZO_LINE_BLANK;

    const char *key, *sep;
    size_t keylen;
    if (zo_is_quote(*p)) {
        /* quoted key: up to the same quote; the separator is the next '=' */
        key = p + 1;
        const char *close = find(key, *p);
        if (close == nullptr)
            return ZO_LINE_KEY_UNCLOSED;
        sep = find(close + 1, '=');
        if (sep == nullptr)
            return ZO_LINE_NO_SEPARATOR_AFTER_KEY;
        keylen = static_cast<size_t>(close - key);
    } else {
        /* unquoted key: everything up to the first '=', spaces included */
        key = p;
        sep = find(key, '=');
        if (sep == nullptr)
            return ZO_LINE_NO_SEPARATOR;
        keylen = static_cast<size_t>(sep - key);
    }
    if (keylen == 0)
        return ZO_LINE_EMPTY_KEY;

    const char *value = sep + 1;
    size_t valuelen;
    if (!at_end(value) && zo_is_quote(*value)) {
        /* quoted value: up to the same quote; the rest is ignored */
        const char *close = find(value + 1, *value);
        if (close == nullptr)
            return ZO_LINE_VALUE_UNCLOSED;
        value++;
        valuelen = static_cast<size_t>(close - value);
    } else {
        /* unquoted value: up to CR, LF or the end of the text */
        valuelen = value_len(value);
    }
    out->key = key;
    out->keylen = keylen;
    out->value = value;
    out->valuelen = valuelen;
    return ZO_LINE_ENTRY;
}

/* The end of a plain piece's text: its NUL. */
inline bool at_nul(const char *p)
{
    return *p == '\0';
}

} // namespace

extern "C" size_t zo_declared_text(const char *line, size_t len)
{
    const char *nul = static_cast<const char *>(memchr(line, '\0', len));
    if (nul != nullptr)
        return static_cast<size_t>(nul - line);
    if (len > 0 && line[len - 1] == '\n') {
        len--;
        if (len > 0 && line[len - 1] == '\r')
            len--;
    }
    return len;
}

/*
** The closing quote q of a quoted text from s on, before end, or null: a
** backslash and the byte after it never close it.
*/
static const char *closing_quote(const char *s, const char *end, char q)
{
    for (; s < end; s++) {
        if (*s == q)
            return s;
        if (*s == '\\' && ++s == end)
            return nullptr;
    }
    return nullptr;
}

extern "C" enum ZoHeadKind zo_head_line(const char *line, size_t len, const char **rule,
                                        size_t *rulelen)
{
    static const size_t decl = sizeof ZO_DECLARATION - 1, prefix = sizeof ZO_PLURAL_PREFIX - 1,
                        inttypes = sizeof ZO_INTTYPES - 1;
    /* The declaration and ZO_INTTYPES are exactly their bytes and the line
       end: no NUL cuts them short. */
    size_t whole = len;
    if (whole > 0 && line[whole - 1] == '\n') {
        whole--;
        if (whole > 0 && line[whole - 1] == '\r')
            whole--;
    }
    if (whole == decl && memcmp(line, ZO_DECLARATION, decl) == 0)
        return ZO_HEAD_DECLARATION;
    if (whole == inttypes && memcmp(line, ZO_INTTYPES, inttypes) == 0)
        return ZO_HEAD_INTTYPES;
    len = zo_declared_text(line, len);
    if (len >= prefix && memcmp(line, ZO_PLURAL_PREFIX, prefix) == 0) {
        if (rule != nullptr) {
            *rule = line + prefix;
            *rulelen = len - prefix;
        }
        return ZO_HEAD_PLURAL;
    }
    return ZO_HEAD_OTHER;
}

extern "C" enum ZoLineKind zo_parse_declared(const char *line, size_t len, ZoDeclLine *out,
                                             size_t *where)
{
    return zo_parse_declared_text(line, zo_declared_text(line, len), out, where);
}

extern "C" enum ZoLineKind zo_parse_declared_text(const char *line, size_t len, ZoDeclLine *out,
                                                  size_t *where)
{
    const char *end = line + len;
    ZoLine ln;
    ZoLineKind kind = parse(
        line, &ln, [end](const char *p) { return p == end; },
        [end](const char *s, char c) -> const char * {
            if (zo_is_quote(c))
                return closing_quote(s, end, c);
            return static_cast<const char *>(memchr(s, c, static_cast<size_t>(end - s)));
        },
        [end](const char *v) {
            /* up to a CR: the text holds no LF (one line) and no NUL (cut) */
            const char *cr = static_cast<const char *>(memchr(v, '\r', static_cast<size_t>(end - v)));
            return static_cast<size_t>((cr != nullptr ? cr : end) - v);
        });
    if (kind != ZO_LINE_ENTRY)
        return kind;
    const char *key = ln.key, *value = ln.value;
    size_t keylen = ln.keylen, valuelen = ln.valuelen;

    ZoEscapeScan k, v;
    size_t bad = 0;
    const char *last = value + valuelen;
    if (memchr(key, '\\', static_cast<size_t>(last - key)) == nullptr) {
        /* no backslash from the key's start to the value's end: nothing to decode */
        out->key = key;
        out->keylen = out->keysize = keylen;
        out->plural = nullptr;
        out->plurallen = out->pluralsize = 0;
        out->value = value;
        out->valuelen = out->valuesize = valuelen;
        out->forms = 1;
        return ZO_LINE_ENTRY;
    }
    if (zo_escape_scan(key, keylen, &k, &bad) != ZO_ESCAPE_OK) {
        if (where != nullptr)
            *where = static_cast<size_t>(key - line) + bad;
        return ZO_LINE_BAD_ESCAPE;
    }
    if (zo_escape_scan(value, valuelen, &v, &bad) != ZO_ESCAPE_OK) {
        if (where != nullptr)
            *where = static_cast<size_t>(value - line) + bad;
        return ZO_LINE_BAD_ESCAPE;
    }
    if (k.before == 0)
        return ZO_LINE_EMPTY_KEY; /* the key's boundary comes first: no msgid */
    out->key = key;
    out->keylen = k.first;
    out->keysize = k.before;
    if (k.boundaries > 0) {
        out->plural = key + k.first + 2;
        out->plurallen = keylen - k.first - 2;
        out->pluralsize = k.size - k.before - 1;
    } else {
        out->plural = nullptr;
        out->plurallen = 0;
        out->pluralsize = 0;
    }
    out->value = value;
    out->valuelen = valuelen;
    out->valuesize = v.size;
    out->forms = v.boundaries + 1;
    return ZO_LINE_ENTRY;
}

extern "C" size_t zo_decode_span(char *dst, const char *span, size_t len)
{
    size_t decoded = 0;
    (void)zo_unescape(dst, span, len, &decoded, nullptr);
    return decoded;
}

extern "C" size_t zo_cut_piece(const char *buf, size_t avail, int at_eof)
{
    size_t most = ZO_LINE_LIMIT - 1;
    size_t span = avail < most ? avail : most;
    const char *lf = static_cast<const char *>(memchr(buf, '\n', span));
    if (lf != nullptr)
        return static_cast<size_t>(lf - buf) + 1;
    if (avail >= most || at_eof)
        return span; /* a full piece, or the last one without a line feed */
    return 0;
}

extern "C" enum ZoLineKind zo_parse_line(const char *line, ZoLine *out)
{
    return parse(line, out, at_nul, [](const char *s, char c) { return strchr(s, c); },
                 [](const char *v) { return strcspn(v, "\r\n"); });
}

#if ZO_BLOCK_SCAN
/* zo_parse_line with each search a block at a time. */
extern "C" enum ZoLineKind zo_parse_piece(const char *line, ZoLine *out)
{
    auto find = [](const char *s, char c) -> const char * {
        unsigned char u = static_cast<unsigned char>(c);
        const char *p = s + zo_first_of(s, u, u);
        return *p != '\0' ? p : nullptr;
    };
    return parse(line, out, at_nul, find, [](const char *v) { return zo_first_of(v, '\r', '\n'); });
}

#else
/* Elsewhere the piece is parsed as a line, and no line is usual. */
extern "C" enum ZoLineKind zo_parse_piece(const char *piece, ZoLine *out)
{
    return zo_parse_line(piece, out);
}

#endif
