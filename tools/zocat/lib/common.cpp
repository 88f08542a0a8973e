// SPDX-License-Identifier: MIT
// The pieces every zocat command shares (see common.h).
#include "common.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utf8.h"

namespace zocat {

std::string format(const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

/*
** The bytes of the character that starts at s[i] when a terminal shows it
** as text: 1 for printable ASCII, the length of a well-formed UTF-8
** sequence that is no C1 control (U+0080 to U+009F), and 0 for a byte to
** be escaped: C0 controls, DEL, C1 controls and bytes that are not UTF-8.
*/
static size_t printable_length(const char *s, size_t n, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return c >= 0x20 && c != 0x7f ? 1 : 0;
    size_t len = c >= 0xc2 && c <= 0xdf   ? 2
                 : c >= 0xe0 && c <= 0xef ? 3
                 : c >= 0xf0 && c <= 0xf4 ? 4
                                          : 0; /* the length its lead byte announces */
    Utf8Fault fault;
    if (len == 0 || len > n - i || !utf8_valid(s + i, len, &fault))
        return 0;
    if (c == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0)
        return 0; /* C1 controls: some terminals act on them */
    return len;
}

/*
** Append the text of s[0, n) to out, each byte that is not printable as
** \xHH and, when quoted, in double quotes with '"' and '\\' after a
** backslash.  Only its first `most` characters go (an escape counting as
** one), and "..." follows when it is cut.
*/
static void append_escaped(std::string &out, const char *s, size_t n, bool quoted, size_t most)
{
    if (quoted)
        out += '"';
    size_t i = 0;
    for (size_t chars = 0; i < n && chars < most; chars++) {
        size_t len = printable_length(s, n, i);
        if (len == 0 && (s[i] == '\n' || s[i] == '\t'))
            out += s[i] == '\n' ? "\\n" : "\\t"; /* as PO files and catalogues spell them */
        else if (len == 0)
            out += format("\\x%02x", static_cast<unsigned char>(s[i]));
        else if (quoted && (s[i] == '"' || s[i] == '\\'))
            out += std::string("\\") + s[i];
        else
            out.append(s + i, len);
        i += len == 0 ? 1 : len;
    }
    if (quoted)
        out += '"';
    if (i < n)
        out += "...";
}

std::string printable(std::string_view s)
{
    std::string r;
    append_escaped(r, s.data(), s.size(), false, SIZE_MAX);
    return r;
}

std::string echoed(std::string_view s)
{
    std::string r;
    append_escaped(r, s.data(), s.size(), false, ECHO_MAX);
    return r;
}

std::string shown(const char *s, size_t n)
{
    std::string r;
    append_escaped(r, s, n, true, ECHO_MAX);
    return r;
}

std::string shown(const char *s)
{
    return shown(s, strlen(s));
}

std::string shown_entry(bool has_msgctxt, const std::string &msgctxt, const std::string &msgid)
{
    return (has_msgctxt ? "msgctxt " + shown(msgctxt) + ", " : std::string()) + "msgid " + shown(msgid);
}

std::string shown_key(const std::string &key)
{
    size_t eot = key.find('\x04');
    if (eot == std::string::npos)
        return shown(key);
    return shown_entry(true, key.substr(0, eot), key.substr(eot + 1));
}

void print_error(const std::string &text)
{
    fprintf(stderr, "zocat: %s\n", printable(text).c_str());
}

void print_file_error(const char *path, const char *doing, int err)
{
    print_error(std::string(path) + ": " + doing + ": " + strerror(err));
}

const char *plural(unsigned long n, const char *one, const char *many)
{
    return n == 1 ? one : many;
}

/* ---- Command line ------------------------------------------------------ */

bool Args::has(const char *name) const
{
    for (const auto &o : opts)
        if (strcmp(o.first, name) == 0)
            return true;
    return false;
}

const char *Args::value(const char *name) const
{
    const char *v = nullptr;
    for (const auto &o : opts)
        if (strcmp(o.first, name) == 0)
            v = o.second;
    return v;
}

std::vector<const char *> Args::values(const char *name) const
{
    std::vector<const char *> v;
    for (const auto &o : opts)
        if (strcmp(o.first, name) == 0)
            v.push_back(o.second);
    return v;
}

int usage_error(const char *command, const std::string &what)
{
    std::string text = printable(what);
    if (command != nullptr)
        fprintf(stderr, "zocat %s: %s (try 'zocat %s --help')\n", command, text.c_str(), command);
    else
        fprintf(stderr, "zocat: %s (try 'zocat --help')\n", text.c_str());
    return EXIT_ERROR;
}

/* The value attached to opt for the option def ("-dDIR", "--locale=x"), or null. */
static const char *attached_value(const OptionSpec &def, const char *opt)
{
    size_t n = strlen(def.name);
    if (def.needs == nullptr || strncmp(opt, def.name, n) != 0)
        return nullptr;
    if (def.name[1] != '-')
        return opt + n; /* a short option: the value follows at once */
    return opt[n] == '=' ? opt + n + 1 : nullptr;
}

/*
** Apply one option; returns how many further arguments it used, or -1 for
** an unknown option, or -2 for a value missing at the end.
*/
static int take_option(const Usage &usage, Args &a, const char *opt, const char *next)
{
    for (const OptionSpec &def : usage.options) {
        if (strcmp(opt, def.name) != 0)
            continue;
        if (def.needs == nullptr) {
            a.opts.push_back({def.name, nullptr});
            return 0;
        }
        if (next == nullptr)
            return -2;
        a.opts.push_back({def.name, next});
        return 1;
    }
    for (const OptionSpec &def : usage.options) {
        if (const char *v = attached_value(def, opt)) {
            a.opts.push_back({def.name, v});
            return 0;
        }
    }
    return -1;
}

/* The definition of an option that takes a value, by its exact name, or null. */
static const OptionSpec *valued_option(const Usage &usage, const char *opt)
{
    for (const OptionSpec &def : usage.options)
        if (def.needs != nullptr && strcmp(opt, def.name) == 0)
            return &def;
    return nullptr;
}

int parse_args(const char *command, const Usage &usage, int argc, char **argv, Args &a)
{
    bool operands_only = false;
    for (int i = 0; i < argc; i++) {
        const char *s = argv[i];
        if (operands_only || s[0] != '-' || s[1] == '\0') {
            a.pos.push_back(s);
        } else if (strcmp(s, "--") == 0) {
            operands_only = true;
        } else if (strcmp(s, "-h") == 0 || strcmp(s, "--help") == 0) {
            printf("Usage: zocat %s %s\n%s", command, usage.synopsis, usage.help);
            return EXIT_CLEAN;
        } else if (strcmp(s, "--version") == 0) {
            printf("zocat %s\n", ZOCAT_VERSION);
            return EXIT_CLEAN;
        } else {
            int used = take_option(usage, a, s, i + 1 < argc ? argv[i + 1] : nullptr);
            if (used == -2)
                return usage_error(command, "option '" + echoed(s) + "' needs " +
                                                valued_option(usage, s)->needs);
            if (used < 0)
                return usage_error(command, "unknown option '" + echoed(s) + "'");
            i += used;
        }
    }
    if (a.pos.size() < usage.min_pos)
        return usage_error(command, "missing operand");
    if (a.pos.size() > usage.max_pos)
        return usage_error(command, "unexpected operand '" + echoed(a.pos[usage.max_pos]) + "'");
    return -1;
}

/* ---- Diagnostics ------------------------------------------------------- */

Color color_option(const Args &a)
{
    Color c = Color::Auto;
    for (const auto &o : a.opts) {
        if (strcmp(o.first, "--color") == 0 || strcmp(o.first, "--color=always") == 0)
            c = Color::Always;
        else if (strcmp(o.first, "--color=auto") == 0)
            c = Color::Auto;
        else if (strcmp(o.first, "--color=never") == 0)
            c = Color::Never;
    }
    return c;
}

bool use_color(Color c, int fd)
{
    if (c != Color::Auto)
        return c == Color::Always;
    const char *no_color = getenv("NO_COLOR");
    const char *term = getenv("TERM");
    if ((no_color != nullptr && no_color[0] != '\0') || (term != nullptr && strcmp(term, "dumb") == 0))
        return false;
    return isatty(fd) != 0;
}

/* The colour of a kind of report: magenta warnings, red errors, cyan notes. */
static const char *kind_color(const char *kind)
{
    if (strcmp(kind, "error") == 0)
        return "31";
    return strcmp(kind, "note") == 0 ? "36" : "35";
}

void print_diag(FILE *out, bool color, const char *file, unsigned long line, const char *kind,
                const std::string &text)
{
    std::string place = printable(file) + ":" + (line != 0 ? format("%lu:", line) : "");
    std::string body = printable(text); /* texts from the input come echoed already */
    if (color)
        fprintf(out, "\033[1m%s\033[0m \033[1;%sm%s:\033[0m %s\n", place.c_str(),
                kind_color(kind), kind, body.c_str());
    else
        fprintf(out, "%s %s: %s\n", place.c_str(), kind, body.c_str());
}

/* ---- Files ------------------------------------------------------------- */

bool read_stream(FILE *fp, std::string *text)
{
    text->clear();
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        text->append(buf, n);
    return ferror(fp) == 0;
}

bool read_file(const char *path, std::string *text)
{
    bool is_stdin = strcmp(path, "-") == 0;
    FILE *fp = is_stdin ? stdin : fopen(path, "rb");
    if (fp == nullptr) {
        print_file_error(path, "cannot open", errno);
        return false;
    }
    bool ok = read_stream(fp, text);
    if (!ok)
        print_file_error(path, "cannot read", errno);
    if (!is_stdin)
        fclose(fp);
    return ok;
}

/* ---- Loading through the public interface ------------------------------ */

std::string catalogue_path(const char *catalog, const char *locale)
{
    char path[256];
    zo_getlocale(); /* makes sure the record holds its directory */
    snprintf(path, sizeof path, "%s/%s.%s", gbZOLocale.dir, catalog, locale);
    /*
    ** The loader's order: the own file, and gettext's DIR/LOCALE/LC_MESSAGES/
    ** CATALOG.mo only when the own file does not exist.
    */
    struct stat st;
    if (stat(path, &st) == 0 || errno != ENOENT)
        return path;
    std::string mo = std::string(gbZOLocale.dir) + "/" + locale + "/LC_MESSAGES/" + catalog + ".mo";
    return stat(mo.c_str(), &st) == 0 ? mo : std::string(path);
}

bool load(const char *dir, const char *catalog, const char *locale)
{
    if (dir != nullptr)
        zo_setlocale_env(dir);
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
    else if (status == ZO_ECHARSET)
        why = "a .mo file whose charset cannot be converted to UTF-8";
    else if (status == ZO_EARG)
        why = "a required text is missing";
    else
        why = format("status %d", static_cast<int>(status));
    print_error("cannot load " + catalogue_path(catalog, locale) + ": " + why);
    return false;
}

} // namespace zocat
