// SPDX-License-Identifier: MIT
// Lexing corners: quotes in character literals, digit separators,
// comments continued by a splice, literals joined across lines.
#include <cstdio>

void corners(long n)
{
    char q = '"', a = '\'', b = u8'"';
    long big = 1'000'000 + 0x1'ff + n;
    // a comment that a splice continues \
    tr("hidden by the comment");
    tr("after the comment");
    tr("joined "
       // with a comment between
       "pieces");
    tr("spliced \
literal");
#if 0
    tr("in dead code");
#endif
    tr(R"(raw "quotes" and \n)");
    tr("\u00c4rger \x41\102 \? \a");
    tr(L"wide");
    tr("100 %% sure, %s");
    obj.tr("member");
    (void)q, (void)a, (void)b, (void)big;
}
