// SPDX-License-Identifier: MIT
/*
** zocat export [-o FILE] [--locale LOCALE] [--template | --mo] CATALOGUE:
** a catalogue file to a PO file (or, with --template, a template whose
** translations are empty; with --mo, gettext's compiled form of that PO
** file, mowrite.h).
**
** The file is read as the loader reads it, with the loader's own line
** parser, and each key that a lookup can find becomes one entry, in file
** order, at the line of its visible (last) definition.  A key with the
** byte 0x04 (a context joined to it, as in .mo files and declared
** catalogues) is written as msgctxt and msgid; a plural entry as
** msgid_plural and exactly the rule's msgstr[N] (a form it lacks as its
** first form, which is what lookups show then), the catalogue's rule as
** the header's Plural-Forms.  A key taken for a
** printf format (cformat.h: it reads as one and has a directive, not only
** percent signs before words; "%b %e %Y" for strftime and "99% of the
** time" are none) is flagged c-format, its <inttypes.h> macros
** ("%<PRIu64>") written as they are, as msgunfmt writes them, when the
** loader expands them (a declared catalogue with #zolocale inttypes, a .mo
** file's system-dependent entry); elsewhere the loader reads such a key as
** text, and it is flagged no-c-format so that msgfmt does too.  A value
** that msgfmt -c would refuse for its key (cformat.h's msgfmt_refuses,
** which reads the macros by name) is an error and is written fuzzy,
** so that PO compilers leave it out until a translator has looked at it.
** An empty value has no PO form (an empty msgstr means untranslated): it
** is reported and written untranslated.  Bytes that are not UTF-8 are
** reported and written as octal escapes, which keep them exactly.
*/
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <zolocale/format.hpp>

#include "catfile.h"
#include "commands.h"
#include "common.h"
#include "po.h"
#include "cformat.h"
#include "mowrite.h"
#include "plurals.h"
#include "utf8.h"

using namespace zocat;

namespace {

/* The file name without its directories ("po/app.de_DE" gives "app.de_DE"). */
std::string base_name(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

/* The file name's part after its first dot ("app.de_DE" gives "de_DE"), or "". */
std::string locale_suffix(const char *path)
{
    std::string base = base_name(path);
    size_t dot = base.find('.');
    return dot == std::string::npos ? "" : base.substr(dot + 1);
}

/* A locale as the Language field names it: without its codeset ("de_DE.UTF-8@euro" gives "de_DE@euro"). */
std::string language_of(std::string locale)
{
    size_t dot = locale.find('.');
    if (dot == std::string::npos)
        return locale;
    size_t at = locale.find('@', dot);
    return locale.substr(0, dot) + (at == std::string::npos ? "" : locale.substr(at));
}

struct Reporter {
    FILE *out;
    bool color;
    const char *file;
    unsigned long count = 0;

    void report(unsigned long line, const char *kind, const std::string &text)
    {
        print_diag(out, color, file, line, kind, text);
        count++;
    }
};

/* Report the key (and, unless for a template, the value) of e where it is not UTF-8. */
void check_utf8(const CatEntry &e, bool is_template, Reporter &rep)
{
    Utf8Fault f;
    const std::string tail = ": its bytes are written as octal escapes";
    if (!utf8_valid(e.key.data(), e.key.size(), &f))
        rep.report(e.line, "warning", "the key " + shown_key(e.key) +
                                          format(" is not valid UTF-8 (%s at byte offset %zu)",
                                                 f.what, f.offset) + tail);
    if (!is_template && !utf8_valid(e.value.data(), e.value.size(), &f))
        rep.report(e.line, "warning", "the value of " + shown_key(e.key) +
                                          format(" is not valid UTF-8 (%s at byte offset %zu)",
                                                 f.what, f.offset) + tail);
}

/* Whether msgfmt -c accepts form j of e for the key text (cformat.h's msgfmt_refuses). */
bool form_fits(const std::string &key, const std::string &form, bool strict)
{
    std::string why;
    return !msgfmt_refuses(key, form, strict, &why);
}

/* The PO entry of e, reporting what PO cannot carry as it is. */
po::Message message_of(const CatEntry &e, const char *path, bool is_template, const Rule &rule,
                       Reporter &rep)
{
    po::Message m;
    m.references.push_back(format("%s:%lu", path, e.line));
    m.has_msgctxt = split_context(e.key, &m.msgctxt, &m.msgid);
    m.has_plural = e.has_plural;
    m.msgid_plural = e.plural;
    bool is_format = taken_for_format(m.msgid) || (e.has_plural && taken_for_format(e.plural));
    bool macros = has_pri_macro(m.msgid) || (e.has_plural && has_pri_macro(e.plural));
    if (macros && !e.expands) /* the loader reads them as text: so must a PO compiler */
        is_format = false;
    if (is_format)
        m.flags.push_back("c-format");
    else if (macros)
        m.flags.push_back("no-c-format");
    if (!e.has_plural)
        m.msgstr.push_back(is_template ? "" : e.value);
    else if (is_template)
        m.msgstr.assign(2, "");
    else {
        /* Exactly the rule's forms: a missing one shows form 0, as lookups show it. */
        m.msgstr = e.forms;
        if (m.msgstr.size() > rule.nplurals)
            rep.report(e.line, "warning",
                       format("%zu forms of %s, and the plural rule has %u: the others left out",
                              m.msgstr.size(), shown(m.msgid).c_str(), rule.nplurals));
        m.msgstr.resize(rule.nplurals, e.forms[0]);
    }
    check_utf8(e, is_template, rep);
    if (is_template)
        return m;
    bool fits = true;
    const std::string &key = e.has_plural ? e.plural : m.msgid;
    for (size_t j = 0; is_format && j < m.msgstr.size(); j++)
        fits = fits && form_fits(key, m.msgstr[j], !e.has_plural || j >= rule.often.size() || rule.often[j]);
    if (e.value.empty()) {
        rep.report(e.line, "warning", "the value of " + shown_key(e.key) +
                                          " is empty, which PO cannot tell from untranslated: "
                                          "written untranslated");
    } else if (!fits) {
        rep.report(e.line, "error", "the printf directives of the value of " + shown_key(e.key) +
                                        " do not fit the key's: written fuzzy");
        m.flags.insert(m.flags.begin(), "fuzzy");
    }
    return m;
}

} // namespace

int cmd_export(const Args &a)
{
    const char *path = a.pos[0], *output = output_option(a);
    if (!output_ready(output))
        return EXIT_ERROR;
    bool is_template = a.has("--template"), mo = a.has("--mo");
    if (is_template && mo) {
        fprintf(stderr, "zocat export: --mo and --template: a template has no translations to compile\n");
        return EXIT_ERROR;
    }
    std::vector<CatEntry> entries;
    CatInfo info;
    if (!read_visible_entries(path, &entries, &info))
        return EXIT_ERROR;
    Rule rule = compile_rule(info.rule);
    bool plurals = false;
    for (const CatEntry &e : entries)
        plurals = plurals || e.has_plural;
    std::string base = base_name(path);
    const char *locale = a.value("--locale");
    std::string language = language_of(locale != nullptr ? locale
                                        : is_template     ? ""
                                                          : locale_suffix(path));
    std::vector<po::Message> messages = {
        po::make_header({base.substr(0, base.find('.')), language, is_template})};
    FILE *reports = output != nullptr ? stdout : stderr;
    Reporter rep{reports, use_color(Color::Auto, fileno(reports)), path};
    if (info.has_rule && !rule.ok)
        rep.report(info.rule_line, "warning",
                   "the plural rule " + shown(info.rule) + " is malformed (" + rule.error +
                       "): written as lookups use it, n != 1");
    if (plurals)
        messages[0].msgstr[0] += "Plural-Forms: " +
                                 std::string(is_template ? "nplurals=INTEGER; plural=EXPRESSION;"
                                             : rule.ok   ? info.rule
                                                         : "nplurals=2; plural=(n != 1);") +
                                 "\n";
    for (const CatEntry &e : entries)
        messages.push_back(message_of(e, path, is_template, rule, rep));
    if (!write_output(output, mo ? mo_file(messages) : po::write_file(messages)))
        return EXIT_ERROR;
    return rep.count > 0 ? EXIT_WARNINGS : EXIT_CLEAN;
}

const Usage export_usage = {
    {{"-o", "a file"}, {"--locale", "a locale"}, {"--template", nullptr}, {"--mo", nullptr}}, 1, 1,
    "[-o FILE] [--locale LOCALE] [--template | --mo] CATALOGUE",
    "Turn the catalogue file CATALOGUE into a PO file: a header (charset UTF-8,\n"
    "Language from --locale or the file name's suffix, as de_DE in app.de_DE),\n"
    "then one entry per key a lookup finds, in file order, with its place as\n"
    "#: CATALOGUE:LINE and #, c-format when the key is a printf format; a\n"
    "context as msgctxt, plural forms as msgstr[N] with the catalogue's rule as\n"
    "Plural-Forms.\n"
    "A value whose directives do not fit its key's is reported as an error and\n"
    "written fuzzy; an empty value is reported and written untranslated.\n"
    "Exit status: 0 nothing reported, 1 reports, 2 the file cannot be read.\n\n"
    "  -o FILE         write the PO file to FILE (whole or not at all) and the\n"
    "                  reports to standard output; default: the PO file to\n"
    "                  standard output, the reports to standard error\n"
    "  --locale LOCALE the Language of the header\n"
    "  --template      write a template (POT): every translation empty\n"
    "  --mo            write gettext's compiled form (.mo) of that PO file, as\n"
    "                  msgfmt makes it: fuzzy and untranslated entries left\n"
    "                  out, %<PRIu64> macros of c-format entries as system-\n"
    "                  dependent strings (revision 1), keys sorted\n"};
