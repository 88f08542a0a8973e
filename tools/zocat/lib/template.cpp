// SPDX-License-Identifier: MIT
// The keys of a template, from a PO template or a catalogue (see template.h).
#include "template.h"

#include "cformat.h"

#include <errno.h>
#include <string.h>

#include <unordered_set>

#include <zolocale/format.hpp>

#include "catfile.h"
#include "common.h"
#include "po.h"
#include "spelling.h"

namespace zocat {

namespace {

/* The keys of a PO template's text: every entry but the header and obsolete ones. */
bool read_po(const char *path, const std::string &text, std::vector<SourceText> *keys, FILE *notes)
{
    std::vector<po::Message> msgs;
    po::Error err;
    if (!po::read(text, &msgs, &err)) {
        print_diag(stderr, false, path, err.line, "error", err.text);
        return false;
    }
    for (const po::Message &m : msgs) {
        if (m.obsolete || m.is_header())
            continue;
        if (!m.fault.empty()) {
            print_diag(notes, false, path, m.fault_line, "note",
                       format("key %s left out: %s", shown_entry(m.has_msgctxt, m.msgctxt, m.msgid).c_str(),
                              m.fault.c_str()));
            continue;
        }
        CFormat flag = c_format_flag(m.flags); /* the later of contradictory flags counts */
        FormatUse use = flag == CFormat::yes || flag == CFormat::possible ? FormatUse::yes
                        : flag == CFormat::no                            ? FormatUse::no
                                                                         : FormatUse::unknown;
        bool fuzzy = m.fuzzy() && !m.msgstr.empty() && !m.msgstr[0].empty();
        SourceText k{m.has_msgctxt ? m.msgctxt + '\x04' + m.msgid : m.msgid, m.msgid, m.line, use,
                     fuzzy, m.has_plural, m.msgid_plural};
        keys->push_back(std::move(k));
    }
    return true;
}

/* The keys of a catalogue's text, as lookups see them; false for a .mo
** file that does not hold together. */
bool read_catalogue(const char *path, const std::string &text, std::vector<SourceText> *keys)
{
    std::vector<CatEntry> entries;
    if (!visible_entries(path, text, &entries))
        return false;
    for (CatEntry &e : entries) {
        SourceText k{std::move(e.key), std::move(e.value), e.line, FormatUse::unknown, false,
                     e.has_plural, std::move(e.plural)};
        keys->push_back(std::move(k));
    }
    return true;
}

} // namespace

bool read_template(const char *path, std::vector<SourceText> *keys, FILE *notes)
{
    std::string text;
    if (!read_file(path, &text))
        return false;
    if (!is_declared(text) && po::looks_like_po(text))
        return read_po(path, text, keys, notes);
    return read_catalogue(path, text, keys);
}

bool used_as_format(const SourceText &s)
{
    if (s.use != FormatUse::unknown)
        return s.use == FormatUse::yes;
    return is_printf_format(s.text);
}

} // namespace zocat
