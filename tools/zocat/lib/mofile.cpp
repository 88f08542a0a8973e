// SPDX-License-Identifier: MIT
// .mo files for zocat's readers: the library's reader (src/mo/, which
// only this file of the tool sees) and a sink that keeps every entry.
#include "mofile.h"

#include <stdio.h>

#include "common.h"
#include "mo/mo.h"

namespace zocat {

namespace {

/* What a read gives: the header's texts and every entry, skipped ones too. */
struct MoRead {
    // The header is the value of the first entry with an empty key; the rule comes separately,
    // through on_info.
    std::string header, rule;
    bool has_header = false, has_rule = false;
    struct Entry {
        std::string key, plural, value;
        // These two have no default value, so whatever builds an Entry must set both, as on_entry
        // and on_skip do.
        bool has_plural, sysdep;
        std::string fault; /* why it was left out; "" when it was not */
    };
    std::vector<Entry> entries;
    unsigned long unknown_segments = 0;
};

int32_t on_info(void *ctx, const ZoMoInfo *i)
{
    MoRead *r = static_cast<MoRead *>(ctx);
    if (i->plural != nullptr) {
        /* one line's worth when both parts stand on it, as a #plural line has it */
        std::string_view p(i->plural, i->plural_len);
        size_t lf = p.find('\n');
        // With no newline, lf is npos and the line is the whole text. "nplurals=2; plural=n !=
        // 1;\n" gives "nplurals=2; plural=n != 1;", while a rule whose "plural=" stands on a later
        // line is kept in full. The two searches are independent: "nplurals=" does not contain
        // "plural=", because of its s.
        std::string_view line = p.substr(0, lf);
        bool whole = line.find("nplurals=") != line.npos && line.find("plural=") != line.npos;
        r->rule = std::string(whole ? line : p);
        r->has_rule = true;
    }
    return 0;
}

int32_t on_entry(void *ctx, const ZoMoEntry *e)
{
    MoRead *r = static_cast<MoRead *>(ctx);
    MoRead::Entry m;
    // Texts are copied by length, so the NULs between a value's forms survive for forms_of to
    // split at.
    m.key.assign(e->key, e->key_len);
    m.has_plural = e->plural != nullptr;
    if (m.has_plural)
        m.plural.assign(e->plural, e->plural_len);
    m.value.assign(e->value, e->value_len);
    m.sysdep = (e->flags & ZO_MO_SYSDEP) != 0;
    // Only the first empty key is taken as the header; a later one is kept as an ordinary entry.
    // The header never enters entries, so it takes no number there.
    if (m.key.empty() && !r->has_header) {
        r->header = m.value;
        r->has_header = true;
        return 0;
    }
    r->entries.push_back(std::move(m));
    return 0;
}

int32_t on_skip(void *ctx, uint32_t, int why)
{
    MoRead *r = static_cast<MoRead *>(ctx);
    // Skips for this reason are only counted, and read_mo reports them in one warning. They leave
    // no entry behind, so they do not advance the numbering.
    if (why == ZO_MO_SKIP_SEGMENT) {
        r->unknown_segments++;
        return 0;
    }
    MoRead::Entry m; /* its texts are not to be had: only that it was there */
    m.has_plural = m.sysdep = false;
    m.fault = "a translation not valid in the file's charset";
    // A placeholder keeps the entry's place in the order, so the numbers of the entries after it
    // still count it.
    r->entries.push_back(std::move(m));
    return 0;
}

/* Read text into *r: "" or why the file cannot be read. */
std::string read_mo(const char *path, std::string_view text, MoRead *r, unsigned flags = ZO_MO_PO_FORM)
{
    ZoMoSink sink = {r, on_info, on_entry, on_skip};
    int32_t rc = zo_mo_read(text.data(), text.size(), flags, &sink);
    if (rc == ZO_ECHARSET)
        return "a .mo file whose charset cannot be converted to UTF-8";
    if (rc == ZO_ENOMEM)
        return "out of memory reading the .mo file";
    if (rc != 0)
        return "a .mo file that is damaged (tables or strings outside the file, or overlapping)";
    // This is a warning and not a failure: the entries that were read are still returned.
    if (r->unknown_segments > 0)
        print_diag(stderr, use_color(Color::Auto, fileno(stderr)), path, 0, "warning",
                   format("%lu %s system-dependent segments that are not <inttypes.h> macros: left out",
                          r->unknown_segments, plural(r->unknown_segments, "entry names", "entries name")));
    return "";
}

/* The forms of a value, NUL-separated. */
std::vector<std::string> forms_of(const std::string &value)
{
    // The result holds at least one form, which lets read_mo_entries take forms[0] unchecked.
    // "a\0b" gives "a" and "b", "a\0" gives "a" and "", and an empty value gives one empty form.
    std::vector<std::string> forms;
    for (size_t at = 0;;) {
        size_t nul = value.find('\0', at);
        forms.push_back(value.substr(at, nul == std::string::npos ? std::string::npos : nul - at));
        if (nul == std::string::npos)
            return forms;
        at = nul + 1;
    }
}

} // namespace

bool is_mo(std::string_view text)
{
    return zo_mo_magic(text.data(), text.size());
}

bool read_mo_messages(const char *path, std::string_view text, std::vector<po::Message> *messages,
                      po::Error *err)
{
    MoRead r;
    std::string why = read_mo(path, text, &r);
    if (!why.empty()) {
        err->line = 0;
        err->text = why;
        return false;
    }
    if (r.has_header) {
        po::Message h;
        h.msgstr.push_back(r.header);
        messages->push_back(std::move(h));
    }
    unsigned long number = 0;
    for (MoRead::Entry &e : r.entries) {
        po::Message m;
        m.line = ++number;
        m.fault = e.fault;
        m.fault_line = e.fault.empty() ? 0 : number;
        // The first \x04 ends the context: "menu\x04Open" gives the context "menu" and the msgid
        // "Open". A key that starts with \x04 has a context that is present but empty, which
        // has_msgctxt tells apart from none.
        size_t eot = e.key.find('\x04');
        if (eot != std::string::npos) {
            m.has_msgctxt = true;
            m.msgctxt = e.key.substr(0, eot);
        }
        m.msgid = eot != std::string::npos ? e.key.substr(eot + 1) : e.key;
        m.has_plural = e.has_plural;
        m.msgid_plural = e.plural;
        m.msgstr = forms_of(e.value);
        // mo_file makes a string system-dependent only when its message is marked c-format, so
        // without this flag the entry would be written back as a fixed string.
        if (e.sysdep)
            m.flags.push_back("c-format");
        messages->push_back(std::move(m));
    }
    return true;
}

bool read_messages(const char *path, std::string_view text, std::vector<po::Message> *messages,
                   po::Error *err)
{
    return is_mo(text) ? read_mo_messages(path, text, messages, err) : po::read(text, messages, err);
}

int32_t mo_load_status(std::string_view text)
{
    // With no sink, only the status comes back; flags of 0 ask for the same form as an expanded
    // read.
    return zo_mo_read(text.data(), text.size(), 0, nullptr);
}

bool read_mo_entries(const char *path, std::string_view text, std::vector<CatEntry> *out,
                     CatInfo *info, bool expanded)
{
    MoRead r;
    std::string why = read_mo(path, text, &r, expanded ? 0 : ZO_MO_PO_FORM);
    if (!why.empty()) {
        print_diag(stderr, use_color(Color::Auto, fileno(stderr)), path, 0, "error", why);
        return false;
    }
    info->declared = true;
    info->has_rule = r.has_rule;
    info->rule = r.rule;
    unsigned long number = 0;
    for (MoRead::Entry &e : r.entries) {
        number++;
        if (!e.fault.empty()) { /* lookups show its key */
            print_diag(stderr, use_color(Color::Auto, fileno(stderr)), path, number, "warning",
                       "entry left out: " + e.fault);
            // The count is added to what the caller's info already holds; it is not reset here.
            info->left_out++;
            continue;
        }
        CatEntry c;
        // The key keeps its context prefix and \x04 here, unlike in read_mo_messages. Moving the
        // texts out is fine because r is local and each entry is visited once.
        c.key = std::move(e.key);
        c.line = number;
        c.has_plural = e.has_plural;
        c.plural = std::move(e.plural);
        c.forms = forms_of(e.value);
        c.value = c.forms[0];
        c.expands = e.sysdep && !expanded; /* its macros still to expand */
        out->push_back(std::move(c));
    }
    return true;
}

} // namespace zocat
