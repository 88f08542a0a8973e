// SPDX-License-Identifier: MIT
// The escape decoder of declared catalogue files: each escape, each fault
// and where it is reported, decoding in place and into another buffer.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "escape.h"

namespace {

struct Decoded {
    ZoEscapeStatus status;
    std::string text; // the bytes written (those before the fault on error)
    size_t where;
};

// Decode into a separate buffer with guard bytes behind the input's
// length, and in place; both must agree, and nothing past the decoded
// length may be written.
Decoded decode(const std::string &in)
{
    std::vector<char> out(in.size() + 8, '#');
    size_t n = 12345, where = 99999;
    ZoEscapeStatus st = zo_unescape(out.data(), in.data(), in.size(), &n, &where);
    EXPECT_LE(n, in.size());
    for (size_t i = n; i < out.size(); i++)
        EXPECT_EQ(out[i], '#') << "byte " << i << " written for " << in;
    std::string same(in);
    size_t n2 = 0, where2 = 99999;
    EXPECT_EQ(zo_unescape(&same[0], same.data(), same.size(), &n2, &where2), st) << in;
    EXPECT_EQ(std::string(same.data(), n2), std::string(out.data(), n)) << in;
    EXPECT_EQ(where2, where) << in;
    return {st, std::string(out.data(), n), where};
}

TEST(CatalogEscape, EachEscape)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain text, no escapes", "plain text, no escapes"},
        {"a\\nb", "a\nb"},
        {"\\tindented", "\tindented"},
        {"back\\\\slash", "back\\slash"},
        {"say \\\"hi\\\"", "say \"hi\""},
        {"\\x41\\x62\\x7e", "Ab~"},
        {"\\x0d\\x0a", "\r\n"},
        {"\\xff\\xFF\\xaB", "\xff\xff\xab"},
        {"\\x41BC", "ABC"}, // two digits exactly: what follows is text
        {"\\x04", "\x04"},  // the context separator of .mo files
        {"file\\|files", std::string("file\0files", 10)},
        {"\\|", std::string(1, '\0')},
        {"a\\|\\|b", std::string("a\0\0b", 4)},
        {"\\\\n", "\\n"},  // an escaped backslash, then a plain n
        {"\\\\\\n", "\\\n"},
        {"end\\n", "end\n"},
        {"'quotes' stay", "'quotes' stay"},
        {"Zimmer: %s\\n", "Zimmer: %s\n"},
        {"\xc3\xa9t\xc3\xa9\\n", "\xc3\xa9t\xc3\xa9\n"}, // UTF-8 passes through
    };
    for (const Case &c : cases) {
        Decoded d = decode(c.in);
        EXPECT_EQ(d.status, ZO_ESCAPE_OK) << c.in;
        EXPECT_EQ(d.text, c.out) << c.in;
    }
}

TEST(CatalogEscape, MalformedEscapesReportedAtTheirBackslash)
{
    struct Case {
        std::string in;
        ZoEscapeStatus status;
        size_t where;
        std::string before; // what was decoded before the fault
    } cases[] = {
        {"\\", ZO_ESCAPE_END, 0, ""},
        {"ab\\n\\", ZO_ESCAPE_END, 4, "ab\n"},
        {"\\q", ZO_ESCAPE_UNKNOWN, 0, ""},
        {"x\\r", ZO_ESCAPE_UNKNOWN, 1, "x"}, // \r is written \x0d
        {"\\0", ZO_ESCAPE_UNKNOWN, 0, ""},   // the boundary is \|, never \0
        {"\\'", ZO_ESCAPE_UNKNOWN, 0, ""},
        {"\\ ", ZO_ESCAPE_UNKNOWN, 0, ""},
        {std::string("\\\0", 2), ZO_ESCAPE_UNKNOWN, 0, ""},
        {"a\\x", ZO_ESCAPE_HEX, 1, "a"},
        {"a\\x4", ZO_ESCAPE_HEX, 1, "a"},
        {"\\x4g", ZO_ESCAPE_HEX, 0, ""},
        {"\\xg4", ZO_ESCAPE_HEX, 0, ""},
        {"\\x 4", ZO_ESCAPE_HEX, 0, ""},
        {"ok\\t\\x00", ZO_ESCAPE_NUL, 4, "ok\t"},
    };
    for (const Case &c : cases) {
        Decoded d = decode(c.in);
        EXPECT_EQ(d.status, c.status) << c.in;
        EXPECT_EQ(d.where, c.where) << c.in;
        EXPECT_EQ(d.text, c.before) << c.in;
        EXPECT_STRNE(zo_escape_message(c.status), zo_escape_message(ZO_ESCAPE_OK));
    }
    // A text cut short after a \x must not be read past: the digits that
    // follow in memory are outside it.
    const char longer[] = "\\x41";
    char out[4];
    size_t n = 0, where = 9;
    EXPECT_EQ(zo_unescape(out, longer, 3, &n, &where), ZO_ESCAPE_HEX);
    EXPECT_EQ(where, 0u);
}

// Every byte written as an escape, and plain where it may be, decodes to
// itself: a NUL as the form boundary, the others as \xHH.
TEST(CatalogEscape, EveryByteThroughEveryEscape)
{
    std::string raw, hex, mixed;
    const char *digits = "0123456789abcdef";
    for (int b = 0; b < 256; b++) {
        char c = static_cast<char>(b);
        raw += c;
        if (b == 0) {
            hex += "\\|";
            mixed += "\\|";
            continue;
        }
        hex += std::string("\\x") + digits[b >> 4] + digits[b & 15];
        switch (c) {
        case '\n': mixed += "\\n"; break;
        case '\t': mixed += "\\t"; break;
        case '\\': mixed += "\\\\"; break;
        case '"': mixed += "\\\""; break;
        default: mixed += c; break;
        }
    }
    for (const std::string *in : {&hex, &mixed}) {
        Decoded d = decode(*in);
        EXPECT_EQ(d.status, ZO_ESCAPE_OK);
        EXPECT_EQ(d.text, raw);
    }
}

} // namespace
