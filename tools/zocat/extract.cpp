// SPDX-License-Identifier: MIT
/*
** zocat extract [-k NAME]... [-o FILE] [--catalog] SOURCE...: every key
** the application looks up, taken from its C and C++ sources.
**
** The keys are the string literals that are the first argument of each
** call of zo_getsymbol and of the names given with -k (lexer.h).  They go
** out as a PO template, one entry per distinct key in the order of first
** use with a "#: FILE:LINE" reference for every use, or with --catalog as
** the source language's catalogue of key=key lines.  Whatever cannot go
** out as the program uses it is reported, never dropped in silence: a
** first argument that is not a literal, a key with a NUL byte (the look-up
** sees only the text before it), an empty key, a key that no catalogue
** line can hold, and in a template a key that is not valid UTF-8.  A key
** is marked c-format when it is a printf format as xgettext decides it
** (cformat.h): it reads as one and has a directive.
*/
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands.h"
#include "common.h"
#include "lexer.h"
#include "po.h"
#include "spelling.h"
#include "utf8.h"
#include "cformat.h"

using namespace zocat;

namespace {

/* ---- Keys -------------------------------------------------------------- */

/* One distinct key and every place it is used. */
struct Entry {
    std::string key;
    std::vector<std::string> refs; // "FILE:LINE", in order of use
};

/* The keys of all sources, and where the reports go. */
struct Extraction {
    bool catalog;               // --catalog: key=key lines, not a template
    std::vector<Entry> entries; // in order of first use
    std::unordered_map<std::string, size_t> index; // key -> its place in entries
    FILE *reports;
    bool color;
    unsigned long warnings = 0;
};

/* A report of one source, to be printed in line order with the others. */
struct Report {
    unsigned long line;
    std::string text;
};

/* The byte offset of the first byte of s that is not valid UTF-8, or npos. */
size_t invalid_utf8(const std::string &s)
{
    Utf8Fault f;
    return utf8_valid(s.data(), s.size(), &f) ? std::string::npos : f.offset;
}

/* Why no catalogue line loads back as key and value (catalogue_line said so). */
std::string why_no_line(const std::string &key, const std::string &value)
{
    if (key.find('\n') != std::string::npos || value.find('\n') != std::string::npos)
        return "it holds a line end";
    std::vector<Spelling> ks = key_spellings(key), vs = value_spellings(value);
    if (ks.empty() || vs.empty())
        return "it needs quotes but holds both quote characters";
    auto len = [](const std::vector<Spelling> &v) {
        size_t m = v.front().text.size();
        for (const Spelling &s : v)
            m = std::min(m, s.text.size());
        return m;
    };
    return format("its line would take %zu bytes, more than the %zu of one line",
                  len(ks) + 1 + len(vs), PIECE_MAX);
}

/*
** The key that one use gives, after the checks that may change it or
** leave it out (reported in *out); false when it is left out.
*/
bool usable_key(const Extraction &ex, std::string &key, std::vector<Report> &out, unsigned long line)
{
    size_t nul = key.find('\0');
    if (nul != std::string::npos) {
        out.push_back({line, "key " + shown(key) + " holds a NUL byte: zo_getsymbol sees only " +
                                 shown(key.substr(0, nul))});
        key.resize(nul);
    }
    if (key.empty()) {
        out.push_back({line, "empty key: no catalogue can hold it, and zo_getsymbol returns it "
                             "unchanged; left out"});
        return false;
    }
    size_t bad = invalid_utf8(key);
    if (bad != std::string::npos) { // a template declares UTF-8: PO tools refuse the whole file
        out.push_back({line, format("key %s is not valid UTF-8 (byte %zu)%s", shown(key).c_str(), bad,
                                    ex.catalog ? "" : "; left out of the template")});
        if (!ex.catalog)
            return false;
    }
    std::string value = ex.catalog ? key : std::string(), ignored;
    if (!catalogue_line(key, value, &ignored)) {
        out.push_back({line, "no catalogue line can hold the key " + shown(key) + ": " +
                                 why_no_line(key, value) + (ex.catalog ? "; left out" : "")});
        return !ex.catalog;
    }
    return true;
}

/* Add one use of key at file:line. */
void add_use(Extraction &ex, const std::string &key, const char *file, unsigned long line)
{
    auto it = ex.index.find(key);
    if (it == ex.index.end()) {
        it = ex.index.emplace(key, ex.entries.size()).first;
        ex.entries.push_back({key, {}});
    }
    ex.entries[it->second].refs.push_back(format("%s:%lu", file, line));
}

/* The keys of one source text; its reports printed in line order. */
void extract_text(Extraction &ex, const char *file, const std::string &text,
                  const std::vector<std::string> &names)
{
    SourceScan scan = scan_source(text.data(), text.size(), names);
    std::vector<Report> reports;
    for (const SourceWarning &w : scan.warnings)
        reports.push_back({w.line, w.text});
    for (SourceKey &k : scan.keys)
        if (usable_key(ex, k.key, reports, k.line))
            add_use(ex, k.key, file, k.line);
    std::stable_sort(reports.begin(), reports.end(),
                     [](const Report &a, const Report &b) { return a.line < b.line; });
    for (const Report &r : reports)
        print_diag(ex.reports, ex.color, file, r.line, "warning", r.text);
    ex.warnings += reports.size();
}

/* ---- Output ------------------------------------------------------------ */

/* The PO template: a header declaring UTF-8, then one entry per key. */
std::string template_text(const Extraction &ex)
{
    std::vector<po::Message> v;
    v.push_back(po::make_header({"PACKAGE VERSION", "", true}));
    for (const Entry &e : ex.entries) {
        po::Message m;
        m.references = e.refs;
        if (is_printf_format(e.key))
            m.flags.push_back("c-format");
        m.msgid = e.key;
        m.msgstr.push_back("");
        v.push_back(std::move(m));
    }
    return po::write_file(v);
}

/* The source language's catalogue: each key translated to itself. */
std::string catalogue_text(const Extraction &ex)
{
    std::string t, line;
    for (const Entry &e : ex.entries)
        if (catalogue_line(e.key, e.key, &line))
            t += line + "\n";
    return t;
}

} // namespace

int cmd_extract(const Args &a)
{
    std::vector<std::string> names = {"zo_getsymbol"};
    for (const char *k : a.values("-k")) {
        if (!is_identifier(k)) {
            fprintf(stderr, "zocat extract: -k '%s': a name is a C identifier\n", printable(k).c_str());
            return EXIT_ERROR;
        }
        names.push_back(k);
    }
    const char *out = a.value("-o");
    bool to_stdout = out == nullptr || strcmp(out, "-") == 0;
    Extraction ex;
    ex.catalog = a.has("--catalog");
    ex.reports = to_stdout ? stderr : stdout;
    ex.color = use_color(color_option(a), fileno(ex.reports));
    bool unreadable = false;
    for (const char *file : a.pos) {
        std::string text;
        if (read_file(file, &text))
            extract_text(ex, file, text, names);
        else
            unreadable = true;
    }
    if (unreadable)
        return EXIT_ERROR; // no output from part of the sources
    if (!write_output(to_stdout ? nullptr : out, ex.catalog ? catalogue_text(ex) : template_text(ex)))
        return EXIT_ERROR;
    return ex.warnings != 0 ? EXIT_WARNINGS : EXIT_CLEAN;
}

const Usage extract_usage = {
    {{"-k", "a name"}, {"-o", "a file"}, {"--catalog", nullptr},
     COLOR_OPTIONS[0], COLOR_OPTIONS[1], COLOR_OPTIONS[2], COLOR_OPTIONS[3]},
    1, SIZE_MAX, "[-k NAME]... [-o FILE] [--catalog] SOURCE...",
    "Find every key the C or C++ SOURCE files look up: the string literal that\n"
    "is the first argument of each call of zo_getsymbol and of each NAME, and\n"
    "write them as a PO template (one entry per key, with a #: reference for\n"
    "every use and #, c-format for keys that are printf formats), or with\n"
    "--catalog as a catalogue of key=key lines.  Calls whose first argument is\n"
    "not a literal, and keys that no catalogue line can hold, are reported as\n"
    "FILE:LINE: warning: ... (on standard error when the output goes to\n"
    "standard output).  Exit status: 0 nothing to report, 1 warnings, 2 a file\n"
    "cannot be read or written.\n\n"
    "  -k NAME         also take the keys of calls of NAME (a function or macro)\n"
    "  -o FILE         write to FILE instead of standard output\n"
    "  --catalog       write key=key catalogue lines instead of a PO template\n"
    "  --color=WHEN    colour the reports: auto (default; not with NO_COLOR set),\n"
    "                  always or never\n"};
