// SPDX-License-Identifier: MIT
/*
** zocat extract [-k KEYWORD]... [-o FILE] [--catalog] SOURCE...: every key
** the application looks up, taken from its C and C++ sources.
**
** The keys are the string literals that the library's look-ups and
** zolocale.hpp's calls take (joined with <inttypes.h>'s printf macros,
** "%" PRIu64 " bytes" as "%<PRIu64> bytes", as the PO tools spell them), and those of the keywords given with -k in
** xgettext's syntax (NAME:1, NAME:1,2 with a plural, NAME:1c,2 with a
** context; lexer.h).  They go out as a PO template, one entry per distinct
** context and key in the order of first use with a "#: FILE:LINE"
** reference for every use, msgctxt for a context and msgid_plural with two
** empty forms for a plural, or with --catalog as the source language's
** catalogue, each key translated to itself (declared with #zolocale
** inttypes when a key holds such macros, so that the loader expands them).  Whatever cannot go out as the
** program uses it is reported, never dropped in silence: an argument that
** is not a literal, a text with a NUL byte (the look-up sees only the text
** before it), an empty key, and in a template a text that is not valid
** UTF-8.  An entry is marked c-format when its key or its plural is a
** printf format as xgettext decides it (cformat.h): it reads as one and
** has a directive.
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
#include "catwrite.h"
#include "spelling.h"
#include "utf8.h"
#include "cformat.h"

using namespace zocat;

namespace {

/* ---- Keys -------------------------------------------------------------- */

/* One distinct context and key, and every place it is used. */
struct Entry {
    bool has_context = false;
    std::string context;
    std::string key;
    bool has_plural = false;
    std::string plural;   // from the first use with a plural
    std::vector<std::string> refs; // "FILE:LINE", in order of use
    std::vector<std::string> notes; // translators' comments (--add-comments), each line once
};

/* The keys of all sources, and where the reports go. */
struct Extraction {
    bool catalog;               // --catalog: key=key lines, not a template
    bool comments = false;      // --add-comments: translators' comments taken
    std::string tag;            // and only from the line that starts with this tag, when not empty
    std::vector<Entry> entries; // in order of first use
    std::unordered_map<std::string, size_t> index; // context and key -> its place in entries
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

/*
** One text of a use (what names it: "key", "plural key", "context"),
** after the checks that may change it or leave the use out (reported in
** *out); false when the use is left out.
*/
bool usable_text(const Extraction &ex, const SourceKey &k, const char *what, std::string &text,
                 std::vector<Report> &out)
{
    unsigned long line = k.line;
    size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        out.push_back({line, format("%s %s holds a NUL byte: %s sees only %s", what,
                                    shown(text).c_str(), k.name.c_str(), shown(text.substr(0, nul)).c_str())});
        text.resize(nul);
    }
    size_t bad = invalid_utf8(text);
    if (bad != std::string::npos) { // a template declares UTF-8: PO tools refuse the whole file
        out.push_back({line, format("%s %s is not valid UTF-8 (byte %zu)%s", what, shown(text).c_str(), bad,
                                    ex.catalog ? "" : "; left out of the template")});
        if (!ex.catalog)
            return false;
    }
    return true;
}

/* Whether the use's texts can go out; what is wrong with them reported in *out. */
bool usable(const Extraction &ex, SourceKey &k, std::vector<Report> &out)
{
    if ((k.has_context && !usable_text(ex, k, "context", k.context, out)) ||
        !usable_text(ex, k, "key", k.key, out) ||
        (k.has_plural && !usable_text(ex, k, "plural key", k.plural, out)))
        return false;
    if (k.key.empty()) {
        out.push_back({k.line, "empty key: no catalogue can hold it, and " + k.name +
                                   " returns it unchanged; left out"});
        return false;
    }
    return true;
}

/* Add one use at file:line. */
void add_use(Extraction &ex, const SourceKey &k, const char *file, std::vector<Report> &out)
{
    std::string id = k.has_context ? "c" + k.context + '\x04' + k.key : "k" + k.key;
    auto it = ex.index.find(id);
    if (it == ex.index.end()) {
        it = ex.index.emplace(id, ex.entries.size()).first;
        Entry e;
        e.has_context = k.has_context;
        e.context = k.context;
        e.key = k.key;
        ex.entries.push_back(std::move(e));
    }
    Entry &e = ex.entries[it->second];
    if (k.has_plural && !e.has_plural) {
        e.has_plural = true;
        e.plural = k.plural;
    } else if (k.has_plural && k.plural != e.plural) {
        out.push_back({k.line, "key " + shown(k.key) + " has the plural key " + shown(e.plural) +
                                   " elsewhere; " + shown(k.plural) + " is not taken"});
    }
    e.refs.push_back(format("%s:%lu", file, k.line));
    if (!ex.comments)
        return;
    /* With a tag, the comment lines from the tag on, where it first stands. */
    size_t from = 0, at = 0;
    while (from < k.comments.size() && !ex.tag.empty() &&
           (at = k.comments[from].find(ex.tag)) == std::string::npos)
        from++;
    for (size_t i = from; i < k.comments.size(); i++) {
        std::string line = i == from ? k.comments[i].substr(at) : k.comments[i];
        if (std::find(e.notes.begin(), e.notes.end(), line) == e.notes.end())
            e.notes.push_back(line);
    }
}

/* The keys of one source text; its reports printed in line order. */
void extract_text(Extraction &ex, const char *file, const std::string &text,
                  const std::vector<Keyword> &keywords)
{
    SourceScan scan = scan_source(text.data(), text.size(), keywords);
    std::vector<Report> reports;
    for (const SourceWarning &w : scan.warnings)
        reports.push_back({w.line, w.text});
    for (SourceKey &k : scan.keys)
        if (usable(ex, k, reports))
            add_use(ex, k, file, reports);
    std::stable_sort(reports.begin(), reports.end(),
                     [](const Report &a, const Report &b) { return a.line < b.line; });
    for (const Report &r : reports)
        print_diag(ex.reports, ex.color, file, r.line, "warning", r.text);
    ex.warnings += reports.size();
}

/* ---- Output ------------------------------------------------------------ */

/* The PO template: a header declaring UTF-8, then one entry per context and key. */
std::string template_text(const Extraction &ex)
{
    std::vector<po::Message> v;
    v.push_back(po::make_header({"PACKAGE VERSION", "", true}));
    for (const Entry &e : ex.entries) {
        po::Message m;
        m.extracted = e.notes;
        m.references = e.refs;
        if (is_printf_format(e.key) || (e.has_plural && is_printf_format(e.plural)))
            m.flags.push_back("c-format");
        m.has_msgctxt = e.has_context;
        m.msgctxt = e.context;
        m.msgid = e.key;
        m.has_plural = e.has_plural;
        m.msgid_plural = e.plural;
        m.msgstr.resize(e.has_plural ? 2 : 1);
        v.push_back(std::move(m));
    }
    return po::write_file(v);
}

/*
** The source language's catalogue: each key translated to itself.  Plain
** key=key lines when every entry fits one; else a catalogue that declares
** escapes, where a context joins its key with \x04 and a plural entry is
** key\|plural=key\|plural (the source language's two forms, which the
** default rule n != 1 picks as the look-up's fallback does).
*/
std::string catalogue_text(const Extraction &ex)
{
    std::vector<CatEntry> entries;
    for (const Entry &e : ex.entries) {
        CatEntry c;
        c.key = e.has_context ? e.context + '\x04' + e.key : e.key;
        c.has_plural = e.has_plural;
        c.plural = e.plural;
        c.forms = {e.key};
        if (e.has_plural)
            c.forms.push_back(e.plural);
        c.value = e.key;
        c.line = 0;
        entries.push_back(std::move(c));
    }
    /* keys with <inttypes.h> macros ("%<PRIu64>") are the program's once expanded */
    CatalogueHead head;
    for (const Entry &e : ex.entries)
        head.inttypes = head.inttypes || has_pri_macro(e.key) || has_pri_macro(e.plural);
    return zocat::catalogue_text(entries, head).text;
}

} // namespace

/* The keywords that extract knows without -k: the library's look-ups, those
** of a catalogue by name, and zolocale.hpp's, which are also the methods of
** zo::Catalog (netlib.tr("..."), a member call, counts as tr). */
static const char *const default_keywords[] = {
    "zo_getsymbol", "zo_pgetsymbol:1c,2", "zo_ngetsymbol:1,2", "zo_npgetsymbol:1c,2,3",
    "zo_dgetsymbol:2", "zo_dpgetsymbol:2c,3", "zo_dngetsymbol:2,3", "zo_dnpgetsymbol:2c,3,4",
    "tr", "tr_ctx:1c,2", "tr_n:1,2", "tr_nctx:1c,2,3",
    "tr_format", "tr_format_ctx:1c,2", "tr_format_n:1,2", "tr_format_nctx:1c,2,3",
    "tr_snprintf:3", "tr_vsnprintf:3", "tr_snprintf_n:3,4", "tr_vsnprintf_n:3,4",
};

int cmd_extract(const Args &a)
{
    std::vector<Keyword> keywords;
    for (const char *k : default_keywords) {
        keywords.emplace_back();
        std::string why;
        parse_keyword(k, &keywords.back(), &why);
    }
    for (const char *k : a.values("-k")) {
        Keyword kw;
        std::string why;
        if (!parse_keyword(k, &kw, &why)) {
            fprintf(stderr, "zocat extract: -k '%s': %s\n", printable(k).c_str(), why.c_str());
            return EXIT_ERROR;
        }
        keywords.push_back(std::move(kw));
    }
    const char *out = output_option(a);
    bool to_stdout = out == nullptr;
    if (!output_ready(out))
        return EXIT_ERROR;
    Extraction ex;
    ex.catalog = a.has("--catalog");
    for (const auto &o : a.opts) /* the last of -c[TAG] and --add-comments[=TAG] counts */
        if (strcmp(o.first, "--add-comments") == 0 || strcmp(o.first, "-c") == 0) {
            ex.comments = true;
            ex.tag = o.second != nullptr ? o.second : "";
        }
    ex.reports = to_stdout ? stderr : stdout;
    ex.color = use_color(color_option(a), fileno(ex.reports));
    bool unreadable = false;
    for (const char *file : a.pos) {
        std::string text;
        if (read_file(file, &text))
            extract_text(ex, file, text, keywords);
        else
            unreadable = true;
    }
    if (unreadable)
        return EXIT_ERROR; // no output from part of the sources
    if (!write_output(out, ex.catalog ? catalogue_text(ex) : template_text(ex)))
        return EXIT_ERROR;
    return ex.warnings != 0 ? EXIT_WARNINGS : EXIT_CLEAN;
}

const Usage extract_usage = {
    {{"-k", "a keyword"}, {"-o", "a file"}, {"--catalog", nullptr},
     {"--add-comments", nullptr}, {"--add-comments", "a tag"}, {"-c", nullptr}, {"-c", "a tag"},
     COLOR_OPTIONS[0], COLOR_OPTIONS[1], COLOR_OPTIONS[2], COLOR_OPTIONS[3]},
    1, SIZE_MAX, "[-k KEYWORD]... [-o FILE] [--catalog] [--add-comments[=TAG]] SOURCE...",
    "Find every key the C or C++ SOURCE files look up: the string literals that\n"
    "the calls of the library's look-ups, of zolocale.hpp's calls and of each\n"
    "KEYWORD take (with <inttypes.h>'s macros: \"%\" PRIu64 as %<PRIu64>),\n"
    "and write them as a PO template (one entry per context and\n"
    "key, with a #: reference for every use, msgctxt and msgid_plural where the\n"
    "call has them, and #, c-format where the key or its plural is a printf\n"
    "format), or with --catalog as a catalogue that translates each key to\n"
    "itself.  Calls whose texts are not literals, and texts that no template\n"
    "can hold, are reported as FILE:LINE: warning: ... (on standard error when\n"
    "the output goes to standard output).  Exit status: 0 nothing to report,\n"
    "1 warnings, 2 a file cannot be read or written.\n\n"
    "  -k KEYWORD      also take the texts of calls of a function or macro, as\n"
    "                  xgettext does: NAME (the key is its first argument),\n"
    "                  NAME:3 (the third), NAME:1,2 (key and plural key),\n"
    "                  NAME:1c,2 (context and key), NAME:1c,2,3 (all three)\n"
    "  -o FILE         write to FILE instead of standard output\n"
    "  --catalog       write a catalogue instead of a PO template\n"
    "  -c, --add-comments[=TAG]  write the comments before each call as #. lines\n"
    "                  for translators, all of them, or with TAG those from the\n"
    "                  comment line that starts with TAG on (as xgettext does)\n"
    ZOCAT_COLOR_HELP
    "\nKnown without -k: zo_getsymbol, zo_pgetsymbol:1c,2, zo_ngetsymbol:1,2,\n"
    "zo_npgetsymbol:1c,2,3, zo_dgetsymbol:2, zo_dpgetsymbol:2c,3, zo_dngetsymbol:2,3,\n"
    "zo_dnpgetsymbol:2c,3,4, tr, tr_ctx:1c,2, tr_n:1,2, tr_nctx:1c,2,3, tr_format,\n"
    "tr_format_ctx:1c,2, tr_format_n:1,2, tr_format_nctx:1c,2,3, tr_snprintf:3,\n"
    "tr_vsnprintf:3, tr_snprintf_n:3,4, tr_vsnprintf_n:3,4 (and the same methods\n"
    "of a zo::Catalog).\n"};
