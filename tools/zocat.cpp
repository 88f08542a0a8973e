// SPDX-License-Identifier: MIT
/*
** zocat: what the zolocale library makes of a message catalogue.
**
**   zocat check FILE...                          what the loader skips, hides or splits
**   zocat get [-d DIR] CATALOG LOCALE [KEY]...   translations, as zo_getsymbol gives them
**   zocat list [-d DIR] [--sorted] CATALOG LOCALE  the loaded catalogue as catalogue lines
**   zocat stats [-d DIR] CATALOG LOCALE          entries, memory and hash chains
**
** The tool never parses a line itself: zo_parse_line is the library's own
** parser, linked in from the objects the shared library is built from, and
** check reads a file with the loader's very calls.  Everything else goes
** through the public interface of the shared library.
*/
#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "catparse.h"
#include <zolocale.h>

#ifndef ZOCAT_VERSION
#define ZOCAT_VERSION "unknown"
#endif

namespace {

/* Exit statuses: nothing to report, warnings, an error (usage, unreadable file). */
enum { EXIT_CLEAN = 0, EXIT_WARNINGS = 1, EXIT_ERROR = 2 };

/* The longest line one read of the loader takes whole, line feed excluded. */
constexpr size_t PIECE_MAX = ZO_LINE_LIMIT - 1;

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

/* A text as messages show it: in double quotes, control bytes escaped, long ones cut. */
std::string shown(const char *s, size_t n)
{
    const size_t most = 48;
    std::string r = "\"";
    size_t i = 0;
    for (; i < n && (i < most || (s[i] & 0xc0) == 0x80); i++) { /* never cut inside UTF-8 */
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f)
            r += format("\\x%02x", c);
        else if (c == '"' || c == '\\')
            r += std::string("\\") + static_cast<char>(c);
        else
            r += static_cast<char>(c);
    }
    return r + (i < n ? "\"..." : "\"");
}

std::string shown(const char *s)
{
    return shown(s, strlen(s));
}

const char *plural(unsigned long n, const char *one, const char *many)
{
    return n == 1 ? one : many;
}

/* ---- Command line ------------------------------------------------------ */

enum Option : unsigned { OPT_DIR = 1, OPT_SORTED = 2, OPT_QUIET = 4, OPT_COLOR = 8 };
enum class Color { Auto, Always, Never };

struct Args {
    std::vector<const char *> pos; /* the operands, in order */
    const char *dir = nullptr;     /* -d DIR, or null for the library's default */
    bool sorted = false;           /* --sorted */
    bool quiet = false;            /* -q */
    Color color = Color::Auto;     /* --color=WHEN */
};

struct Command {
    const char *name;
    unsigned options;      /* the Option bits it takes */
    size_t min_pos, max_pos;
    const char *synopsis;  /* operands and options after the command's name */
    const char *help;      /* what it does and its options, for --help */
    int (*run)(const Args &);
};

int usage_error(const Command *cmd, const std::string &what)
{
    if (cmd != nullptr)
        fprintf(stderr, "zocat %s: %s (try 'zocat %s --help')\n", cmd->name, what.c_str(),
                cmd->name);
    else
        fprintf(stderr, "zocat: %s (try 'zocat --help')\n", what.c_str());
    return EXIT_ERROR;
}

/* Apply one option; returns how many further arguments it used, or -1. */
int take_option(const Command &cmd, Args &a, const char *opt, const char *next)
{
    if (strcmp(opt, "-d") == 0 && (cmd.options & OPT_DIR) != 0) {
        a.dir = next;
        return next != nullptr ? 1 : -1;
    }
    if (strncmp(opt, "-d", 2) == 0 && (cmd.options & OPT_DIR) != 0) {
        a.dir = opt + 2; /* -dDIR */
        return 0;
    }
    if (strcmp(opt, "--sorted") == 0 && (cmd.options & OPT_SORTED) != 0) {
        a.sorted = true;
        return 0;
    }
    if (strcmp(opt, "-q") == 0 && (cmd.options & OPT_QUIET) != 0) {
        a.quiet = true;
        return 0;
    }
    if ((cmd.options & OPT_COLOR) != 0) {
        static const struct { const char *opt; Color c; } colors[] = {
            {"--color", Color::Always},        {"--color=always", Color::Always},
            {"--color=auto", Color::Auto},     {"--color=never", Color::Never},
        };
        for (const auto &c : colors)
            if (strcmp(opt, c.opt) == 0) {
                a.color = c.c;
                return 0;
            }
    }
    return -1;
}

/*
** Parse the arguments after the command's name.  Options may stand
** anywhere before "--"; a lone "-" is an operand.  Returns -1 to go on, or
** the exit status (help, version, usage error).
*/
int parse_args(const Command &cmd, int argc, char **argv, Args &a)
{
    bool operands_only = false;
    for (int i = 0; i < argc; i++) {
        const char *s = argv[i];
        if (operands_only || s[0] != '-' || s[1] == '\0') {
            a.pos.push_back(s);
        } else if (strcmp(s, "--") == 0) {
            operands_only = true;
        } else if (strcmp(s, "-h") == 0 || strcmp(s, "--help") == 0) {
            printf("Usage: zocat %s %s\n%s", cmd.name, cmd.synopsis, cmd.help);
            return EXIT_CLEAN;
        } else if (strcmp(s, "--version") == 0) {
            printf("zocat %s\n", ZOCAT_VERSION);
            return EXIT_CLEAN;
        } else {
            int used = take_option(cmd, a, s, i + 1 < argc ? argv[i + 1] : nullptr);
            if (used < 0)
                return usage_error(&cmd, strcmp(s, "-d") == 0 && (cmd.options & OPT_DIR)
                                             ? "option '-d' needs a directory"
                                             : format("unknown option '%s'", s));
            i += used;
        }
    }
    if (a.pos.size() < cmd.min_pos)
        return usage_error(&cmd, "missing operand");
    if (a.pos.size() > cmd.max_pos)
        return usage_error(&cmd, format("unexpected operand '%s'", a.pos[cmd.max_pos]));
    return -1;
}

/* ---- Loading through the public interface ------------------------------ */

/* The path the loader joins for catalog and locale, cut as it cuts it. */
std::string catalogue_path(const char *catalog, const char *locale)
{
    char path[256];
    zo_getlocale(); /* makes sure the record holds its directory */
    snprintf(path, sizeof path, "%s/%s.%s", gbZOLocale.dir, catalog, locale);
    return path;
}

/* Load CATALOG LOCALE from -d DIR (or the default); on failure say why. */
bool load(const Args &a)
{
    const char *catalog = a.pos[0], *locale = a.pos[1];
    if (a.dir != nullptr)
        zo_setlocale_env(a.dir);
    errno = 0;
    int32_t status = zo_setlocale(catalog, locale);
    if (status == 0)
        return true;
    int err = errno;
    std::string why;
    if (status == ZO_EOPEN && strchr(locale, '/') != nullptr)
        why = "a locale holding \"/\" is refused";
    else if (status == ZO_EOPEN)
        why = std::string("cannot open or read the file") +
              (err != 0 ? std::string(" (") + strerror(err) + ")" : "");
    else if (status == ZO_ENOMEM)
        why = "out of memory";
    else if (status == ZO_EARG)
        why = "a required text is missing";
    else
        why = format("status %d", static_cast<int>(status));
    fprintf(stderr, "zocat: cannot load %s: %s\n", catalogue_path(catalog, locale).c_str(),
            why.c_str());
    return false;
}

/* ---- check ------------------------------------------------------------- */

struct Totals {
    unsigned long entries = 0, skipped = 0, duplicates = 0, warnings = 0;
    unsigned long files = 0;
    bool unreadable = false;
};

/* One report, kept until its line has been read to its end. */
struct Diag {
    unsigned long line;
    int piece;        /* piece of the line it is about; 0 for the whole line */
    bool note;        /* a note rather than a warning */
    std::string text;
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

void print_diag(const CheckFile &fc, unsigned long line, bool note, const std::string &text)
{
    const char *kind = note ? "note" : "warning";
    if (fc.color)
        printf("\033[1m%s:%lu:\033[0m \033[1;%sm%s:\033[0m %s\n", fc.name, line,
               note ? "36" : "35", kind, text.c_str());
    else
        printf("%s:%lu: %s: %s\n", fc.name, line, kind, text.c_str());
}

void warn(CheckFile &fc, const std::string &text)
{
    fc.pending.push_back({fc.line, fc.pieces, false, text});
}

void note(CheckFile &fc, unsigned long line, const std::string &text)
{
    fc.pending.push_back({line, 0, true, text});
}

/* The current line has been read: print its reports, the split first. */
void end_line(CheckFile &fc)
{
    if (fc.split)
        fc.pending.insert(fc.pending.begin(),
                          {fc.line, 0, false,
                           format("line longer than %zu bytes: read in %d pieces, "
                                  "each parsed as a line of its own",
                                  PIECE_MAX, fc.pieces)});
    for (const Diag &d : fc.pending) {
        if (!d.note)
            fc.tot->warnings++;
        if (fc.quiet)
            continue;
        std::string text = d.piece != 0 && fc.split
                               ? format("piece %d of %d: ", d.piece, fc.pieces) + d.text
                               : d.text;
        print_diag(fc, d.line, d.note, text);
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

/* A later entry hides an earlier one of the same key. */
void check_duplicate(CheckFile &fc, const ZoLine &ln)
{
    std::string key(ln.key, ln.keylen);
    auto it = fc.defined.find(key);
    if (it != fc.defined.end()) {
        fc.tot->duplicates++;
        warn(fc, format("key %s defined again; this entry hides the one on line %lu",
                        shown(ln.key, ln.keylen).c_str(), it->second));
        note(fc, it->second, "the earlier definition of " + shown(ln.key, ln.keylen) + " is here");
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
        check_duplicate(fc, ln);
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
** The loader's read: fgets with its limit into a buffer of its size.  The
** buffer is first filled with a byte other than NUL, so that the last NUL
** in it is the one fgets stored after the piece; *n is then the number of
** bytes read, which strlen cannot tell once a NUL byte is among them.
*/
bool read_piece(FILE *fp, char *buf, size_t *n)
{
    memset(buf, 0xff, ZO_LINE_BUFFER);
    if (fgets(buf, ZO_LINE_LIMIT, fp) == nullptr)
        return false;
    size_t i = ZO_LINE_LIMIT - 1; /* the furthest place fgets stores its NUL */
    while (buf[i] != '\0')
        i--;
    *n = i;
    return true;
}

void check_file(const char *name, Totals &tot, bool quiet, bool color)
{
    static char buf[ZO_LINE_BUFFER];
    tot.files++;
    FILE *fp = fopen(name, "rb");
    if (fp == nullptr) {
        fprintf(stderr, "zocat: %s: cannot open: %s\n", name, strerror(errno));
        tot.unreadable = true;
        return;
    }
    CheckFile fc(name, &tot, quiet, color);
    size_t n;
    errno = 0;
    while (!feof(fp)) { /* exactly the loader's loop */
        if (!read_piece(fp, buf, &n))
            break;
        check_piece(fc, buf, n);
    }
    int err = errno;
    if (fc.midline)
        end_line(fc); /* the last line, without a line feed */
    if (ferror(fp)) {
        fprintf(stderr, "zocat: %s: cannot read: %s\n", name, strerror(err));
        tot.unreadable = true;
    }
    fclose(fp);
}

bool use_color(Color c)
{
    if (c != Color::Auto)
        return c == Color::Always;
    const char *no_color = getenv("NO_COLOR");
    const char *term = getenv("TERM");
    if ((no_color != nullptr && no_color[0] != '\0') || (term != nullptr && strcmp(term, "dumb") == 0))
        return false;
    return isatty(STDOUT_FILENO) != 0;
}

int run_check(const Args &a)
{
    Totals tot;
    bool color = use_color(a.color);
    for (const char *name : a.pos)
        check_file(name, tot, a.quiet, color);
    std::string what = tot.files == 1 ? a.pos[0] : format("%lu files", tot.files);
    printf("%s: %lu %s, %lu skipped, %lu %s, %lu %s\n", what.c_str(), tot.entries,
           plural(tot.entries, "entry", "entries"), tot.skipped, tot.duplicates,
           plural(tot.duplicates, "duplicate", "duplicates"), tot.warnings,
           plural(tot.warnings, "warning", "warnings"));
    if (tot.unreadable)
        return EXIT_ERROR;
    return tot.warnings > 0 ? EXIT_WARNINGS : EXIT_CLEAN;
}

/* ---- get --------------------------------------------------------------- */

void print_line(const char *text)
{
    fputs(text, stdout);
    putchar('\n');
}

int run_get(const Args &a)
{
    if (!load(a))
        return EXIT_ERROR;
    for (size_t i = 2; i < a.pos.size(); i++)
        print_line(zo_getsymbol(a.pos[i]));
    if (a.pos.size() > 2)
        return EXIT_CLEAN;
    char *line = nullptr; /* no keys given: one key a line from standard input */
    size_t cap = 0;
    ssize_t len;
    while ((len = getline(&line, &cap, stdin)) >= 0) {
        if (len > 0 && line[len - 1] == '\n')
            line[len - 1] = '\0';
        print_line(zo_getsymbol(line));
    }
    free(line);
    return EXIT_CLEAN;
}

/* ---- list -------------------------------------------------------------- */

/* One way of writing a key or a value in a catalogue line. */
struct Spelling {
    std::string text;
    bool clean; /* check has nothing to say about it */
};

void add_quoted(std::vector<Spelling> &v, const std::string &t)
{
    for (char q : {'\'', '"'})
        if (t.find(q) == std::string::npos && t.find('\n') == std::string::npos)
            v.push_back({q + t + q, true});
}

/* Every spelling of a key that parses back to it, the clean ones first. */
std::vector<Spelling> key_spellings(const std::string &k)
{
    std::vector<Spelling> v;
    if (k.empty())
        return v;
    bool bare = k.find_first_of("=\n") == std::string::npos;
    if (bare && !zo_is_space(k[0]) && k[0] != '#' && !zo_is_quote(k[0]))
        v.push_back({k, !zo_is_space(k.back())});
    add_quoted(v, k);
    if (bare && k[0] == '#')
        v.push_back({" " + k, false}); /* leading white space: no comment */
    std::stable_partition(v.begin(), v.end(), [](const Spelling &s) { return s.clean; });
    return v;
}

/* Every spelling of a value that parses back to it, the clean ones first. */
std::vector<Spelling> value_spellings(const std::string &val)
{
    std::vector<Spelling> v;
    if (val.find_first_of("\r\n") == std::string::npos && (val.empty() || !zo_is_quote(val[0]))) {
        size_t ws = val.find_first_not_of(" \t\v\f");
        v.push_back({val, ws == 0 || ws == std::string::npos || !zo_is_quote(val[ws])});
    }
    add_quoted(v, val);
    std::stable_partition(v.begin(), v.end(), [](const Spelling &s) { return s.clean; });
    return v;
}

const Spelling &shortest(const std::vector<Spelling> &v)
{
    return *std::min_element(v.begin(), v.end(), [](const Spelling &a, const Spelling &b) {
        return a.text.size() < b.text.size();
    });
}

/*
** The catalogue line for key and value, without its line feed: the
** cleanest spellings when they fit one read of the loader, else the
** shortest.  False when no line loads back as this key and value.
*/
bool catalogue_line(const char *key, const char *value, std::string *line)
{
    std::vector<Spelling> ks = key_spellings(key), vs = value_spellings(value);
    if (ks.empty() || vs.empty())
        return false;
    *line = ks.front().text + "=" + vs.front().text;
    if (line->size() > PIECE_MAX)
        *line = shortest(ks).text + "=" + shortest(vs).text;
    return line->size() <= PIECE_MAX;
}

int list_entry(void *isym, uintptr_t user)
{
    const MsgEntry *e = static_cast<const MsgEntry *>(isym);
    if (zo_getsymbol(e->key) != e->value)
        return 0; /* hidden by a later entry: loading the listing would not give it */
    std::string line;
    if (!catalogue_line(e->key, e->value, &line)) {
        fprintf(stderr, "zocat: the entry of key %s cannot be written as a catalogue line\n",
                shown(e->key).c_str());
        *reinterpret_cast<bool *>(user) = true;
        return 0;
    }
    fwrite(line.data(), 1, line.size(), stdout);
    putchar('\n');
    return 0;
}

int run_list(const Args &a)
{
    if (!load(a))
        return EXIT_ERROR;
    bool failed = false;
    if (hsPtab(gbZOLocale.table, list_entry, reinterpret_cast<uintptr_t>(&failed),
               a.sorted ? keycmp : nullptr) != 0) {
        fprintf(stderr, "zocat: out of memory for the sorted listing\n");
        return EXIT_ERROR;
    }
    return failed ? EXIT_WARNINGS : EXIT_CLEAN;
}

/* ---- stats ------------------------------------------------------------- */

/* The chains' lengths, the first of the longest, and the hidden entries. */
struct Chains {
    std::vector<unsigned long> len;
    unsigned long longest = 0, empty = 0;
    int32_t at = 0;           /* chain number of the first longest chain */
    unsigned long hidden = 0; /* entries that a later one of the same key hides */
};

const MsgEntry *entry_of(const SymLink *lp)
{
    return reinterpret_cast<const MsgEntry *>(lp + 1); /* the payload follows its link */
}

Chains measure(const SymTab *tabp)
{
    Chains c;
    for (int32_t i = 0; i < tabp->nBuckets; i++) {
        unsigned long n = 0;
        for (const SymLink *lp = tabp->bucket[i]; lp != nullptr; lp = lp->next) {
            n++;
            c.hidden += zo_getsymbol(entry_of(lp)->key) != entry_of(lp)->value;
        }
        c.len.push_back(n);
        c.empty += n == 0;
        if (n > c.longest) {
            c.longest = n;
            c.at = i;
        }
    }
    return c;
}

/* Chains per length: 0 to 7 one by one, then 8-15, 16-31 and so on. */
void print_histogram(const Chains &c)
{
    std::vector<std::pair<unsigned long, unsigned long>> rows; /* first length, last */
    for (unsigned long lo = 0; lo <= c.longest; lo = lo < 8 ? lo + 1 : lo * 2)
        rows.push_back({lo, lo < 8 ? lo : lo * 2 - 1});
    std::vector<unsigned long> count(rows.size());
    for (unsigned long n : c.len)
        for (size_t r = 0; r < rows.size(); r++)
            count[r] += n >= rows[r].first && n <= rows[r].second;
    unsigned long most = *std::max_element(count.begin(), count.end());
    printf("  length   chains\n");
    for (size_t r = 0; r < rows.size(); r++) {
        std::string label = rows[r].first == rows[r].second
                                ? format("%lu", rows[r].first)
                                : format("%lu-%lu", rows[r].first, rows[r].second);
        size_t bar = count[r] == 0 ? 0 : std::max<size_t>(1, count[r] * 40 / most);
        printf("  %6s %8lu %s\n", label.c_str(), count[r], std::string(bar, '#').c_str());
    }
}

void print_memory(const char *path)
{
    unsigned long blocks = 0;
    for (const HeBlock *b = gbZOLocale.arena; b != nullptr; b = b->next)
        blocks++;
    unsigned long arena = he_total_size(gbZOLocale.arena);
    struct stat st;
    if (stat(path, &st) == 0) {
        printf("file       %lld bytes\n", static_cast<long long>(st.st_size));
        printf("arena      %lu bytes in %lu %s", arena, blocks, plural(blocks, "block", "blocks"));
        if (st.st_size > 0)
            printf(", %.1f times the file", static_cast<double>(arena) / st.st_size);
        printf("\n");
    } else {
        printf("arena      %lu bytes in %lu %s\n", arena, blocks, plural(blocks, "block", "blocks"));
    }
}

/* Far above the mean: beyond what a hash that spread keys evenly would give. */
bool far_above(unsigned long longest, double mean)
{
    return longest > mean + 4 * sqrt(mean) + 4;
}

int run_stats(const Args &a)
{
    if (!load(a))
        return EXIT_ERROR;
    const SymTab *tabp = gbZOLocale.table;
    std::string path = catalogue_path(a.pos[0], a.pos[1]);
    unsigned long entries = static_cast<unsigned long>(tabp->nSyms);
    Chains c = measure(tabp);
    printf("catalogue  %s\n", path.c_str());
    printf("entries    %lu (%lu %s, %lu hidden by a later line)\n", entries, entries - c.hidden,
           plural(entries - c.hidden, "key", "keys"), c.hidden);
    print_memory(path.c_str());
    double mean = static_cast<double>(entries) / tabp->nBuckets;
    printf("chains     %d: %lu empty, mean %.2f, longest %lu\n", static_cast<int>(tabp->nBuckets),
           c.empty, mean, c.longest);
    print_histogram(c);
    if (c.longest == 0)
        return EXIT_CLEAN;
    printf("keys of the longest chain (chain %d), newest first:\n", static_cast<int>(c.at));
    for (const SymLink *lp = tabp->bucket[c.at]; lp != nullptr; lp = lp->next)
        printf("  %s\n", shown(entry_of(lp)->key).c_str());
    if (!far_above(c.longest, mean))
        return EXIT_CLEAN;
    printf("warning: the longest chain holds %lu entries, far above the mean of %.2f; "
           "keys that end in the same 8 bytes always share a chain\n",
           c.longest, mean);
    return EXIT_WARNINGS;
}

/* ---- main -------------------------------------------------------------- */

const Command commands[] = {
    {"check", OPT_QUIET | OPT_COLOR, 1, SIZE_MAX, "[-q] [--color=WHEN] FILE...",
     "Read each catalogue FILE as the library's loader reads it and report, as\n"
     "FILE:LINE: warning: ..., every line it skips and why, every key defined\n"
     "again, lines split into pieces, NUL bytes and likely mistakes.\n"
     "Exit status: 0 nothing to report, 1 warnings, 2 a file cannot be read.\n\n"
     "  -q              print the summary line only\n"
     "  --color=WHEN    colour the reports: auto (default; not with NO_COLOR set),\n"
     "                  always or never\n",
     run_check},
    {"get", OPT_DIR, 2, SIZE_MAX, "[-d DIR] CATALOG LOCALE [KEY]...",
     "Load DIR/CATALOG.LOCALE and print the translation of each KEY on a line of\n"
     "its own (the key itself when there is none).  Without KEY, read the keys\n"
     "from standard input, one a line.  Exit status 2 when the load fails.\n\n"
     "  -d DIR          catalogue directory (default: the library's)\n",
     run_get},
    {"list", OPT_DIR | OPT_SORTED, 2, 2, "[-d DIR] [--sorted] CATALOG LOCALE",
     "Load DIR/CATALOG.LOCALE and print its entries as catalogue lines, quoted\n"
     "where needed, so that loading the output gives the same translations.\n"
     "Entries hidden by a later one of the same key are left out.\n\n"
     "  -d DIR          catalogue directory (default: the library's)\n"
     "  --sorted        sort by key (byte order) instead of table order\n",
     run_list},
    {"stats", OPT_DIR, 2, 2, "[-d DIR] CATALOG LOCALE",
     "Load DIR/CATALOG.LOCALE and print its entries, the memory it takes\n"
     "against the file's size, and the lengths of its hash chains with the keys\n"
     "of the longest.  Exit status 1 when the longest chain is far above the mean.\n\n"
     "  -d DIR          catalogue directory (default: the library's)\n",
     run_stats},
};

int main_help()
{
    zo_getlocale(); /* makes sure the record holds the default directory */
    printf("Usage: zocat COMMAND [OPTION]... [ARG]...\n"
           "What the zolocale library makes of a message catalogue.\n\nCommands:\n");
    for (const Command &c : commands)
        printf("  zocat %s %s\n", c.name, c.synopsis);
    printf("\nThe catalogue CATALOG of LOCALE is the file DIR/CATALOG.LOCALE; DIR is\n"
           "%s unless -d gives one.  'zocat COMMAND --help' tells more.\n",
           gbZOLocale.dir);
    return EXIT_CLEAN;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage_error(nullptr, "missing command");
    if (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)
        return main_help();
    if (strcmp(argv[1], "--version") == 0) {
        printf("zocat %s\n", ZOCAT_VERSION);
        return EXIT_CLEAN;
    }
    for (const Command &c : commands) {
        if (strcmp(argv[1], c.name) != 0)
            continue;
        Args a;
        int status = parse_args(c, argc - 2, argv + 2, a);
        if (status >= 0)
            return status;
        status = c.run(a);
        zo_setlocale(nullptr, nullptr); /* release the catalogue: a clean exit for leak checkers */
        if (fflush(stdout) != 0 || ferror(stdout)) {
            fprintf(stderr, "zocat: cannot write the output: %s\n", strerror(errno));
            return EXIT_ERROR;
        }
        return status;
    }
    return usage_error(nullptr, format("unknown command '%s'", argv[1]));
}
