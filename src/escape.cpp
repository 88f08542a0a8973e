// SPDX-License-Identifier: MIT
/*
** The escape decoder of declared catalogue files.  Plain runs are found
** with memchr and moved whole; only the escapes are decoded a byte at a
** time.
*/
#include "escape.h"

#include <string.h>

#include "check.h"

// Decoding alternates two steps: move the plain run up to the next backslash, then turn the escape
// there into one byte. in counts the bytes consumed and o the bytes written; an escape is longer
// than its result, so o never passes in and src can serve as dst. The first bad escape ends the
// loop, and its status can be given to zo_escape_message for a text.
#define ESC_NONNULL(x) ZO_NONNULL_IN("escape", __func__, x)

namespace {

/* The value of a hexadecimal digit, or -1. */
inline int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

extern "C" enum ZoEscapeStatus zo_unescape(char *dst, const char *src, size_t len,
                                          size_t *decoded, size_t *where)
{
    ESC_NONNULL(decoded);
    ZO_CHECK_IN("escape", __func__, len == 0 || (dst != nullptr && src != nullptr));
    size_t in = 0, o = 0;
    ZoEscapeStatus status = ZO_ESCAPE_OK;
    while (in < len) {
        const char *bs = static_cast<const char *>(memchr(src + in, '\\', len - in));
        size_t run = (bs ? static_cast<size_t>(bs - src) : len) - in;
        if (dst + o != src + in)
            memmove(dst + o, src + in, run);
        o += run;
        in += run;
        if (bs == nullptr)
            break;
        // Without this test, the read of src[in + 1] would go past the text.
        if (in + 1 == len) {
            status = ZO_ESCAPE_END;
            break;
        }
        char c = src[in + 1], byte;
        size_t used = 2;
        switch (c) {
        case 'n': byte = '\n'; break;
        case 't': byte = '\t'; break;
        case '\\': byte = '\\'; break;
        case '"': byte = '"'; break;
        case '|': byte = '\0'; break;
        case 'x': {
            int hi = in + 2 < len ? hex_digit(src[in + 2]) : -1;
            int lo = in + 3 < len ? hex_digit(src[in + 3]) : -1;
            if (hi < 0 || lo < 0) {
                status = ZO_ESCAPE_HEX;
            } else if (hi == 0 && lo == 0) {
                status = ZO_ESCAPE_NUL;
            }
            // With a bad digit this value means nothing, but the status test after the switch
            // keeps it from being stored.
            byte = static_cast<char>(hi * 16 + lo);
            used = 4;
            break;
        }
        default:
            status = ZO_ESCAPE_UNKNOWN;
            byte = 0;
            break;
        }
        // The breaks above leave only the switch. This one leaves the loop while in still stands
        // on the backslash, the offset *where needs, and o covers just the bytes before it.
        if (status != ZO_ESCAPE_OK)
            break;
        dst[o++] = byte;
        in += used;
    }
    *decoded = o;
    if (status != ZO_ESCAPE_OK && where != nullptr)
        *where = in;
    return status;
}

extern "C" const char *zo_escape_message(enum ZoEscapeStatus status)
{
    switch (status) {
    case ZO_ESCAPE_OK: return "no fault";
    case ZO_ESCAPE_UNKNOWN: return "unknown escape";
    case ZO_ESCAPE_HEX: return "\\x needs two hexadecimal digits";
    case ZO_ESCAPE_NUL: return "\\x00 cannot be held (\\| separates plural forms)";
    case ZO_ESCAPE_END: return "a backslash ends the text";
    }
    // Reached only by a value that is none of the enumerators.
    return "an unknown status";
}
