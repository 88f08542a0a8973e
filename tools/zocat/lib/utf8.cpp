// SPDX-License-Identifier: MIT
// Well-formed UTF-8 (see utf8.h).
#include "utf8.h"

namespace zocat {

namespace {

/*
** The length of the sequence that lead byte b starts (0 for a byte that
** starts none), and the smallest code point of that length, below which
** the encoding is overlong.
*/
struct Lead {
    int len;
    unsigned long min;
};

Lead lead_of(unsigned char b)
{
    if (b < 0x80)
        return {1, 0};
    if (b >= 0xc0 && b < 0xe0)
        return {2, 0x80};
    if (b >= 0xe0 && b < 0xf0)
        return {3, 0x800};
    if (b >= 0xf0 && b < 0xf8)
        return {4, 0x10000};
    return {0, 0}; /* a continuation byte, or 0xf8..0xff */
}

bool is_continuation(unsigned char b) { return (b & 0xc0) == 0x80; }

/* The fault of the sequence at s[0..n), or null when it is well formed; *len its length. */
const char *sequence_fault(const unsigned char *s, size_t n, size_t *len)
{
    Lead ld = lead_of(s[0]);
    *len = 1;
    if (ld.len == 0)
        return is_continuation(s[0]) ? "a continuation byte without a lead byte"
                                     : "a byte that never occurs in UTF-8";
    unsigned long cp = ld.len == 1 ? s[0] : s[0] & (0x7f >> ld.len);
    for (int k = 1; k < ld.len; k++) {
        if (static_cast<size_t>(k) >= n || !is_continuation(s[k]))
            return "a truncated sequence";
        cp = cp << 6 | (s[k] & 0x3f);
    }
    *len = static_cast<size_t>(ld.len);
    if (cp < ld.min)
        return "an overlong encoding";
    if (cp >= 0xd800 && cp <= 0xdfff)
        return "a surrogate (U+D800 to U+DFFF)";
    if (cp > 0x10ffff)
        return "a code point above U+10FFFF";
    return nullptr;
}

} // namespace

bool utf8_valid(const char *s, size_t n, Utf8Fault *fault)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    size_t i = 0;
    while (i < n) {
        size_t len;
        const char *what = sequence_fault(p + i, n - i, &len);
        if (what != nullptr) {
            *fault = {i, what};
            return false;
        }
        i += len;
    }
    return true;
}

} // namespace zocat
