// SPDX-License-Identifier: MIT
/*
** zocat import [-o FILE] [--fuzzy] FILE.po: a PO file to a catalogue.
**
** Each translated entry becomes one catalogue line, spelt so that the
** loader reads back exactly its msgctxt, msgid and msgstr (or msgid_plural
** and the forms msgstr[N]).  A catalogue that needs nothing a plain line
** cannot hold is written plain; one with a context, plural forms or a
** text that no plain line holds (a line end, both quotes, a line too long)
** is a declared catalogue, with the header's Plural-Forms when it has
** plural entries.  The header, obsolete
** entries, untranslated ones (the lookup then shows the key, as with
** gettext, rather than an empty text) and (without --fuzzy) fuzzy ones are
** left out as a PO compiler leaves them out; one note counts the last two
** kinds, which --strict makes errors.  No catalogue it writes can crash
** printf: a translation that printf could misread with its key's
** arguments (cformat.h's can_misread) is an error and left out, as is a text with bytes not valid in the file's
** charset.  A text with a NUL byte, which no catalogue line holds, is an
** error with its line, and left out, as is an entry too large for the
** loader (catfile.h); the PO reader refuses a msgctxt or msgid holding
** 0x04 and one that its charset would spell otherwise than the program.  A PO syntax error stops the command
** with its line, before anything is written.
*/
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "common.h"
#include "import.h"
#include "mofile.h"
#include "po.h"
#include "spelling.h"
#include "catparse.h"
#include "catwrite.h"
#include "cformat.h"
#include "plurals.h"

using namespace zocat;

namespace {

/* The text a form of m is printed with: msgid_plural's arguments for every form, as msgfmt -c has it. */
const std::string &format_key(const po::Message &m)
{
    return m.has_plural ? m.msgid_plural : m.msgid;
}

bool carries_macros(const po::Message &m);

/*
** The first form of m that printf can misread as a format, with why; -1
** for none.  This is asked of every entry whatever its flags: a PO file
** cannot promise how the program uses a text (cformat.h).  An entry whose
** %<PRI...> macros the loader expands is judged as every target spells
** them, since the catalogue serves them all.
*/
long unsafe_form(const po::Message &m, std::string *why)
{
    bool anywhere = carries_macros(m);
    for (size_t j = 0; j < m.msgstr.size(); j++)
        if (anywhere ? can_misread_anywhere(format_key(m), m.msgstr[j], why)
                     : can_misread(format_key(m), m.msgstr[j], why))
            return static_cast<long>(j);
    return -1;
}

/* The first form of a c-format entry m that msgfmt -c refuses, with why; -1 for none. */
long refused_form(const po::Message &m, const Rule &rule, std::string *why)
{
    CFormat f = c_format_flag(m.flags);
    if (f != CFormat::yes && f != CFormat::possible)
        return -1;
    for (size_t j = 0; j < m.msgstr.size(); j++) {
        bool strict = !m.has_plural || j >= rule.often.size() || rule.often[j];
        if (msgfmt_refuses(format_key(m), m.msgstr[j], strict, why))
            return static_cast<long>(j);
    }
    return -1;
}

/*
** The first form of a plural entry m that is empty where its key reads
** arguments (msgfmt -c refuses it, and the program would show nothing for
** its counts), -1 for none.  A form of a key without arguments may be
** empty, as gettext has it.
*/
long empty_form(const po::Message &m)
{
    if (!m.has_plural || !zo::format::reads_arguments(m.msgid_plural))
        return -1;
    for (size_t j = 0; j < m.msgstr.size(); j++)
        if (m.msgstr[j].empty())
            return static_cast<long>(j);
    return -1;
}

/* Every text of m: msgctxt, msgid, msgid_plural and the forms, with their keywords. */
std::vector<std::pair<std::string, const std::string *>> texts_of(const po::Message &m)
{
    std::vector<std::pair<std::string, const std::string *>> t = {
        {"msgctxt", &m.msgctxt}, {"msgid", &m.msgid}, {"msgid_plural", &m.msgid_plural}};
    for (size_t j = 0; j < m.msgstr.size(); j++)
        t.push_back({m.has_plural ? format("msgstr[%zu]", j) : "msgstr", &m.msgstr[j]});
    return t;
}

/* Whether a text of m has a %<PRI...> macro. */
bool has_macros(const po::Message &m)
{
    for (const auto &t : texts_of(m))
        if (has_pri_macro(*t.second))
            return true;
    return false;
}

/* Whether m is an entry the catalogue carries with its macros, for the loader to expand. */
bool carries_macros(const po::Message &m)
{
    return c_format_flag(m.flags) == CFormat::yes && has_macros(m);
}

/*
** Why m's macros cannot be carried ("" when they can): one that
** <inttypes.h> lacks, or text that must stay literal (the entry is not
** c-format, so msgfmt would not expand it either) in a catalogue that
** expands it.
*/
std::string macro_fault(const po::Message &m, bool inttypes)
{
    if (!has_macros(m))
        return "";
    if (c_format_flag(m.flags) != CFormat::yes)
        return inttypes ? "its texts hold %<PRI...> but it is not marked c-format, and this "
                          "catalogue expands such text in every entry"
                        : "";
    for (const auto &t : texts_of(m)) {
        std::vector<std::string> names;
        std::string unknown;
        if (!pri_macros(*t.second, &names, &unknown))
            return "its " + t.first + " has %<" + unknown + ">, which <inttypes.h> does not define";
    }
    return "";
}

/* Where a text of m holds a NUL byte, which no catalogue line can carry: its keyword, or "". */
std::string nul_in(const po::Message &m)
{
    if (m.msgctxt.find('\0') != std::string::npos)
        return "msgctxt";
    if (m.msgid.find('\0') != std::string::npos)
        return "msgid";
    if (m.msgid_plural.find('\0') != std::string::npos)
        return "msgid_plural";
    for (size_t j = 0; j < m.msgstr.size(); j++)
        if (m.msgstr[j].find('\0') != std::string::npos)
            return m.has_plural ? format("msgstr[%zu]", j) : "msgstr";
    return "";
}

/* Add the catalogue line of one entry to *im, or count or report it. */
void import_one(const po::Message &m, const ImportOptions &o, const Rule &rule, bool rule_given,
                Imported *im)
{
    std::string macros;
    if (m.is_header() && !m.fault.empty()) { /* as msgfmt, which refuses such a file */
        im->errors++;
        im->reports.push_back({m.fault_line, "error", "the header entry holds " + m.fault});
    }
    if (m.is_header() || m.obsolete)
        return;
    std::string key = shown_entry(m.has_msgctxt, m.msgctxt, m.msgid), why, nul;
    const char *kind = "warning";
    unsigned long at = m.line;
    long form;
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
    } else if (m.msgstr.empty() || m.msgstr[0].empty()) {
        im->untranslated++;
        if (!o.strict)
            return;
        kind = "error";
        why = "untranslated " + key + " left out (--strict): lookups show the key";
    } else if (m.has_plural && !forms_error(rule, m.msgstr.size()).empty()) {
        kind = "error";
        why = "entry of " + key + " left out: " + forms_error(rule, m.msgstr.size()) +
              (rule_given ? "" : " (n != 1, for want of Plural-Forms)");
    } else if (!(macros = macro_fault(m, im->inttypes)).empty()) {
        kind = "error";
        why = "entry of " + key + " left out: " + macros;
    } else if ((form = empty_form(m)) >= 0) {
        kind = "error"; /* an empty form uses no argument: say what it is */
        at = m.msgstr_line;
        why = "entry of " + key + format(" left out: its msgstr[%ld] is empty", form);
    } else if ((form = unsafe_form(m, &why)) >= 0) {
        kind = "error";
        at = m.msgstr_line;
        why = "entry of " + key + " left out, unsafe as a printf format" +
              (m.has_plural ? format(" (msgstr[%ld])", form) : std::string()) + ": " + why;
    } else if (!(nul = nul_in(m)).empty()) {
        kind = "error";
        why = "entry of " + key + " left out: its " + nul +
              " holds a NUL byte, which no catalogue line can hold";
    }
    if (!why.empty()) {
        im->errors += strcmp(kind, "error") == 0;
        im->reports.push_back({at, kind, why});
        return;
    }
    if ((form = refused_form(m, rule, &why)) >= 0)
        im->reports.push_back({m.msgstr_line, "warning", "msgfmt -c refuses " + key +
                                                  (m.has_plural ? format(" (msgstr[%ld])", form) : std::string()) +
                                                  ": " + why + "; kept, since printf cannot misread it"});
    CatEntry e;
    e.key = m.has_msgctxt ? m.msgctxt + '\x04' + m.msgid : m.msgid;
    e.line = m.line;
    e.has_plural = m.has_plural;
    e.plural = m.msgid_plural;
    e.forms = m.msgstr;
    e.value = e.forms[0];
    std::string large = too_large(e);
    if (!large.empty()) {
        im->errors++;
        im->reports.push_back({m.line, "error", "entry of " + key + " left out: " + large});
        return;
    }
    im->entries.push_back(std::move(e));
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
    if (!output_ready(output))
        return EXIT_ERROR;
    std::string text;
    if (!read_file(path, &text))
        return EXIT_ERROR;
    std::vector<po::Message> messages;
    po::Error err;
    if (!read_messages(path, text, &messages, &err)) {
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
    "printf, given its key's arguments, could misread (whatever the entry's\n"
    "flags; one msgfmt -c refuses but printf cannot misread is kept, with a\n"
    "warning), plural entries whose forms differ from nplurals or one of\n"
    "whose forms is empty where the key has arguments, and texts with bytes\n"
    "not valid in the PO file's charset, which is converted to UTF-8 (msgids\n"
    "of ASCII bytes kept as they are), texts with a NUL byte, a msgctxt or\n"
    "msgid with the byte 0x04, and entries too large for the loader; the\n"
    "others are written.  Contexts, plural forms\n"
    "(with the header's Plural-Forms) and texts a plain line cannot hold make\n"
    "a declared catalogue (first line #zolocale escapes).  Entries marked\n"
    "c-format with <inttypes.h> macros (%<PRIu64>) are kept as they are, in a\n"
    "declared catalogue whose second line #zolocale inttypes has the loader\n"
    "expand them for its platform.  A syntax error is\n"
    "reported with its line, and then nothing is written.\n"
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
    std::string rule_text;
    unsigned long header_line = 0;
    for (const po::Message &m : messages)
        if (m.is_header() && !m.msgstr.empty()) {
            rule_text = po::header_field(m.msgstr[0], "Plural-Forms");
            header_line = m.line;
        }
    Rule rule = compile_rule(rule_text);
    bool header_has_rule = !rule_text.empty();
    if (!rule_text.empty() && !rule.ok) {
        im.errors++;
        im.reports.push_back({header_line, "error",
                              "the header's Plural-Forms " + shown(rule_text) + " is malformed (" +
                                  rule.error + "): left out, lookups pick forms by n != 1"});
        rule_text.clear();
    } else if (!range_error(rule).empty()) {
        im.errors++;
        im.reports.push_back({header_line, "error", "the header's Plural-Forms: " + range_error(rule)});
    }
    for (const po::Message &m : messages)
        if (m.has_plural && !m.obsolete && !header_has_rule) { /* one report, as msgfmt -c makes */
            im.errors++;
            im.reports.push_back({m.line, "error", "plural entries, but the header has no Plural-Forms: "
                                                   "lookups pick forms by n != 1"});
            break;
        }
    for (const po::Message &m : messages)
        im.inttypes = im.inttypes || (!m.is_header() && !m.obsolete && carries_macros(m) &&
                                      (options.fuzzy || !m.fuzzy()));
    for (const po::Message &m : messages)
        import_one(m, options, rule, !rule_text.empty(), &im);
    CatalogueHead head;
    head.rule = rule_text;
    head.inttypes = im.inttypes;
    CatalogueText cat = catalogue_text(im.entries, head);
    im.catalogue = std::move(cat.text);
    im.declared = cat.declared;
    if (cat.has_rule)
        im.rule = rule_text;
    return im;
}
