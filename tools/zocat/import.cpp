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
#include "po.h"
#include "spelling.h"

using namespace zocat;

namespace {

/* Where reports go and how they look. */
struct Reporter {
    FILE *out;
    bool color;
    const char *file;
    unsigned long count = 0;

    void warn(unsigned long line, const std::string &text)
    {
        print_diag(out, color, file, line, "warning", text);
        count++;
    }
};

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

/* The catalogue line of one entry, or "" (reported) when it has none. */
std::string entry_line(const po::Message &m, bool fuzzy, Reporter &rep)
{
    if (m.is_header() || m.obsolete || (m.fuzzy() && !fuzzy))
        return "";
    std::string key = shown(m.msgid);
    if (m.has_plural) {
        rep.warn(m.line, "plural forms of " + key + " left out: a catalogue has one text a key");
        return "";
    }
    if (m.has_msgctxt) {
        rep.warn(m.line, "entry of " + key + " with msgctxt " + shown(m.msgctxt) +
                             " left out: a catalogue has no contexts");
        return "";
    }
    if (m.msgstr.empty() || m.msgstr[0].empty()) {
        rep.warn(m.line, "untranslated " + key + " left out: lookups show the key");
        return "";
    }
    std::string line;
    if (!catalogue_line(m.msgid, m.msgstr[0], &line)) {
        rep.warn(m.line, "entry of " + key + " left out: " + unholdable(m.msgid, m.msgstr[0]));
        return "";
    }
    return line + "\n";
}

int run_import(const Args &a)
{
    const char *path = a.pos[0], *output = a.value("-o");
    std::string text;
    if (!read_file(path, &text))
        return EXIT_ERROR;
    std::vector<po::Message> messages;
    po::Error err;
    FILE *reports = output != nullptr ? stdout : stderr;
    bool color = use_color(Color::Auto, fileno(reports));
    if (!po::read(text, &messages, &err)) {
        print_diag(stderr, use_color(Color::Auto, STDERR_FILENO), path, err.line, "error", err.text);
        return EXIT_ERROR;
    }
    Reporter rep{reports, color, path};
    std::string catalogue;
    for (const po::Message &m : messages)
        catalogue += entry_line(m, a.has("--fuzzy"), rep);
    if (!write_output(output, catalogue))
        return EXIT_ERROR;
    return rep.count > 0 ? EXIT_WARNINGS : EXIT_CLEAN;
}

const Command import_command = {
    "import", {{"-o", "a file"}, {"--fuzzy", nullptr}}, 1, 1, "[-o FILE] [--fuzzy] FILE.po",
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
    "  --fuzzy         import fuzzy entries too\n",
    run_import};

} // namespace

int cmd_import(int argc, char **argv)
{
    return run_command(import_command, argc, argv);
}
