// SPDX-License-Identifier: MIT
/*
** zocat compare TEMPLATE CATALOGUE...: each catalogue against the keys of
** the template.  Reported per catalogue, in its line order: keys the
** template does not have, white space around a value that differs from
** the source text's, and printf directives that do not match the source
** text's; then the keys the catalogue lacks, in template order, the count
** of values that are the same as their source text, and a summary line.
**
** Which texts are checked as printf formats: a key the template marks
** c-format (the later of contradictory flags counts), or one whose source
** text is a printf format (cformat.h: it reads as one and has a
** directive) and is not marked no-c-format.  Such a value is an error
** exactly where msgfmt -c would refuse it (cformat.h's msgfmt_refuses).
** A value of a key marked neither way that printf could misread
** (cformat.h's can_misread, which import refuses) is a warning: it is
** harmful only where the program uses the key as a format (as
** printf(zo_getsymbol("Done.\n")) does), which the template cannot tell.
** When the template is a translated PO file, a key the catalogue lacks
** whose translation there is fuzzy is named so: import leaves such
** entries out.
*/
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include <zolocale/format.hpp>

#include "catfile.h"
#include "commands.h"
#include "common.h"
#include "cformat.h"
#include "plurals.h"
#include "po.h"
#include "margins.h"
#include "template.h"

using namespace zocat;
namespace fmt = zo::format;

namespace {

/* What the comparison of one catalogue found. */
struct Counts {
    unsigned long present = 0, missing = 0, obsolete = 0, format_errors = 0, same = 0;
    unsigned long warnings = 0; /* findings other than format errors */
};

/* The catalogue being compared and where its reports go. */
struct Run {
    const char *tmpl_path;
    const std::vector<SourceText> *keys;
    const std::unordered_map<std::string, size_t> *index; /* key: its place in keys */
    const char *path;
    bool color, verbose;
    Counts n;
    Rule rule = compile_rule(""); /* the catalogue's plural rule */
};

void report(Run &r, unsigned long line, const char *kind, const std::string &text)
{
    print_diag(stdout, r.color, r.path, line, kind, text);
}

/* White space before and after the text of value that differs from src's. */
void check_margins(Run &r, const CatEntry &e, const std::string &src)
{
    Margins ms = margins(src), mv = margins(e.value);
    std::string s_lead = src.substr(0, ms.lead), v_lead = e.value.substr(0, mv.lead);
    std::string s_trail = src.substr(ms.trail), v_trail = e.value.substr(mv.trail);
    const struct {
        const char *where;
        const std::string &key, &value;
    } sides[] = {{"leading", s_lead, v_lead}, {"trailing", s_trail, v_trail}};
    for (const auto &s : sides) {
        if (s.key == s.value)
            continue;
        r.n.warnings++;
        report(r, e.line, "warning",
               format("%s white space %s differs from the key's %s", s.where, shown(s.value).c_str(),
                      shown(s.key).c_str()));
    }
}

/*
** The value's printf directives against the source text's; of a plural
** entry each form's against msgid_plural, as msgfmt -c checks them (a form
** the rule picks for fewer than five counts may leave arguments out).
*/
void check_format(Run &r, const CatEntry &e, const SourceText &k)
{
    std::string why;
    if (k.has_plural && (used_as_format(k) || is_printf_format(k.plural))) {
        for (size_t j = 0; j < e.forms.size(); j++) {
            bool strict = j >= r.rule.often.size() || r.rule.often[j];
            if (msgfmt_refuses(k.plural, e.forms[j], strict, &why)) {
                r.n.format_errors++;
                report(r, e.line, "error", format("form %zu: ", j) + why);
            }
        }
    } else if (used_as_format(k)) {
        if (k.use == FormatUse::yes && !zo::format::msgfmt_valid(k.text))
            report(r, e.line, "note", "the template marks the key c-format, but it is no valid printf "
                                      "format: msgfmt -c checks nothing then");
        if (msgfmt_refuses(k.text, e.value, true, &why)) {
            r.n.format_errors++;
            report(r, e.line, "error", why);
        }
    } else if (k.use == FormatUse::unknown && can_misread(k.text, e.value, &why)) {
        r.n.warnings++;
        report(r, e.line, "warning",
               "where the key is used as a printf format, printf can misread its arguments: " + why +
                   " (import refuses it)");
    }
}

/* One entry of the catalogue. */
void compare_entry(Run &r, const CatEntry &e, std::vector<bool> &seen)
{
    auto it = r.index->find(e.key);
    if (it == r.index->end()) {
        r.n.obsolete++;
        report(r, e.line, "warning",
               "key " + shown_key(e.key) + " is not in the template (obsolete or misspelt)");
        return;
    }
    const SourceText &k = (*r.keys)[it->second];
    seen[it->second] = true;
    r.n.present++;
    if (e.value == k.text) {
        r.n.same++;
        if (r.verbose)
            report(r, e.line, "note", "the value is the same as the key's text");
    }
    if (k.has_plural && !forms_error(r.rule, e.forms.size()).empty()) {
        r.n.warnings++;
        report(r, e.line, "error",
               forms_error(r.rule, e.forms.size()) + ": " +
                   (e.forms.size() < r.rule.nplurals ? "the missing ones show the first"
                                                     : "the others are never shown"));
    }
    check_margins(r, e, k.text);
    check_format(r, e, k);
}

/* The summary line: "po/app.de_DE: 118 of 120 keys translated (98.3 %), ...". */
void summary(const Run &r)
{
    unsigned long long total = r.keys->size();
    unsigned long long tenths = total == 0 ? 1000 : r.n.present * 1000ULL / total; /* rounded down */
    printf("%s: %lu of %llu %s translated (%llu.%llu %%), %lu missing, %lu obsolete, %lu format %s\n",
           printable(r.path).c_str(), r.n.present, total, plural(total, "key", "keys"),
           tenths / 10, tenths % 10, r.n.missing, r.n.obsolete, r.n.format_errors,
           plural(r.n.format_errors, "error", "errors"));
}

/* Whether the file at path is a PO file or template rather than a catalogue (po::looks_like_po). */
bool looks_like_po(const char *path)
{
    FILE *fp = fopen(path, "rb");
    if (fp == nullptr)
        return false; /* reading the catalogue says why */
    std::string text;
    bool read = read_stream(fp, &text);
    fclose(fp);
    return read && !is_declared(text) && po::looks_like_po(text);
}

/* The hint for a PO file given where a catalogue belongs. */
std::string po_hint(const char *path)
{
    size_t n = strlen(path);
    if (n > 4 && strcmp(path + n - 4, ".pot") == 0)
        return "this looks like a PO template, not a catalogue: the template comes first";
    return "this looks like a PO file, not a catalogue: 'zocat import' makes a catalogue of it";
}

/* Compare the catalogue at r.path; false when it cannot be read or is no catalogue. */
bool compare_catalogue(Run &r)
{
    if (looks_like_po(r.path)) {
        report(r, 0, "error", po_hint(r.path));
        return false;
    }
    std::vector<CatEntry> entries;
    CatInfo info;
    if (!read_visible_entries(r.path, &entries, &info))
        return false;
    r.rule = compile_rule(info.rule);
    if (!range_error(r.rule).empty()) {
        r.n.warnings++;
        report(r, 0, "error", "the plural rule: " + range_error(r.rule));
    }
    std::vector<bool> seen(r.keys->size());
    for (const CatEntry &e : entries)
        compare_entry(r, e, seen);
    for (size_t i = 0; i < seen.size(); i++) {
        if (seen[i])
            continue;
        const SourceText &k = (*r.keys)[i];
        r.n.missing++;
        report(r, 0, "warning",
               format("no entry for key %s (%s:%lu)%s", shown_key(k.key).c_str(), r.tmpl_path, k.line,
                      k.fuzzy ? ": its translation there is fuzzy, which import leaves out" : ""));
    }
    if (r.n.same > 0)
        report(r, 0, "note",
               format("%lu %s the same as the key's text (untranslated, or the same in this "
                      "language)", r.n.same, plural(r.n.same, "value is", "values are")));
    summary(r);
    return true;
}

} // namespace

int cmd_compare(const Args &a)
{
    bool color = use_color(color_option(a), fileno(stdout));
    std::vector<SourceText> keys;
    if (!read_template(a.pos[0], &keys, stdout))
        return EXIT_ERROR;
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < keys.size(); i++)
        index.emplace(keys[i].key, i); /* a catalogue template has each key once already */
    bool found = false, failed = false;
    for (size_t c = 1; c < a.pos.size(); c++) {
        Run r{a.pos[0], &keys, &index, a.pos[c], color, a.has("-v"), {}};
        if (!compare_catalogue(r))
            failed = true;
        found = found || r.n.missing + r.n.obsolete + r.n.format_errors + r.n.warnings > 0;
    }
    if (failed)
        return EXIT_ERROR;
    return found ? EXIT_WARNINGS : EXIT_CLEAN;
}

const Usage compare_usage = {
    {{"-v", nullptr}, COLOR_OPTIONS[0], COLOR_OPTIONS[1], COLOR_OPTIONS[2], COLOR_OPTIONS[3]},
    2, SIZE_MAX, "[-v] [--color=WHEN] TEMPLATE CATALOGUE...",
    "Compare each CATALOGUE file with TEMPLATE (a PO template, whose name ends\n"
    "in .pot or .po, or the source language's catalogue) and report, as\n"
    "FILE:LINE: warning: ..., keys the template does not have, white space\n"
    "around a value that differs from the key's text, keys the catalogue\n"
    "lacks, and as errors values of printf formats that msgfmt -c would refuse\n"
    "and plural forms that differ from the rule's; then a summary line per\n"
    "catalogue.\n"
    "Exit status: 0 nothing found, 1 findings, 2 a file cannot be read.\n\n"
    "  -v              also note each value that is the same as the key's text\n"
    ZOCAT_COLOR_HELP};
