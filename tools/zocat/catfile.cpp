// SPDX-License-Identifier: MIT
// A catalogue file read as the loader reads it (see catfile.h).
#include "catfile.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <unordered_map>

#include "catparse.h"
#include "common.h"
#include "mofile.h"

namespace zocat {

// Reads a catalogue file into memory and turns its text into entries for the tool's commands. A
// file is loaded whole, then taken as a .mo file, a declared file or a plain one. Plain text is
// cut into pieces and declared text into lines, and each goes to a callback that parses it. The
// pointers a callback gets are good only during the call, so entries copy what they keep. When a
// file cannot be opened or read, the reason is printed and the caller gets false.
bool read_catalogue_text(const char *path, std::string *text)
{
    FILE *fp = fopen(path, "rb");
    if (fp == nullptr) {
        print_file_error(path, "cannot open", errno);
        return false;
    }
    // Cleared so that a failed read is not reported with an errno left over from an earlier call.
    errno = 0;
    bool ok = read_stream(fp, text);
    if (!ok)
        print_file_error(path, "cannot read", errno);
    fclose(fp);
    return ok;
}

namespace {

std::string decoded(const char *span, size_t len, size_t size);

} // namespace

void each_piece(const std::string &text, const std::function<void(const char *buf, size_t n)> &piece)
{
    char buf[ZO_LINE_BUFFER];
    // The loop ends when the cut gives 0 bytes. A piece must be shorter than buf, since the NUL
    // goes in at buf[n].
    for (size_t at = 0, n; (n = zo_cut_piece(text.data() + at, text.size() - at, 1)) > 0; at += n) {
        memcpy(buf, text.data() + at, n);
        buf[n] = '\0';
        piece(buf, n);
    }
}

namespace {

std::string decoded(const char *span, size_t len, size_t size)
{
    // size is the decoded length and len the raw one. The decoder is not told the room it has, so
    // size must be the count that belongs to this span.
    std::string s(size, '\0');
    if (size > 0)
        zo_decode_span(&s[0], span, len);
    return s;
}

} // namespace

bool for_each_piece(const char *path, const std::function<void(const char *buf, size_t n)> &piece)
{
    std::string text;
    if (!read_catalogue_text(path, &text))
        return false;
    each_piece(text, piece);
    return true;
}

bool split_context(const std::string &key, std::string *context, std::string *msgid)
{
    // Only the first 0x04 splits: "menu\x04Open" gives "menu" and "Open", and a later 0x04 stays
    // in the msgid. A key that starts with 0x04 returns true with an empty context, unlike a key
    // without one.
    size_t eot = key.find('\x04');
    if (eot == std::string::npos) {
        context->clear();
        *msgid = key;
        return false;
    }
    *context = key.substr(0, eot);
    *msgid = key.substr(eot + 1);
    return true;
}

void for_each_line(const std::string &text,
                   const std::function<void(const char *line, size_t len, unsigned long number)> &line)
{
    unsigned long number = 1;
    for (size_t at = 0; at < text.size(); number++) {
        size_t lf = text.find('\n', at);
        size_t end = lf == std::string::npos ? text.size() : lf + 1;
        line(text.data() + at, end - at, number);
        at = end;
    }
}

bool is_declared(const std::string &text)
{
    size_t lf = text.find('\n');
    size_t len = lf == std::string::npos ? text.size() : lf + 1;
    return zo_head_line(text.data(), len, nullptr, nullptr) == ZO_HEAD_DECLARATION;
}

CatEntry decoded_entry(const ZoDeclLine &d, unsigned long line)
{
    CatEntry e;
    e.key = decoded(d.key, d.keylen, d.keysize);
    e.line = line;
    if (d.plural != nullptr) {
        e.has_plural = true;
        e.plural = decoded(d.plural, d.plurallen, d.pluralsize);
    }
    std::string all = decoded(d.value, d.valuelen, d.valuesize);
    for (size_t at = 0;;) {
        // Forms are split at NUL after decoding: "one\0two" gives two forms. An empty value still
        // gives one empty form, so forms[0] below exists.
        size_t nul = all.find('\0', at);
        e.forms.push_back(all.substr(at, nul == std::string::npos ? std::string::npos : nul - at));
        if (nul == std::string::npos)
            break;
        at = nul + 1;
    }
    e.value = e.forms[0];
    return e;
}

bool read_visible_entries(const char *path, std::vector<CatEntry> *out, CatInfo *info)
{
    std::string text;
    if (!read_catalogue_text(path, &text))
        return false;
    CatInfo own;
    CatInfo &in = info != nullptr ? *info : own;
    std::vector<CatEntry> all; /* every entry in order, hidden ones included */
    if (is_mo(text)) {
        if (!read_mo_entries(path, text, &all, &in))
            return false;
    } else if (is_declared(text)) {
        in.declared = true;
        for_each_line(text, [&](const char *line, size_t len, unsigned long number) {
            const char *rule;
            size_t rulelen;
            // Only the first plural line counts; later ones leave the rule and its line number
            // alone.
            if (zo_head_line(line, len, &rule, &rulelen) == ZO_HEAD_PLURAL && !in.has_rule) {
                in.has_rule = true;
                in.rule.assign(rule, rulelen);
                in.rule_line = number;
            }
            ZoDeclLine d;
            if (zo_parse_declared(line, len, &d, nullptr) == ZO_LINE_ENTRY)
                all.push_back(decoded_entry(d, number));
        });
    } else {
        unsigned long line = 1;
        each_piece(text, [&](const char *buf, size_t n) {
            ZoLine ln;
            if (zo_parse_line(buf, &ln) == ZO_LINE_ENTRY) {
                CatEntry e;
                e.key.assign(ln.key, ln.keylen);
                e.value.assign(ln.value, ln.valuelen);
                e.line = line;
                e.forms.push_back(e.value);
                all.push_back(std::move(e));
            }
            // A long line comes in several pieces, so the number moves on only after the piece
            // that holds the LF.
            if (buf[n - 1] == '\n')
                line++;
        });
    }
    std::unordered_map<std::string, size_t> last; /* key: index of its last entry */
    for (size_t i = 0; i < all.size(); i++)
        last[all[i].key] = i;
    // With keys a, b, a the last indexes are 2 and 1, so b and then the second a are kept. Each
    // key is compared before its entry is moved from. Results are appended to *out, which is not
    // cleared first.
    for (size_t i = 0; i < all.size(); i++)
        if (last[all[i].key] == i)
            out->push_back(std::move(all[i]));
    return true;
}

} // namespace zocat
