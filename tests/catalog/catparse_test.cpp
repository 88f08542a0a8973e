// SPDX-License-Identifier: MIT
// The loader's two fast line readers against the line parser: the piece
// parser must give zo_parse_line's result for every line, and the one-pass
// reader of usual lines must cut exactly the piece a line-by-line read
// gets and parse it as zo_parse_line does, or decline.  And the cutter
// against that line-by-line read: the same pieces, however the bytes come.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catparse.h"
#include "catparse_fast.h"
#include "scan.h"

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
        std::copy(s.begin(), s.end(), buf.begin() + long(shift));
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

TEST(CatalogPieceParser, GivesTheLineParsersResult)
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

TEST(CatalogUsualLine, CutsTheFirstPieceAndParsesItAsTheLineParser)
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

// The pieces of a line-by-line read of text: fgets with the limit 2047, the
// length of each from the last NUL fgets stored (a NUL can be in the text).
std::vector<std::string> fgets_pieces(const std::string &text)
{
    std::vector<std::string> out;
    if (text.empty())
        return out;
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
    if (fp == nullptr)
        return out;
    char buf[ZO_LINE_BUFFER];
    while (!feof(fp)) {
        memset(buf, 0xff, sizeof buf);
        if (fgets(buf, ZO_LINE_LIMIT, fp) == nullptr)
            break;
        size_t i = ZO_LINE_LIMIT - 1;
        while (buf[i] != '\0')
            i--;
        out.emplace_back(buf, i);
    }
    fclose(fp);
    return out;
}

// Texts around the piece limit (2046 bytes) and the line ends.
std::vector<std::string> cutter_texts()
{
    const size_t most = ZO_LINE_LIMIT - 1;
    std::vector<std::string> texts = {"", "\n", "\n\n", "k=v", "k=v\n", "k=v\r\nx=y",
                                      std::string("a\0b\nc", 5), std::string("\0\0\n", 3)};
    for (size_t len : {most - 2, most - 1, most, most + 1, 2 * most - 1, 2 * most, 2 * most + 1,
                       3 * most + 7}) {
        texts.push_back(std::string(len, 'x'));
        texts.push_back(std::string(len, 'x') + "\n");
        texts.push_back(std::string(len, 'x') + "\nk=v\n");
        texts.push_back("k=v\n" + std::string(len, 'x') + "\r\n" + std::string(len / 3, 'y'));
    }
    for (const std::string &s : random_lines(2, 300))
        texts.push_back(s + s + s);
    return texts;
}

TEST(Cutter, CutsThePiecesOfALineByLineRead)
{
    for (const std::string &text : cutter_texts()) {
        std::vector<std::string> got;
        for (size_t at = 0, n; (n = zo_cut_piece(text.data() + at, text.size() - at, 1)) > 0; at += n)
            got.push_back(text.substr(at, n));
        EXPECT_EQ(got, fgets_pieces(text)) << testing::PrintToString(text.substr(0, 40));
    }
}

// Before the end of the file the cutter either cuts the piece it would cut
// with all the bytes there, or asks for more: never a shorter piece.
TEST(Cutter, AsksForMoreOrCutsTheSamePiece)
{
    for (const std::string &text : cutter_texts()) {
        size_t whole = zo_cut_piece(text.data(), text.size(), 1);
        // Past the piece limit more bytes change nothing.
        size_t last = std::min(text.size(), size_t(ZO_LINE_LIMIT));
        for (size_t avail = 0; avail <= last; avail++) {
            size_t n = zo_cut_piece(text.data(), avail, 0);
            if (n != 0) {
                ASSERT_EQ(n, whole) << testing::PrintToString(text.substr(0, 40)) << " " << avail;
            }
        }
        EXPECT_EQ(zo_cut_piece(text.data(), 0, 1), 0u);
    }
}

} // namespace
