// SPDX-License-Identifier: MIT
// A catalogue file read as the loader reads it (see catfile.h).
#include "catfile.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <unordered_map>

#include "catparse.h"
#include "common.h"
#include "po.h"
#include "mofile.h"

namespace zocat {

// On false the caller must not use *text: the PO refusal comes after the bytes were stored in it.
bool read_catalogue_text(const char *path, std::string *text)
{
    FILE *fp = fopen(path, "rb");
    if (fp == nullptr) {
        print_file_error(path, "cannot open", errno);
        return false;
    }
    // Cleared so that a failed read cannot report a leftover code. The message is printed before
    // fclose, which may change errno.
    errno = 0;
    bool ok = read_stream(fp, text);
    if (!ok)
        print_file_error(path, "cannot read", errno);
    fclose(fp);
    // The declaration is tested first, so a declared catalogue whose entries resemble PO syntax is
    // still accepted.
    if (ok && !is_declared(*text) && po::looks_like_po(*text)) {
        print_diag(stderr, false, path, 0, "error",
                   "this looks like a PO file, not a catalogue: 'zocat import' makes a catalogue of it");
        return false;
    }
    return ok;
}

namespace {

std::string decoded(const char *span, size_t len, size_t size);

} // namespace

void each_piece(const std::string &text, const std::function<void(const char *buf, size_t n)> &piece)
{
    // One buffer serves every piece, so a callback must copy whatever it keeps after returning. A
    // piece has to be shorter than ZO_LINE_BUFFER to leave room for the NUL.
    char buf[ZO_LINE_BUFFER];
    for (size_t at = 0, n; (n = zo_cut_piece(text.data() + at, text.size() - at, 1)) > 0; at += n) {
        memcpy(buf, text.data() + at, n);
        buf[n] = '\0';
        piece(buf, n);
    }
}

namespace {

std::string decoded(const char *span, size_t len, size_t size)
{
    // size is the decoded length and len that of the escaped span. The string gets its full size
    // first because zo_decode_span writes straight into it.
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

size_t loaded_bytes(const CatEntry &e)
{
    // The forms need one NUL between each two: key "file" with forms "file" and "files" gives 4 +
    // 2 - 1 + 4 + 5 = 14. An entry must have at least one form, or the subtraction counts one byte
    // too few.
    size_t n = e.key.size() + e.forms.size() - 1;
    for (const std::string &f : e.forms)
        n += f.size();
    return n;
}

std::string too_large(const CatEntry &e)
{
    size_t n = loaded_bytes(e);
    if (n <= ENTRY_BYTES_MAX)
        return "";
    return format("its key and value take %zu bytes, more than the %zu that the loader holds "
                  "in one entry", n, ENTRY_BYTES_MAX);
}

bool split_context(const std::string &key, std::string *context, std::string *msgid)
{
    // Only the first 0x04 separates, and later ones stay in the msgid. A key that starts with 0x04
    // has an empty context but still returns true, so callers tell it from no context by the
    // result.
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
    // The decoded value holds its forms with NULs between them: "file\0files" is cut at offset 4,
    // then from 5 to the end. An empty value still yields one empty form, so forms[0] below always
    // exists.
    for (size_t at = 0;;) {
        size_t nul = all.find('\0', at);
        e.forms.push_back(all.substr(at, nul == std::string::npos ? std::string::npos : nul - at));
        if (nul == std::string::npos)
            break;
        at = nul + 1;
    }
    e.value = e.forms[0];
    return e;
}

// The text and rule pointers handed to the callback point into the file's text or are null, so
// they must not outlive it; the decoded entry owns its strings.
void read_declared(const std::string &text, const std::function<void(const DeclaredLine &)> &each)
{
    for_each_line(text, [&](const char *line, size_t len, unsigned long number) {
        DeclaredLine dl;
        dl.number = number;
        dl.text = line;
        dl.len = len;
        const char *at_nul = static_cast<const char *>(memchr(line, '\0', len));
        dl.nul = at_nul != nullptr ? static_cast<size_t>(at_nul - line) : len;
        dl.rule = nullptr;
        dl.rulelen = 0;
        dl.is_rule = zo_head_line(line, len, &dl.rule, &dl.rulelen) == ZO_HEAD_PLURAL;
        ZoDeclLine d;
        dl.where = 0;
        dl.kind = zo_parse_declared(line, len, &d, &dl.where);
        if (dl.kind == ZO_LINE_ENTRY)
            dl.entry = decoded_entry(d, number);
        each(dl);
    });
}

bool read_visible_entries(const char *path, std::vector<CatEntry> *out, CatInfo *info)
{
    std::string text;
    if (!read_catalogue_text(path, &text))
        return false;
    return visible_entries(path, text, out, info);
}

bool visible_entries(const char *path, const std::string &text, std::vector<CatEntry> *out,
                     CatInfo *info)
{
    CatInfo own;
    // Without a caller's info the facts go to a local one, since the declared branch reads
    // inttypes back while it collects entries.
    CatInfo &in = info != nullptr ? *info : own;
    std::vector<CatEntry> all; /* every entry in order, hidden ones included */
    if (is_mo(text)) {
        if (!read_mo_entries(path, text, &all, &in))
            return false;
    } else if (is_declared(text)) {
        in.declared = true;
        read_declared(text, [&](const DeclaredLine &dl) {
            if (dl.number == 2 && zo_head_line(dl.text, dl.len, nullptr, nullptr) == ZO_HEAD_INTTYPES)
                in.inttypes = true;
            // Only the first rule line counts; later ones change neither the rule nor its line
            // number.
            if (dl.is_rule && !in.has_rule) {
                in.has_rule = true;
                in.rule.assign(dl.rule, dl.rulelen);
                in.rule_line = dl.number;
            }
            if (dl.kind == ZO_LINE_ENTRY) {
                all.push_back(dl.entry);
                all.back().expands = in.inttypes;
            }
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
            // A long line may arrive as several pieces, so the count moves on only after a piece
            // that ends in a line feed. Entries cut from the same physical line share its number.
            if (buf[n - 1] == '\n')
                line++;
        });
    }
    std::unordered_map<std::string, size_t> last; /* key: index of its last entry */
    for (size_t i = 0; i < all.size(); i++)
        last[all[i].key] = i;
    // Keys a, b, a give last[a] = 2 and last[b] = 1, so b and then the second a are kept. This
    // needs a second pass, as a later duplicate can hide any entry. Results are appended to *out,
    // which is not cleared.
    for (size_t i = 0; i < all.size(); i++)
        if (last[all[i].key] == i)
            out->push_back(std::move(all[i]));
    return true;
}

} // namespace zocat
