// SPDX-License-Identifier: MIT
// Fuzz target: zocat's PO reader, its writer and import.
//
// The input is read as a PO file.  When the reader refuses it, the error
// must name a line of the input.  When it accepts it:
//  - every entry is either imported, reported or counted as untranslated:
//    nothing is dropped without a word but the header, obsolete and (here
//    never) fuzzy ones;
//  - an entry whose texts need nothing special (no line end, NUL or quote,
//    short, valid in the charset, without a '%') is imported;
//  - no imported value or form makes printf read other arguments than its
//    key's (msgid_plural's), as the C library's own parser reads both;
//  - the catalogue import writes, loaded by the library, gives for every
//    imported entry exactly its msgstr (its first form), each count one of
//    its forms, and has no other keys; a declared one read back gives the
//    same keys, contexts, msgid_plural, forms and plural rule;
//  - what the writer makes of the entries reads back to the same entries
//    (for files in UTF-8, which is what the writer writes).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <zolocale/format.hpp>

#include "fuzz_support.h"
#include "catparse.h"
#include "import.h"
#include "po.h"
#include "catfile.h"
#include "cformat.h"
#include "format_oracle.h"
#include "zolocale.h"

using zocat::po::Message;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_make_catalogue_dir();
    return 0;
}

static bool plain(const std::string &s)
{
    return s.size() <= 1000 && s.find_first_of(std::string("\n\'\"\0", 4)) == std::string::npos;
}

// Load the catalogue and compare it with what import says it wrote.
static void check_import(const std::vector<Message> &messages)
{
    zocat::ImportOptions options;
    options.fuzzy = true;
    zocat::Imported im = zocat::import_messages(messages, options);
    size_t eligible = 0;
    std::map<std::string, const Message *> by_key;
    for (const Message &m : messages) {
        eligible += m.is_header() && !m.fault.empty(); // reported too
        if (m.is_header() || m.obsolete)
            continue;
        eligible++;
        if (!m.has_msgctxt)
            by_key[m.msgid] = &m;
        // Prose without a '%' is safe with any key, whatever its flags (a key
        // with gettext's %<PRI...> macros, marked c-format, is left out).
        bool fits = m.msgstr[0].find('%') == std::string::npos &&
                    !(zocat::c_format_flag(m.flags) == zocat::CFormat::yes && zocat::has_pri_macro(m.msgid) &&
                      !zocat::parses_as_format(m.msgid));
        if (!m.has_msgctxt && !m.has_plural && !m.msgid.empty() && !m.msgstr[0].empty() &&
            plain(m.msgid) && plain(m.msgstr[0]) && m.fault.empty() && fits)
            FUZZ_CHECK(std::count_if(im.entries.begin(), im.entries.end(), [&](const zocat::CatEntry &e) {
                           return e.key == m.msgid && e.forms == m.msgstr;
                       }) == 1);
    }
    for (const zocat::ImportReport &r : im.reports)
        eligible += r.text.rfind("the header's Plural-Forms", 0) == 0 || // reported, no entry
                    r.text.rfind("plural entries, but the header", 0) == 0 ||
                    r.text.rfind("msgfmt -c refuses ", 0) == 0; // an entry kept, and reported
    FUZZ_CHECK(im.entries.size() + im.reports.size() + im.untranslated == eligible);
    for (const zocat::CatEntry &e : im.entries) {
        if (e.key.find('\x04') != std::string::npos || e.has_plural)
            continue;
        const Message *m = by_key[e.key];
        FUZZ_CHECK(m != nullptr && m->fault.empty());
    }
    // No imported text makes printf misread its key's arguments, as the C
    // library's own parser reads both (format_oracle.h): the judge of
    // zolocale/format.hpp answers to it, never to itself.
    std::map<std::string, const Message *> by_lookup; // the catalogue key import makes of each entry
    for (const Message &m : messages)
        if (!m.is_header() && !m.obsolete)
            by_lookup[m.has_msgctxt ? m.msgctxt + '\x04' + m.msgid : m.msgid] = &m;
    for (const zocat::CatEntry &e : im.entries) {
        const Message *m = by_lookup[e.key];
        FUZZ_CHECK(m != nullptr);
        std::string why;
        const std::string &key = m->has_plural ? m->msgid_plural : m->msgid; // what the program passes
        for (const std::string &form : e.forms)
            if (!format_oracle_safe(key, form, &why)) {
                fprintf(stderr, "imported \"%s\" for \"%s\": %s\n", form.c_str(), key.c_str(), why.c_str());
                FUZZ_CHECK(!"import wrote a text that printf can misread");
            }
    }
    // The catalogue read back by the shared reader: the same keys (contexts
    // joined), msgid_plural, forms and rule, line for line.
    if (im.declared) {
        std::vector<zocat::CatEntry> back;
        std::string rule;
        zocat::for_each_line(im.catalogue, [&](const char *line, size_t len, unsigned long number) {
            const char *r;
            size_t rl;
            if (number == 1)
                FUZZ_CHECK(zo_head_line(line, len, nullptr, nullptr) == ZO_HEAD_DECLARATION);
            else if (zo_head_line(line, len, &r, &rl) == ZO_HEAD_PLURAL && number == 2)
                rule.assign(r, rl);
            ZoDeclLine d;
            if (zo_parse_declared(line, len, &d, nullptr) == ZO_LINE_ENTRY)
                back.push_back(zocat::decoded_entry(d, number));
            else
                FUZZ_CHECK(number == 1 || line[0] == '#');
        });
        FUZZ_CHECK(rule == im.rule);
        FUZZ_CHECK(back.size() == im.entries.size());
        for (size_t i = 0; i < back.size(); i++) {
            FUZZ_CHECK(back[i].key == im.entries[i].key && back[i].forms == im.entries[i].forms);
            FUZZ_CHECK(back[i].has_plural == im.entries[i].has_plural &&
                       back[i].plural == im.entries[i].plural);
        }
    }

    fuzz_write_catalogue(im.catalogue);
    FUZZ_CHECK(zo_setlocale("fz", "xx") == 0);
    std::map<std::string, std::string> want;
    for (const zocat::CatEntry &e : im.entries)
        want[e.key] = e.value;
    FUZZ_CHECK(want.size() == im.entries.size()); // one line a key
    FUZZ_CHECK(visible_translations() == want);
    for (const zocat::CatEntry &e : im.entries) {
        FUZZ_CHECK(strcmp(zo_getsymbol(e.key.c_str()), e.value.c_str()) == 0);
        for (unsigned long n : {0ul, 1ul, 2ul, 5ul, 22ul, 101ul}) {
            const char *got = zo_ngetsymbol(e.key.c_str(), "other", n);
            FUZZ_CHECK(std::find(e.forms.begin(), e.forms.end(), std::string(got)) != e.forms.end());
        }
    }
    zo_setlocale(nullptr, nullptr);
}

// The fields the writer carries, as one comparable text.
static std::string fields(const Message &m)
{
    std::string s = std::to_string(m.obsolete) + std::to_string(m.has_msgctxt) + m.msgctxt + '\1' +
                    m.msgid + '\1' + std::to_string(m.has_plural) + m.msgid_plural;
    for (const auto *v : {&m.msgstr, &m.flags, &m.references, &m.comments, &m.extracted, &m.previous})
        for (const std::string &t : *v)
            s += '\2' + t;
    return s;
}

static void check_round_trip(const std::vector<Message> &messages)
{
    std::string written = zocat::po::write_file(messages);
    std::vector<Message> again;
    zocat::po::Error err;
    FUZZ_CHECK(zocat::po::read(written, &again, &err));
    FUZZ_CHECK(again.size() == messages.size());
    for (size_t i = 0; i < messages.size(); i++)
        FUZZ_CHECK(fields(again[i]) == fields(messages[i]));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<Message> messages;
    zocat::po::Error err;
    if (!zocat::po::read(text, &messages, &err)) {
        // Lines end with LF, or with CR in a text without a single LF.
        char eol = text.find('\n') == std::string::npos ? '\r' : '\n';
        unsigned long lines = 1 + static_cast<unsigned long>(std::count(text.begin(), text.end(), eol));
        FUZZ_CHECK(err.line >= 1 && err.line <= lines);
        FUZZ_CHECK(!err.text.empty());
        return 0;
    }
    check_import(messages);
    std::string charset;
    for (const Message &m : messages)
        if (m.is_header() && !m.msgstr.empty())
            charset = zocat::po::header_charset(m.msgstr[0]);
    if (charset.empty() || strcasecmp(charset.c_str(), "UTF-8") == 0)
        check_round_trip(messages);
    return 0;
}
