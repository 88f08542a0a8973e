// SPDX-License-Identifier: MIT
/* Catalogue line parser: one line in, its key and value (or why not) out. */
#include "catparse.h"

#include <string.h>

extern "C" enum ZoLineKind zo_parse_line(const char *line, ZoLine *out)
{
    if (line[0] == '#') /* only the very first byte makes a comment */
        return ZO_LINE_COMMENT;
    const char *p = line;
    while (zo_is_space(static_cast<unsigned char>(*p)))
        p++;
    if (*p == '\0')
        return ZO_LINE_BLANK;

    const char *key, *sep;
    size_t keylen;
    if (zo_is_quote(*p)) {
        /* quoted key: up to the same quote; the separator is the next '=' */
        key = p + 1;
        const char *close = strchr(key, *p);
        if (close == nullptr)
            return ZO_LINE_KEY_UNCLOSED;
        sep = strchr(close + 1, '=');
        if (sep == nullptr)
            return ZO_LINE_NO_SEPARATOR_AFTER_KEY;
        keylen = static_cast<size_t>(close - key);
    } else {
        /* unquoted key: everything up to the first '=', spaces included */
        key = p;
        sep = strchr(key, '=');
        if (sep == nullptr)
            return ZO_LINE_NO_SEPARATOR;
        keylen = static_cast<size_t>(sep - key);
    }
    if (keylen == 0)
        return ZO_LINE_EMPTY_KEY;

    const char *value = sep + 1;
    size_t valuelen;
    if (zo_is_quote(*value)) {
        /* quoted value: up to the same quote; the rest is ignored */
        const char *close = strchr(value + 1, *value);
        if (close == nullptr)
            return ZO_LINE_VALUE_UNCLOSED;
        value++;
        valuelen = static_cast<size_t>(close - value);
    } else {
        /* unquoted value: up to CR, LF or the end of the text */
        valuelen = strcspn(value, "\r\n");
    }
    out->key = key;
    out->keylen = keylen;
    out->value = value;
    out->valuelen = valuelen;
    return ZO_LINE_ENTRY;
}
