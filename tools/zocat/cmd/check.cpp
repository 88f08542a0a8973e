// SPDX-License-Identifier: MIT
/*
** zocat check FILE...: read each catalogue as the library's loader reads
** it, piece by piece with the loader's own calls, and report every line it
** skips, every key defined again, lines split into pieces, NUL bytes,
** keys and values that are not UTF-8, and lines that load but most likely
** not as their author meant.  A declared file is read line by line as the
** loader reads it: malformed escapes, a malformed plural rule and a second
** #plural line are reported too.
*/
#include <string.h>

#include <algorithm>

#include <string>
#include <unordered_map>
#include <vector>

#include "catfile.h"
#include "catparse.h"
#include "commands.h"
#include "common.h"
#include "cformat.h"
#include "mofile.h"
#include "plurals.h"
#include "utf8.h"

using namespace zocat;

namespace {

struct Totals {
    unsigned long entries = 0, skipped = 0, duplicates = 0, warnings = 0;
    unsigned long files = 0, unreadable = 0; /* files given, and those not read to the end */
};

/* One report, kept until its line has been read to its end. */
struct Diag {
    unsigned long line;
    int piece;        /* piece of the line it is about; 0 for the whole line */
    bool note;        /* a note rather than a warning */
    std::string text;
    bool error;       /* an error rather than a warning */
};

struct CheckFile {
    CheckFile(const char *n, Totals *t, bool q, bool c) : name(n), tot(t), quiet(q), color(c) {}
    const char *name;
    Totals *tot;
    bool quiet, color;
    unsigned long line = 1;   /* physical line of the piece being read */
    bool midline = false;     /* the last piece did not end its line */
    int pieces = 0;           /* pieces of the current line so far */
    bool split = false;       /* a piece with more than the line end followed a full read */
    std::vector<Diag> pending;
    std::unordered_map<std::string, unsigned long> defined; /* key: line of its latest entry */
};

void warn(CheckFile &fc, const std::string &text)
{
    fc.pending.push_back({fc.line, fc.pieces, false, text, false});
}

void note(CheckFile &fc, unsigned long line, const std::string &text)
{
    fc.pending.push_back({line, 0, true, text, false});
}

/* The current line has been read: print its reports, the split first. */
void end_line(CheckFile &fc)
{
    if (fc.split)
        fc.pending.insert(fc.pending.begin(),
                          {fc.line, 0, false,
                           format("line longer than %zu bytes: read in %d pieces, "
                                  "each parsed as a line of its own",
                                  PIECE_MAX, fc.pieces), false});
    for (const Diag &d : fc.pending) {
        if (!d.note)
            fc.tot->warnings++;
        if (fc.quiet)
            continue;
        std::string text = d.piece != 0 && fc.split
                               ? format("piece %d of %d: ", d.piece, fc.pieces) + d.text
                               : d.text;
        print_diag(stdout, fc.color, fc.name, d.line, d.note ? "note" : d.error ? "error" : "warning",
                   text);
    }
    fc.pending.clear();
    fc.pieces = 0;
    fc.split = false;
}

const char *skip_reason(ZoLineKind k)
{
    switch (k) {
    case ZO_LINE_NO_SEPARATOR: return "line skipped: no \"=\" separator";
    case ZO_LINE_EMPTY_KEY: return "line skipped: empty key";
    case ZO_LINE_KEY_UNCLOSED: return "line skipped: unclosed quote in the key";
    case ZO_LINE_NO_SEPARATOR_AFTER_KEY: return "line skipped: no \"=\" after the quoted key";
    case ZO_LINE_VALUE_UNCLOSED: return "line skipped: unclosed quote in the value";
    default: return nullptr;
    }
}

/*
** Texts printf can misread with their key's arguments (cformat.h's
** can_misread, which import refuses): the value against the key's msgid,
** each form of a plural entry against its msgid_plural.
*/
void check_printf(CheckFile &fc, const std::string &key, const std::string *plural,
                  const std::vector<std::string> &forms)
{
    std::string context, msgid, why;
    split_context(key, &context, &msgid);
    for (size_t j = 0; j < forms.size(); j++)
        if (can_misread(plural != nullptr ? *plural : msgid, forms[j], &why)) {
            warn(fc, (plural != nullptr ? format("form %zu of ", j) : std::string()) + "the value of " +
                         shown_key(key) + ": printf, given the key's arguments, can misread it: " + why);
            fc.pending.back().error = true; /* what import refuses */
        }
}

/* Lines that load, but most likely not as their author meant. */
void check_mistakes(CheckFile &fc, const char *text, const ZoLine &ln)
{
    const char *p = text;
    while (zo_is_space(static_cast<unsigned char>(*p)))
        p++;
    if (p != text && *p == '#')
        warn(fc, "\"#\" after leading white space starts a key, not a comment");
    bool quoted_key = zo_is_quote(*p);
    if (!quoted_key && zo_is_space(static_cast<unsigned char>(ln.key[ln.keylen - 1])))
        warn(fc, "white space before \"=\" is part of the key " + shown(ln.key, ln.keylen));
    bool quoted_value = ln.value[-1] != '='; /* a quoted value starts after its quote */
    size_t ws = 0;
    while (ws < ln.valuelen && zo_is_space(static_cast<unsigned char>(ln.value[ws])))
        ws++;
    if (!quoted_value && ws > 0 && ws < ln.valuelen && zo_is_quote(ln.value[ws]))
        warn(fc, "unquoted value starts with white space before a quote; "
                 "both are part of the value");
}

/*
** Bytes of a key or value that are not UTF-8: the device shows garbage for
** them.  One report per text, at its first fault.
*/
void check_utf8(CheckFile &fc, const ZoLine &ln)
{
    const struct {
        const char *what, *s;
        size_t n;
    } texts[] = {{"key", ln.key, ln.keylen}, {"value", ln.value, ln.valuelen}};
    for (const auto &t : texts) {
        Utf8Fault f;
        if (!utf8_valid(t.s, t.n, &f))
            warn(fc, format("%s is not valid UTF-8: %s at byte offset %zu", t.what, f.what,
                            f.offset)); /* not shown: the report stays UTF-8 */
    }
}

/* A later entry hides an earlier one of the same key. */
void check_duplicate(CheckFile &fc, const ZoLine &ln)
{
    std::string key(ln.key, ln.keylen);
    auto it = fc.defined.find(key);
    if (it != fc.defined.end()) {
        fc.tot->duplicates++;
        warn(fc, format("key %s defined again; this entry hides the one on line %lu",
                        shown_key(key).c_str(), it->second));
        note(fc, it->second, "the earlier definition of " + shown_key(key) + " is here");
        it->second = fc.line;
    } else {
        fc.defined.emplace(std::move(key), fc.line);
    }
}

/* One piece of n bytes read into buf, as the loader reads it. */
void check_piece(CheckFile &fc, const char *buf, size_t n)
{
    bool line_end_only = (n == 1 && buf[0] == '\n') || (n == 2 && buf[0] == '\r' && buf[1] == '\n');
    if (fc.midline && !line_end_only)
        fc.split = true; /* a line end alone after a full read changes nothing */
    fc.pieces++;
    size_t len = strlen(buf);
    if (len < n)
        warn(fc, format("NUL byte after %zu %s cuts the line short; the rest of it is ignored",
                        len, plural(len, "byte", "bytes")));
    ZoLine ln;
    ZoLineKind kind = zo_parse_line(buf, &ln);
    if (kind == ZO_LINE_ENTRY) {
        fc.tot->entries++;
        check_mistakes(fc, buf, ln);
        check_utf8(fc, ln);
        check_duplicate(fc, ln);
        check_printf(fc, std::string(ln.key, ln.keylen), nullptr, {std::string(ln.value, ln.valuelen)});
    } else if (skip_reason(kind) != nullptr) {
        fc.tot->skipped++;
        warn(fc, skip_reason(kind));
    }
    fc.midline = buf[n - 1] != '\n';
    if (!fc.midline) {
        end_line(fc);
        fc.line++;
    }
}

/*
** A declared file, line by line as the loader reads it: bad escapes and
** malformed lines, NUL bytes, the plural rule (malformed, or a second
** one), keys defined again and texts that are not UTF-8.
*/
void check_declared(CheckFile &fc, const std::string &text)
{
    unsigned long rule_line = 0;
    Rule rules = compile_rule(""); /* the file's rule, n != 1 until one compiles */
    bool rule_given = false;
    read_declared(text, [&](const DeclaredLine &dl) {
        unsigned long number = dl.number;
        const char *line = dl.text, *rule = dl.rule;
        size_t rulelen = dl.rulelen, where = dl.where, nul = dl.nul, len = dl.len;
        fc.line = number;
        fc.pieces = 1;
        if (dl.is_rule) {
            if (rule_line != 0) {
                warn(fc, format("a second #plural line, which is a comment: the rule of line %lu "
                                "counts", rule_line));
            } else {
                rule_line = number;
                Rule r = compile_rule(std::string_view(rule, rulelen));
                if (!r.ok)
                    warn(fc, "malformed plural rule " + shown(rule, rulelen) + " (" + r.error +
                                 "): lookups pick forms by n != 1");
                else if (!range_error(r).empty()) {
                    warn(fc, "the plural rule: " + range_error(r));
                    fc.pending.back().error = true;
                }
                if (r.ok) {
                    rules = r;
                    rule_given = true;
                }
            }
        }
        if (nul < len)
            warn(fc, format("NUL byte after %zu %s cuts the line short; the rest of it is ignored",
                            nul, plural(nul, "byte", "bytes")));
        ZoLineKind kind = dl.kind;
        if (kind == ZO_LINE_ENTRY) {
            fc.tot->entries++;
            const CatEntry &e = dl.entry;
            std::string value;
            for (size_t j = 0; j < e.forms.size(); j++)
                value += (j == 0 ? "" : "|") + e.forms[j];
            ZoLine ln{e.key.data(), e.key.size(), value.data(), value.size()};
            check_utf8(fc, ln);
            check_duplicate(fc, ln);
            check_printf(fc, e.key, e.has_plural ? &e.plural : nullptr, e.forms);
            if (e.has_plural && !forms_error(rules, e.forms.size()).empty()) {
                warn(fc, forms_error(rules, e.forms.size()) +
                             (rule_given ? "" : " (the n != 1 rule, for want of a #plural line)"));
                fc.pending.back().error = true;
            }
            std::string large = too_large(e);
            if (!large.empty()) {
                warn(fc, "the entry of " + shown_key(e.key) + " does not load: " + large);
                fc.pending.back().error = true;
            }
        } else if (kind == ZO_LINE_BAD_ESCAPE) {
            fc.tot->skipped++;
            warn(fc, format("line skipped: malformed escape %s at byte %zu",
                            shown(line + where, std::min<size_t>(where + 1 < nul && line[where + 1] == 'x' ? 4 : 2, nul - where)).c_str(), where + 1));
        } else if (skip_reason(kind) != nullptr) {
            fc.tot->skipped++;
            warn(fc, skip_reason(kind));
        }
        end_line(fc);
    });
}

void check_file(const char *name, Totals &tot, bool quiet, bool color)
{
    tot.files++;
    CheckFile fc(name, &tot, quiet, color);
    std::string text;
    if (!read_catalogue_text(name, &text)) {
        tot.unreadable++;
        return;
    }
    if (is_mo(text)) { /* read as the library's .mo reader reads it */
        std::vector<CatEntry> entries;
        CatInfo info;
        int32_t status = mo_load_status(text);
        if (!read_mo_entries(name, text, &entries, &info)) {
            tot.unreadable++;
            /* what a load of it does: the reason is on the line above */
            print_diag(stderr, color, name, 0, "note",
                       std::string("the loader refuses the file (") +
                           (status == ZO_ECHARSET ? "ZO_ECHARSET"
                            : status == ZO_ENOMEM ? "ZO_ENOMEM"
                                                  : "ZO_EOPEN") +
                           ") and keeps the catalogue it had");
            return;
        }
        tot.entries += entries.size();
        tot.warnings += info.left_out;
        if (!quiet) {
            print_diag(stdout, color, name, 0, "note", "a compiled gettext catalogue (.mo file)");
            unsigned long contexts = 0, plurals = 0;
            for (const CatEntry &e : entries) {
                contexts += e.key.find('\x04') != std::string::npos;
                plurals += e.has_plural && e.forms.size() > 1;
            }
            std::string rule = info.has_rule ? info.rule.substr(0, info.rule.find('\n')) : "";
            while (!rule.empty() && (rule.back() == ' ' || rule.back() == '\t'))
                rule.pop_back();
            print_diag(stdout, color, name, 0, "note",
                       format("the loader takes %lu %s (%lu with a context, %lu with plural forms), "
                              "the header left out; plural rule: %s",
                              static_cast<unsigned long>(entries.size()),
                              plural(entries.size(), "entry", "entries"), contexts, plurals,
                              rule.empty() ? "none (n != 1)" : rule.c_str()));
        }
        /* The library loads it as it is: what import would refuse, it reports. */
        Rule rule = compile_rule(info.rule);
        for (const CatEntry &e : entries) {
            fc.line = e.line;
            fc.pieces = 1;
            check_printf(fc, e.key, e.has_plural ? &e.plural : nullptr, e.forms);
            if (e.has_plural && !forms_error(rule, e.forms.size()).empty()) {
                warn(fc, forms_error(rule, e.forms.size()));
                fc.pending.back().error = true;
            }
            end_line(fc);
        }
        return;
    }
    if (is_declared(text)) {
        check_declared(fc, text);
        return;
    }
    each_piece(text, [&](const char *buf, size_t n) { check_piece(fc, buf, n); });
    if (fc.midline)
        end_line(fc); /* the last line, without a line feed */
}

} // namespace

int cmd_check(const Args &a)
{
    Totals tot;
    bool color = use_color(color_option(a), fileno(stdout));
    for (const char *name : a.pos)
        check_file(name, tot, a.has("-q"), color);
    if (tot.unreadable == tot.files)
        return EXIT_ERROR; /* nothing read: the errors say it all */
    std::string what = tot.files == 1 ? printable(a.pos[0]) : format("%lu files", tot.files);
    printf("%s: %lu %s, %lu skipped, %lu %s, %lu %s\n", what.c_str(), tot.entries,
           plural(tot.entries, "entry", "entries"), tot.skipped, tot.duplicates,
           plural(tot.duplicates, "duplicate", "duplicates"), tot.warnings,
           plural(tot.warnings, "warning", "warnings"));
    if (tot.unreadable > 0)
        return EXIT_ERROR;
    return tot.warnings > 0 ? EXIT_WARNINGS : EXIT_CLEAN;
}

const Usage check_usage = {
    {{"-q", nullptr}, COLOR_OPTIONS[0], COLOR_OPTIONS[1], COLOR_OPTIONS[2], COLOR_OPTIONS[3]},
    1, SIZE_MAX, "[-q] [--color=WHEN] FILE...",
    "Read each catalogue FILE as the library's loader reads it and report, as\n"
    "FILE:LINE: warning: ..., every line it skips and why, every key defined\n"
    "again, lines split into pieces, NUL bytes, keys and values that are not\n"
    "UTF-8 (with the byte offset of the first fault), values that printf,\n"
    "given their key's arguments, could misread (what import refuses), plural\n"
    "rules and forms as msgfmt -c checks them, and likely mistakes.\n"
    "Exit status: 0 nothing to report, 1 warnings, 2 a file cannot be read.\n\n"
    "  -q              print the summary line only\n"
    ZOCAT_COLOR_HELP};
