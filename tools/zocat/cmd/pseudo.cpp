// SPDX-License-Identifier: MIT
/*
** zocat pseudo [-o FILE] [--expand PERCENT] TEMPLATE: a pseudo-locale
** catalogue with an entry for every key of the template.
*/
#include "pseudo.h"
#include "cformat.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zolocale/format.hpp>

#include "catparse.h"
#include "catwrite.h"
#include "commands.h"
#include "margins.h"
#include "common.h"
#include "spelling.h"
#include "template.h"

namespace zocat {

namespace {

/* Look-alikes of A..Z and a..z, in UTF-8, none of them ASCII. */
const char *const upper[26] = {"Å", "Ɓ", "Ç", "Ð", "É", "Ƒ", "Ĝ", "Ĥ", "Î", "Ĵ", "Ķ", "Ļ", "Ṁ",
                               "Ñ", "Ô", "Ƥ", "Ǫ", "Ŕ", "Š", "Ţ", "Û", "Ṽ", "Ŵ", "Ẋ", "Ý", "Ž"};
const char *const lower[26] = {"å", "ƀ", "ç", "ð", "é", "ƒ", "ĝ", "ĥ", "î", "ĵ", "ķ", "ļ", "ɱ",
                               "ñ", "ö", "ƥ", "ʠ", "ŕ", "š", "ţ", "û", "ṽ", "ŵ", "ẋ", "ý", "ž"};

/* The number of characters of s[b, e): its bytes that start a UTF-8 sequence. */
size_t characters(const std::string &s, size_t b, size_t e)
{
    size_t n = 0;
    for (size_t i = b; i < e; i++)
        n += (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80;
    return n;
}

/* s[b, e) with its letters replaced and its directives kept, appended to out. */
void replace_letters(const std::string &s, size_t b, size_t e, std::string &out)
{
    std::string_view core(s.data(), e); /* a directive may not run into the margin */
    for (size_t i = b; i < e;) {
        char c = s[i];
        size_t at = i, n;
        bool known;
        if (c == '%' && find_pri(core.substr(0, e), &at, &n, &known) &&
            s.find_first_not_of("0123456789$-+ #'I.*", i + 1) == at) {
            out.append(s, i, at + n - i); /* "%-8<PRIu64>": a directive with its macro */
            i = at + n;
            continue;
        }
        if (c == '%') {
            zo::format::Directive d;
            zo::format::parse_directive(core, i, d); /* good or not: copied as it is */
            out.append(s, i, d.end - i);
            i = d.end;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            out += upper[c - 'A'];
        else if (c >= 'a' && c <= 'z')
            out += lower[c - 'a'];
        else
            out += c;
        i++;
    }
}

} // namespace

std::string pseudo_text(const std::string &text, unsigned percent)
{
    Margins m = margins(text);
    unsigned long long n = characters(text, m.lead, m.trail);
    unsigned long long pad = (n * percent + 99) / 100;
    std::string out(text, 0, m.lead);
    out += '[';
    replace_letters(text, m.lead, m.trail, out);
    if (pad > 1)
        out += ' '; /* the tildes stand apart from the text, when there are some */
    out.append(static_cast<size_t>(pad > 1 ? pad - 1 : pad), '~');
    out += ']';
    out.append(text, m.trail, std::string::npos);
    return out;
}

} // namespace zocat

using namespace zocat;

namespace {

/* The largest --expand: ten times the text's length. */
constexpr unsigned long EXPAND_MAX = 1000;

/*
** The catalogue text for keys, with a warning on stderr for each key no
** line can hold.  Plain lines where they hold every key; otherwise a
** declared catalogue, each plural entry with the pseudo-text of msgid and
** of msgid_plural as its two forms under the rule n != 1.
*/
std::string pseudo_catalogue(const char *path, const std::vector<SourceText> &keys, unsigned percent,
                             bool *lost)
{
    std::vector<CatEntry> entries;
    for (const SourceText &k : keys) {
        CatEntry e;
        e.key = k.key;
        e.line = k.line;
        e.has_plural = k.has_plural;
        e.plural = k.plural;
        e.forms = {pseudo_text(k.text, percent)};
        if (k.has_plural)
            e.forms.push_back(pseudo_text(k.plural, percent));
        e.value = e.forms[0];
        entries.push_back(std::move(e));
    }
    CatalogueHead head{format("# A pseudo-locale: every text accented, %u %% longer, in brackets.\n",
                              percent),
                       "nplurals=2; plural=(n != 1);"};
    for (const SourceText &k : keys) /* texts with %<PRIu64>: the loader expands them */
        head.inttypes = head.inttypes || has_pri_macro(k.key) || has_pri_macro(k.plural);
    CatalogueText cat = catalogue_text(entries, head);
    for (size_t i : cat.lost)
        print_diag(stderr, false, path, keys[i].line, "warning",
                   "key " + shown_key(keys[i].key) + " left out: its pseudo-translation does not fit a line");
    *lost = !cat.lost.empty();
    return cat.text;
}

/* The --expand value, or -1 when it is no number from 0 to EXPAND_MAX. */
long expand_option(const char *v)
{
    if (v == nullptr)
        return 30;
    char *end;
    errno = 0;
    unsigned long n = strtoul(v, &end, 10);
    if (v[0] < '0' || v[0] > '9' || *end != '\0' || errno != 0 || n > EXPAND_MAX)
        return -1;
    return static_cast<long>(n);
}

} // namespace

const Usage pseudo_usage = {
    {{"-o", "a file"}, {"--expand", "a percentage"}}, 1, 1,
    "[-o FILE] [--expand PERCENT] TEMPLATE",
    "Write a pseudo-locale catalogue with an entry for every key of TEMPLATE\n"
    "(a PO template, or the source language's catalogue): its text with the\n"
    "ASCII letters accented, lengthened by PERCENT (default 30) and put in\n"
    "brackets, white space around it left outside, printf directives kept, so\n"
    "that untranslated, cut off and pieced-together texts show on the screen.\n"
    "Exit status: 0 written, 1 keys left out (they do not fit a line), 2 trouble.\n\n"
    "  -o FILE         write to FILE instead of standard output\n"
    "  --expand PERCENT  lengthen each text by PERCENT of its characters (0 to 1000)\n"};

int cmd_pseudo(const Args &a)
{
    long percent = expand_option(a.value("--expand"));
    if (percent < 0)
        return usage_error("pseudo", format("option '--expand' needs a number from 0 to %lu",
                                            EXPAND_MAX));
    if (!output_ready(output_option(a)))
        return EXIT_ERROR;
    std::vector<SourceText> keys;
    if (!read_template(a.pos[0], &keys, stderr))
        return EXIT_ERROR;
    bool lost = false;
    std::string text = pseudo_catalogue(a.pos[0], keys, static_cast<unsigned>(percent), &lost);
    if (!write_output(output_option(a), text))
        return EXIT_ERROR;
    return lost ? EXIT_WARNINGS : EXIT_CLEAN;
}
