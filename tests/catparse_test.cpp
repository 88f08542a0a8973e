// SPDX-License-Identifier: MIT
// The loader's two fast line readers against the line parser: the piece
// parser must give zo_parse_line's result for every line, and the one-pass
// reader of usual lines must cut exactly the piece a line-by-line read
// gets and parse it as zo_parse_line does, or decline.
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catparse.h"
#include "catparse_fast.h"

namespace {

// Lines from the format's own cases and the bytes that steer the parser.
const std::vector<std::string> &fixed_lines()
{
    static const std::vector<std::string> lines = {
        "Cancel=Abbrechen\n", "Cancel=Abbrechen\r\n", "#Help=Hilfe\n", "  #Help=Hilfe\n",
        "Save = Speichern\n", "Path=a=b\n", "'a=b'=x\n", "'Open'='Oeffnen' trailing\n",
        "'Open' = 'Oeffnen'\n", "Empty=\n", "Blank=''\n", "=nothing\n", "NoEquals\n",
        "'Unclosed=x\n", "\"k\"\n", "'k'='unclosed\n", "''=x\n", "\n", "   \t\r\n", "",
        "k=v", "k=v\r", "k=v\rw\n", "k=v\r\r\n", "k=\n", "k=\r\n", "k==\n", "\tk=v\n",
        std::string("k=a\0b\n", 6), std::string("k\0=v\n", 5), std::string("\0k=v\n", 5),
        "k=" + std::string(40, 'v') + "\n", std::string(37, 'k') + "=v\n",
        "k\n=v\n", "k=v\nk2=v2\n", "'k\n'=v\n", "k='v\n'\n",
    };
    return lines;
}

// Random lines over an alphabet that is mostly special bytes.
std::vector<std::string> random_lines(unsigned seed, int count)
{
    static const char alphabet[] = "ab=#'\" \t\r\n\0xyz";
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (int i = 0; i < count; i++) {
        std::string s;
        size_t n = rng() % 48;
        for (size_t j = 0; j < n; j++)
            s += alphabet[rng() % (sizeof alphabet - 1)];
        out.push_back(s);
    }
    return out;
}

// The text at offset `shift` of a buffer, a NUL after it and slack bytes
// that a search must not take for part of the line.
struct Placed {
    std::vector<char> buf;
    const char *text;
    Placed(const std::string &s, size_t shift)
        : buf(shift + s.size() + 1 + ZO_PIECE_SLACK + 16, '=')
    {
        memcpy(buf.data() + shift, s.data(), s.size());
        buf[shift + s.size()] = '\0';
        for (size_t i = shift + s.size() + 1; i < buf.size(); i += 3)
            buf[i] = '\n';
        text = buf.data() + shift;
    }
};

void expect_same_line(const ZoLine &got, const ZoLine &want, const std::string &what)
{
    EXPECT_EQ(got.key, want.key) << what;
    EXPECT_EQ(got.keylen, want.keylen) << what;
    EXPECT_EQ(got.value, want.value) << what;
    EXPECT_EQ(got.valuelen, want.valuelen) << what;
}

std::vector<std::string> all_lines()
{
    std::vector<std::string> lines = fixed_lines();
    for (const std::string &s : random_lines(1, 20000))
        lines.push_back(s);
    return lines;
}

TEST(PieceParser, GivesTheLineParsersResult)
{
    for (const std::string &s : all_lines())
        for (size_t shift = 0; shift < 16; shift += 5) {
            Placed p(s, shift);
            ZoLine want{}, got{};
            ZoLineKind k = zo_parse_line(p.text, &want);
            ASSERT_EQ(zo_parse_piece(p.text, &got), k) << testing::PrintToString(s);
            if (k == ZO_LINE_ENTRY)
                expect_same_line(got, want, testing::PrintToString(s));
        }
}

TEST(UsualLine, CutsTheFirstPieceAndParsesItAsTheLineParser)
{
    long taken = 0;
    for (const std::string &s : all_lines())
        for (size_t shift = 0; shift < 16; shift += 5) {
            Placed p(s, shift);
            ZoLine got{};
            size_t n = zo_parse_usual(p.text, &got);
            if (n == 0)
                continue;
            taken++;
            std::string what = testing::PrintToString(s);
            // The piece of a line-by-line read: through the first line feed.
            size_t lf = s.find('\n');
            ASSERT_NE(lf, std::string::npos) << what;
            ASSERT_EQ(n, lf + 1) << what;
            ASSERT_GE(s.find('\0'), n) << what; // a NUL before would end the text
            std::string piece = s.substr(0, n);
            Placed q(piece, shift);
            ZoLine want{};
            ASSERT_EQ(zo_parse_line(q.text, &want), ZO_LINE_ENTRY) << what;
            EXPECT_EQ(got.key - p.text, want.key - q.text) << what;
            EXPECT_EQ(got.keylen, want.keylen) << what;
            EXPECT_EQ(got.value - p.text, want.value - q.text) << what;
            EXPECT_EQ(got.valuelen, want.valuelen) << what;
        }
#if ZO_BLOCK_SCAN
    EXPECT_GT(taken, 100) << "usual lines should be taken";
#endif
}

} // namespace
