// SPDX-License-Identifier: MIT
/*
** zocat import [-o FILE] [--fuzzy] FILE.po: a PO file to a catalogue.
**
** Each translated entry becomes one catalogue line, spelt so that the
** loader reads back exactly its msgid and msgstr.  The header, obsolete
** entries and (without --fuzzy) fuzzy ones are left out as a PO compiler
** leaves them out.  Entries a catalogue has no place for are reported with
** their line and left out: untranslated ones (the lookup then shows the
** key, as with gettext, rather than an empty text), plural forms, msgctxt,
** and texts no catalogue line can hold.  A PO syntax error stops the
** command with its line, before anything is written.
*/
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "commands.h"
#include "common.h"
#include "import.h"
#include "po.h"
#include "spelling.h"

using namespace zocat;

namespace {

/* Why no catalogue line holds key and value (catalogue_line has refused them). */
std::string unholdable(const std::string &key, const std::string &value)
{
    for (const auto &[text, what] : {std::make_pair(&key, "msgid"), std::make_pair(&value, "msgstr")}) {
        if (text->find('\0') != std::string::npos)
            return std::string("its ") + what + " holds a NUL byte";
        if (text->find('\n') != std::string::npos)
            return std::string("its ") + what + " holds a line end";
    }
    if (key_spellings(key).empty() || value_spellings(value).empty())
        return "it needs quotes and holds quotes of both kinds";
    return format("its catalogue line would be longer than %zu bytes", PIECE_MAX);
}

/* Add the catalogue line of one entry to *im, or a report when it has none. */
void import_one(const po::Message &m, bool fuzzy, Imported *im)
{
    if (m.is_header() || m.obsolete || (m.fuzzy() && !fuzzy))
        return;
    std::string key = shown(m.msgid), why;
    std::string line;
    if (m.has_plural)
        why = "plural forms of " + key + " left out: a catalogue has one text a key";
    else if (m.has_msgctxt)
        why = "entry of " + key + " with msgctxt " + shown(m.msgctxt) +
              " left out: a catalogue has no contexts";
    else if (m.msgstr.empty() || m.msgstr[0].empty())
        why = "untranslated " + key + " left out: lookups show the key";
    else if (!catalogue_line(m.msgid, m.msgstr[0], &line))
        why = "entry of " + key + " left out: " + unholdable(m.msgid, m.msgstr[0]);
    if (!why.empty()) {
        im->reports.push_back({m.line, why});
        return;
    }
    im->catalogue += line + "\n";
    im->entries.emplace_back(m.msgid, m.msgstr[0]);
}

} // namespace

int cmd_import(const Args &a)
{
    const char *path = a.pos[0], *output = output_option(a);
    std::string text;
    if (!read_file(path, &text))
        return EXIT_ERROR;
    std::vector<po::Message> messages;
    po::Error err;
    if (!po::read(text, &messages, &err)) {
        print_diag(stderr, use_color(Color::Auto, STDERR_FILENO), path, err.line, "error", err.text);
        return EXIT_ERROR;
    }
    Imported im = import_messages(messages, a.has("--fuzzy"));
    FILE *reports = output != nullptr ? stdout : stderr;
    bool color = use_color(Color::Auto, fileno(reports));
    for (const ImportReport &r : im.reports)
        print_diag(reports, color, path, r.line, "warning", r.text);
    if (!write_output(output, im.catalogue))
        return EXIT_ERROR;
    return im.reports.empty() ? EXIT_CLEAN : EXIT_WARNINGS;
}

const Usage import_usage = {
    {{"-o", "a file"}, {"--fuzzy", nullptr}}, 1, 1, "[-o FILE] [--fuzzy] FILE.po",
    "Turn a PO file into a catalogue: each translated entry one line, spelt so\n"
    "that loading it gives exactly its msgid and msgstr.  The header and\n"
    "obsolete entries are left out, and so are fuzzy entries unless --fuzzy.\n"
    "Entries a catalogue cannot hold are reported as FILE.po:LINE: warning: ...\n"
    "and left out: untranslated ones (lookups then show the key), plural forms,\n"
    "msgctxt, and texts with a line end or NUL byte.  The PO file's charset is\n"
    "converted to UTF-8.  A syntax error in it is reported with its line, and\n"
    "then nothing is written.\n"
    "Exit status: 0 every entry imported, 1 entries reported, 2 no catalogue.\n\n"
    "  -o FILE         write the catalogue to FILE (whole or not at all) and the\n"
    "                  reports to standard output; default: the catalogue to\n"
    "                  standard output, the reports to standard error\n"
    "  --fuzzy         import fuzzy entries too\n"};

Imported zocat::import_messages(const std::vector<po::Message> &messages, bool fuzzy)
{
    Imported im;
    for (const po::Message &m : messages)
        import_one(m, fuzzy, &im);
    return im;
}
