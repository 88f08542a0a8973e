// SPDX-License-Identifier: MIT
/*
** The escape decoder of declared catalogue files.  Plain runs are found
** with memchr and moved whole; only the escapes are decoded a byte at a
** time.
*/
#include "catparse/escape.h"

#include <string.h>

#include "catparse/catparse.h"
#include "check.h"

// Decoding and scanning walk a text the same way: next_escape finds the next backslash, the plain
// run before it is moved or just counted, and escape_at judges the escape. Because both rely on
// escape_at, they accept the same texts and agree on the size, so a buffer sized by a scan fits
// what decoding the same bytes writes. Both stop at the first bad escape and can report where its
// backslash stands. No state outlives a call.
#define ESC_NONNULL(x) ZO_NONNULL_IN("escape", __func__, x)

namespace {

/*
** The escape whose backslash stands at src[in] (in < len): its byte in
** *byte and its length in *used, or what is wrong with it.
*/
inline ZoEscapeStatus escape_at(const char *src, size_t len, size_t in, char *byte,
                                size_t *used)
{
    // Must come before src[in + 1] is read: a backslash in the last position has no byte after it.
    if (in + 1 == len)
        return ZO_ESCAPE_END;
    *used = 2;
    switch (src[in + 1]) {
    case 'n': *byte = '\n'; return ZO_ESCAPE_OK;
    case 't': *byte = '\t'; return ZO_ESCAPE_OK;
    case '\\': *byte = '\\'; return ZO_ESCAPE_OK;
    case '"': *byte = '"'; return ZO_ESCAPE_OK;
    case '|': *byte = '\0'; return ZO_ESCAPE_OK;
    case 'x': {
        // Each digit has its own bounds test, so a text that ends in \x4 gives lo = -1 and
        // ZO_ESCAPE_HEX without a read past len. For \x41 the byte is 4 * 16 + 1 = 65.
        int hi = in + 2 < len ? zo_hex_digit(src[in + 2]) : -1;
        int lo = in + 3 < len ? zo_hex_digit(src[in + 3]) : -1;
        if (hi < 0 || lo < 0)
            return ZO_ESCAPE_HEX;
        if (hi == 0 && lo == 0)
            return ZO_ESCAPE_NUL;
        *byte = static_cast<char>(hi * 16 + lo);
        *used = 4;
        return ZO_ESCAPE_OK;
    }
    default: return ZO_ESCAPE_UNKNOWN;
    }
}

/* The offset of the next backslash from in on, or len. */
inline size_t next_escape(const char *src, size_t len, size_t in)
{
    const char *bs = static_cast<const char *>(memchr(src + in, '\\', len - in));
    return bs != nullptr ? static_cast<size_t>(bs - src) : len;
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
        size_t run = next_escape(src, len, in) - in;
        // In place, both positions agree until the first escape, so nothing is moved before it.
        // Afterwards source and target may overlap, hence memmove.
        if (dst + o != src + in)
            memmove(dst + o, src + in, run);
        o += run;
        in += run;
        if (in == len)
            break;
        char byte = 0;
        size_t used = 0;
        if ((status = escape_at(src, len, in, &byte, &used)) != ZO_ESCAPE_OK)
            break;
        // An escape of two or four bytes yields one, so o stays behind in and no unread byte is
        // overwritten.
        dst[o++] = byte;
        in += used;
    }
    *decoded = o;
    if (status != ZO_ESCAPE_OK && where != nullptr)
        *where = in;
    return status;
}

extern "C" enum ZoEscapeStatus zo_escape_scan(const char *src, size_t len, ZoEscapeScan *out,
                                             size_t *where)
{
    ESC_NONNULL(out);
    ZO_CHECK_IN("escape", __func__, len == 0 || src != nullptr);
    ZoEscapeScan sc = {0, 0, len, 0};
    size_t in = 0;
    for (;;) {
        size_t at = next_escape(src, len, in);
        sc.size += at - in;
        if (at == len)
            break;
        char byte = 0;
        size_t used = 0;
        ZoEscapeStatus status = escape_at(src, len, at, &byte, &used);
        if (status != ZO_ESCAPE_OK) {
            if (where != nullptr)
                *where = at;
            return status;
        }
        // The increment counts every boundary, but the test holds for the first alone. For
        // a\|b\|c, first and before are both 1, boundaries ends at 2 and size at 5.
        if (src[at + 1] == '|' && sc.boundaries++ == 0) {
            sc.first = at;
            sc.before = sc.size;
        }
        sc.size++;
        in = at + used;
    }
    if (sc.boundaries == 0)
        sc.before = sc.size;
    *out = sc;
    // *out is written only here, so a failed scan leaves it as it was.
    return ZO_ESCAPE_OK;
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
    return "an unknown status";
}
