// SPDX-License-Identifier: MIT
/*
** zocat import [-o FILE] [--fuzzy] FILE.po: a PO file to a catalogue.
**
** Each translated entry becomes one catalogue line, spelt so that the
** loader reads back exactly its msgid and msgstr.  The header, obsolete
** entries, untranslated ones (the lookup then shows the key, as with
** gettext, rather than an empty text) and (without --fuzzy) fuzzy ones are
** left out as a PO compiler leaves them out; one note counts the last two
** kinds, which --strict makes errors.  No catalogue it writes can crash
** printf: a translation whose directives do not fit its key's is an
** error and left out, as is a text with bytes not valid in the file's
** charset.  Entries a catalogue has no place for are reported with their
** line and left out: plural forms, msgctxt, and texts no catalogue line
** can hold.  A PO syntax error stops the command with its line, before
** anything is written.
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
#include "cformat.h"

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

/*
** Whether the translation s of m is unsafe as a printf format, why in
** *why.  An entry marked c-format must fit its key exactly, as msgfmt -c
** wants it; one whose key is only taken for a format must not make
** printf read what the program does not pass (cformat.h).
*/
bool unsafe_format(const po::Message &m, const std::string &s, std::string *why)
{
    if (m.has_flag("no-c-format"))
        return false;
    if (!m.has_flag("c-format"))
        return taken_for_format(m.msgid) && can_misread(m.msgid, s, why);
    zo::format::Mismatch mm;
    if (zo::format::check(m.msgid, s, &mm))
        return false;
    *why = mismatch_text(mm);
    return true;
}

/* Add the catalogue line of one entry to *im, or count or report it. */
void import_one(const po::Message &m, const ImportOptions &o, Imported *im)
{
    if (m.is_header() && !m.fault.empty()) { /* as msgfmt, which refuses such a file */
        im->errors++;
        im->reports.push_back({m.fault_line, "error", "the header entry holds " + m.fault});
    }
    if (m.is_header() || m.obsolete)
        return;
    std::string key = shown(m.msgid), why, line;
    const char *kind = "warning";
    unsigned long at = m.line;
    if (m.fuzzy() && !o.fuzzy) {
        im->fuzzy++;
        if (!o.strict)
            return;
        kind = "error";
        why = "fuzzy " + key + " left out (--strict)";
    } else if (!m.fault.empty()) {
        kind = "error";
        at = m.fault_line;
        why = "entry of " + key + " left out: " + m.fault;
    } else if (m.has_plural) {
        why = "plural forms of " + key + " left out: a catalogue has one text a key";
    } else if (m.has_msgctxt) {
        why = "entry of " + key + " with msgctxt " + shown(m.msgctxt) +
              " left out: a catalogue has no contexts";
    } else if (m.msgstr.empty() || m.msgstr[0].empty()) {
        im->untranslated++;
        if (!o.strict)
            return;
        kind = "error";
        why = "untranslated " + key + " left out (--strict): lookups show the key";
    } else if (m.has_flag("c-format") && has_pri_macro(m.msgid) && !parses_as_format(m.msgid)) {
        kind = "error";
        why = "entry of " + key + " left out: its key has gettext's %<PRI...> macros, which " +
              "no catalogue can spell as the program's C library does";
    } else if (unsafe_format(m, m.msgstr[0], &why)) {
        kind = "error";
        why = "entry of " + key + " left out, unsafe as a printf format: " + why;
    } else if (!catalogue_line(m.msgid, m.msgstr[0], &line)) {
        why = "entry of " + key + " left out: " + unholdable(m.msgid, m.msgstr[0]);
    }
    if (!why.empty()) {
        im->errors += strcmp(kind, "error") == 0;
        im->reports.push_back({at, kind, why});
        return;
    }
    im->catalogue += line + "\n";
    im->entries.emplace_back(m.msgid, m.msgstr[0]);
}

/* The summary of what was left out without a report: "3 untranslated entries and 1 fuzzy entry". */
std::string left_out(const Imported &im, bool fuzzy)
{
    std::vector<std::string> parts;
    if (im.untranslated > 0)
        parts.push_back(format("%lu untranslated %s", im.untranslated,
                               plural(im.untranslated, "entry", "entries")));
    if (im.fuzzy > 0 && !fuzzy)
        parts.push_back(format("%lu fuzzy %s", im.fuzzy, plural(im.fuzzy, "entry", "entries")));
    std::string s;
    for (size_t i = 0; i < parts.size(); i++)
        s += (i == 0 ? "" : " and ") + parts[i];
    return s;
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
    ImportOptions options;
    options.fuzzy = a.has("--fuzzy");
    options.strict = a.has("--strict");
    Imported im = import_messages(messages, options);
    FILE *reports = output != nullptr ? stdout : stderr;
    bool color = use_color(Color::Auto, fileno(reports));
    for (const ImportReport &r : im.reports)
        print_diag(reports, color, path, r.line, r.kind, r.text);
    std::string summary = left_out(im, options.fuzzy);
    if (!summary.empty() && !options.strict)
        print_diag(reports, color, path, 0, "note", summary + " left out: lookups show their keys");
    if (!write_output(output, im.catalogue))
        return EXIT_ERROR;
    return im.reports.empty() ? EXIT_CLEAN : EXIT_WARNINGS;
}

const Usage import_usage = {
    {{"-o", "a file"}, {"--fuzzy", nullptr}, {"--strict", nullptr}}, 1, 1,
    "[-o FILE] [--fuzzy] [--strict] FILE.po",
    "Turn a PO file into a catalogue: each translated entry one line, spelt so\n"
    "that loading it gives exactly its msgid and msgstr.  The header and\n"
    "obsolete entries are left out; so are untranslated entries and, unless\n"
    "--fuzzy, fuzzy ones (lookups then show the key), counted in one note.\n"
    "Left out and reported as FILE.po:LINE: error: ...: a translation that\n"
    "makes printf read what its key's call does not pass (when the key is a\n"
    "printf format; any that does not fit, when the entry says c-format),\n"
    "and texts with bytes not valid in the PO file's charset, which is\n"
    "converted to UTF-8.  Left out with a warning:\n"
    "plural forms, msgctxt, and texts with a line end or NUL byte.  A syntax\n"
    "error is reported with its line, and then nothing is written.\n"
    "Exit status: 0 every translated, safe entry imported, 1 entries reported,\n"
    "2 no catalogue written.\n\n"
    "  -o FILE         write the catalogue to FILE (whole or not at all) and the\n"
    "                  reports to standard output; default: the catalogue to\n"
    "                  standard output, the reports to standard error\n"
    "  --fuzzy         import fuzzy entries too\n"
    "  --strict        report untranslated and fuzzy entries as errors\n"};

Imported zocat::import_messages(const std::vector<po::Message> &messages,
                                const ImportOptions &options)
{
    Imported im;
    for (const po::Message &m : messages)
        import_one(m, options, &im);
    return im;
}
