// SPDX-License-Identifier: MIT
// The UTF-8 validation of zocat check, on the edges of every sequence length.
#include <gtest/gtest.h>

#include <string>

#include "utf8.h"

using namespace std::string_literals;

namespace {

TEST(ZocatUtf8, FirstFault)
{
    static const struct {
        std::string text;
        const char *what; // null: well formed
        size_t offset;
    } rows[] = {
        {"", nullptr, 0},
        {"plain ASCII \x7f", nullptr, 0},
        {"a\0b"s, nullptr, 0}, // NUL is a character like any other here
        {"\xc2\x80 \xdf\xbf", nullptr, 0},                 // U+0080, U+07FF
        {"\xe0\xa0\x80 \xef\xbf\xbf", nullptr, 0},         // U+0800, U+FFFF
        {"\xed\x9f\xbf \xee\x80\x80", nullptr, 0},         // around the surrogates
        {"\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf", nullptr, 0}, // U+10000, U+10FFFF
        {"\xc0\x80", "an overlong encoding", 0},
        {"ab\xc1\xbf", "an overlong encoding", 2},
        {"\xe0\x9f\xbf", "an overlong encoding", 0},
        {"\xf0\x8f\xbf\xbf", "an overlong encoding", 0},
        {"\xed\xa0\x80", "a surrogate (U+D800 to U+DFFF)", 0},
        {"x\xed\xbf\xbf", "a surrogate (U+D800 to U+DFFF)", 1},
        {"\xf4\x90\x80\x80", "a code point above U+10FFFF", 0},
        {"\xf7\xbf\xbf\xbf", "a code point above U+10FFFF", 0},
        {"\xf8\x88\x80\x80\x80", "a byte that never occurs in UTF-8", 0},
        {"ok \xff", "a byte that never occurs in UTF-8", 3},
        {"\x80", "a continuation byte without a lead byte", 0},
        {"\xc3\xa9\xa9", "a continuation byte without a lead byte", 2},
        {"caf\xc3", "a truncated sequence", 3},          // cut by the end
        {"\xe2\x82" "a", "a truncated sequence", 0},     // cut by an ASCII byte
        {"\xf0\x90\x80\xc3\xa9", "a truncated sequence", 0},
        {"\xc3\xa9\xe2\x82\xac\xf0", "a truncated sequence", 5},
    };
    for (const auto &r : rows) {
        zocat::Utf8Fault f{999, nullptr};
        bool ok = zocat::utf8_valid(r.text.data(), r.text.size(), &f);
        EXPECT_EQ(ok, r.what == nullptr) << testing::PrintToString(r.text);
        if (r.what == nullptr) {
            EXPECT_EQ(f.offset, 999u) << "left alone";
            continue;
        }
        EXPECT_STREQ(f.what, r.what) << testing::PrintToString(r.text);
        EXPECT_EQ(f.offset, r.offset) << testing::PrintToString(r.text);
    }
}

} // namespace
