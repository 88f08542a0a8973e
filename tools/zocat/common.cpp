// SPDX-License-Identifier: MIT
// The pieces every zocat command shares (see common.h).
#include "common.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zocat {

// Builds message texts, parses a command's arguments, reads and writes whole files, and loads a
// catalogue through the library. run_command ties these together: parse_args fills an Args through
// take_option, the command runs on it, then the catalogue is released and standard output checked.
// write_output leaves failures on standard output to that last check. catalogue_path reads the
// directory from the global record gbZOLocale, so load sets the directory before it loads or
// reports.
std::string format(const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

std::string shown(const char *s, size_t n)
{
    const size_t most = 48;
    std::string r = "\"";
    size_t i = 0;
    // The limit counts input bytes, not escaped output. A two-byte character that starts at index
    // 47 is still finished at index 48, since a continuation byte (10xxxxxx) passes the second
    // test.
    for (; i < n && (i < most || (s[i] & 0xc0) == 0x80); i++) { /* never cut inside UTF-8 */
        // Unsigned, because with a signed char the bytes from 0x80 up would be negative, pass the
        // test below 0x20 and turn UTF-8 letters into escapes.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f)
            r += format("\\x%02x", c);
        else if (c == '"' || c == '\\')
            r += std::string("\\") + static_cast<char>(c);
        else
            r += static_cast<char>(c);
    }
    // i is short of n just when the text was cut. The dots stand outside the closing quote, so
    // they can't be taken for part of the text.
    return r + (i < n ? "\"..." : "\"");
}

// Ends at the first NUL; the form with a length shows a NUL as \x00 and goes on.
std::string shown(const char *s)
{
    return shown(s, strlen(s));
}

const char *plural(unsigned long n, const char *one, const char *many)
{
    return n == 1 ? one : many;
}

/* ---- Command line ------------------------------------------------------ */

bool Args::has(const char *name) const
{
    // Options are stored under their defined name, so "-dDIR" is found by asking for "-d".
    for (const auto &o : opts)
        if (strcmp(o.first, name) == 0)
            return true;
    return false;
}

const char *Args::value(const char *name) const
{
    const char *v = nullptr;
    // No early exit, so a later option overrides an earlier one: "-d a -d b" gives "b".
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

int usage_error(const Command *cmd, const std::string &what)
{
    if (cmd != nullptr)
        fprintf(stderr, "zocat %s: %s (try 'zocat %s --help')\n", cmd->name, what.c_str(),
                cmd->name);
    else
        fprintf(stderr, "zocat: %s (try 'zocat --help')\n", what.c_str());
    return EXIT_ERROR;
}

/* The value attached to opt for the option def ("-dDIR", "--locale=x"), or null. */
static const char *attached_value(const OptionSpec &def, const char *opt)
{
    size_t n = strlen(def.name);
    if (def.needs == nullptr || strncmp(opt, def.name, n) != 0)
        return nullptr;
    // The second character tells short from long. "-dDIR" gives "DIR"; "--locale=x" gives "x",
    // "--locale=" an empty text, and "--localex" is no match.
    if (def.name[1] != '-')
        return opt + n; /* a short option: the value follows at once */
    return opt[n] == '=' ? opt + n + 1 : nullptr;
}

/*
** Apply one option; returns how many further arguments it used, or -1 for
** an unknown option, or -2 for a value missing at the end.
*/
static int take_option(const Command &cmd, Args &a, const char *opt, const char *next)
{
    // Exact names go first, over the whole table, so an option whose name begins with a shorter
    // option's name is not read as that one with a value attached.
    for (const OptionSpec &def : cmd.options) {
        if (strcmp(opt, def.name) != 0)
            continue;
        if (def.needs == nullptr) {
            a.opts.push_back({def.name, nullptr});
            return 0;
        }
        if (next == nullptr)
            return -2;
        // The next argument is taken whatever it looks like, even with a leading dash. Args holds
        // bare pointers, so argv and the option table must outlive it.
        a.opts.push_back({def.name, next});
        return 1;
    }
    for (const OptionSpec &def : cmd.options) {
        if (const char *v = attached_value(def, opt)) {
            a.opts.push_back({def.name, v});
            return 0;
        }
    }
    return -1;
}

/* The definition of an option that takes a value, by its exact name, or null. */
static const OptionSpec *valued_option(const Command &cmd, const char *opt)
{
    for (const OptionSpec &def : cmd.options)
        if (def.needs != nullptr && strcmp(opt, def.name) == 0)
            return &def;
    return nullptr;
}

int parse_args(const Command &cmd, int argc, char **argv, Args &a)
{
    bool operands_only = false;
    for (int i = 0; i < argc; i++) {
        const char *s = argv[i];
        // s[1] is read only after s[0] proved to be a dash, so an empty argument is an operand and
        // nothing past its NUL is touched.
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
            // -2 comes only from an exact match of an option with a value, so valued_option finds
            // it again and is not null here.
            if (used == -2)
                return usage_error(&cmd, format("option '%s' needs %s", s,
                                                valued_option(cmd, s)->needs));
            if (used < 0)
                return usage_error(&cmd, format("unknown option '%s'", s));
            // Steps over a value taken from the next argument, which would otherwise be parsed a
            // second time as an operand.
            i += used;
        }
    }
    if (a.pos.size() < cmd.min_pos)
        return usage_error(&cmd, "missing operand");
    // The index max_pos is the first operand too many: with a limit of 2 and operands a b c, the
    // message names c.
    if (a.pos.size() > cmd.max_pos)
        return usage_error(&cmd, format("unexpected operand '%s'", a.pos[cmd.max_pos]));
    // Negative, because 0 already means that help or the version was printed and the command must
    // not run.
    return -1;
}

int run_command(const Command &cmd, int argc, char **argv)
{
    Args a;
    int status = parse_args(cmd, argc - 1, argv + 1, a);
    if (status >= 0)
        return status;
    status = cmd.run(a);
    zo_setlocale(nullptr, nullptr); /* release the catalogue: a clean exit for leak checkers */
    // Short output may still sit in the buffer, so a full disk can first show at the flush; ferror
    // remembers earlier failed writes. Either one replaces the command's own status.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "zocat: cannot write the output: %s\n", strerror(errno));
        return EXIT_ERROR;
    }
    return status;
}

/* ---- Diagnostics ------------------------------------------------------- */

Color color_option(const Args &a)
{
    Color c = Color::Auto;
    // Each spelling is a flag of its own, and the last one wins: "--color=never --color" gives
    // Always.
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
    // An explicit choice is settled before the environment is looked at, so "--color=always"
    // overrides NO_COLOR.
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
    std::string place = line != 0 ? format("%s:%lu:", file, line) : std::string(file) + ":";
    if (color)
        fprintf(out, "\033[1m%s\033[0m \033[1;%sm%s:\033[0m %s\n", place.c_str(),
                kind_color(kind), kind, text.c_str());
    else
        fprintf(out, "%s %s: %s\n", place.c_str(), kind, text.c_str());
}

/* ---- Files ------------------------------------------------------------- */

bool read_stream(FILE *fp, std::string *text)
{
    text->clear();
    char buf[65536];
    size_t n;
    // fread returns 0 both at the end and on an error; ferror tells them apart. After an error,
    // text keeps what was read so far.
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        text->append(buf, n);
    return ferror(fp) == 0;
}

bool read_file(const char *path, std::string *text)
{
    bool is_stdin = strcmp(path, "-") == 0;
    FILE *fp = is_stdin ? stdin : fopen(path, "rb");
    if (fp == nullptr) {
        fprintf(stderr, "zocat: %s: cannot open: %s\n", path, strerror(errno));
        return false;
    }
    bool ok = read_stream(fp, text);
    // Reported before fclose, which could change errno.
    if (!ok)
        fprintf(stderr, "zocat: %s: cannot read: %s\n", path, strerror(errno));
    if (!is_stdin)
        fclose(fp);
    return ok;
}

/* All of text to the descriptor fd; false with errno set on a failure. */
static bool write_all(int fd, const std::string &text)
{
    // write may take just part of the data, so each round goes on from done.
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, and the caller reports errno.
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

/* The temporary file's name template: ".NAME.XXXXXX" beside path. */
static std::string temporary_template(const std::string &path)
{
    // "de/app.de" becomes "de/.app.de.XXXXXX". Staying in the same directory matters because
    // rename can't move a file to another file system.
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + base + ".XXXXXX";
}

bool write_output(const char *path, const std::string &text)
{
    if (path == nullptr) {
        fwrite(text.data(), 1, text.size(), stdout);
        return true; /* run_command checks standard output at the end */
    }
    std::string tmp = temporary_template(path);
    // mkstemp replaces the X's in tmp itself, so tmp then holds the real name for rename and
    // unlink.
    int fd = mkstemp(&tmp[0]);
    if (fd < 0) {
        fprintf(stderr, "zocat: %s: cannot create a file beside it: %s\n", path, strerror(errno));
        return false;
    }
    // The mask can be read only by setting it, so it is put back at once. mkstemp makes a private
    // file; with mask 022 the fchmod below gives it mode 0644.
    mode_t mask = umask(0);
    umask(mask);
    // The data is synced before the rename, so that a crash should not leave path naming a file
    // whose contents never reached the disk.
    bool ok = fchmod(fd, 0666 & ~mask) == 0 && write_all(fd, text) && fsync(fd) == 0;
    // Kept now, since close and unlink may overwrite errno. The first failure is the one reported.
    int err = ok ? 0 : errno;
    if (close(fd) != 0 && ok)
        ok = false, err = errno;
    if (ok && rename(tmp.c_str(), path) != 0)
        ok = false, err = errno;
    if (!ok) {
        unlink(tmp.c_str());
        fprintf(stderr, "zocat: %s: cannot write: %s\n", path, strerror(err));
    }
    return ok;
}

/* ---- Loading through the public interface ------------------------------ */

std::string catalogue_path(const char *catalog, const char *locale)
{
    char path[256];
    zo_getlocale(); /* makes sure the record holds its directory */
    snprintf(path, sizeof path, "%s/%s.%s", gbZOLocale.dir, catalog, locale);
    return path;
}

bool load(const char *dir, const char *catalog, const char *locale)
{
    if (dir != nullptr)
        zo_setlocale_env(dir);
    // Cleared so that a nonzero value afterwards comes from this load; if it stays 0, the message
    // leaves out the reason in brackets.
    errno = 0;
    int32_t status = zo_setlocale(catalog, locale);
    if (status == 0)
        return true;
    int err = errno;
    std::string why;
    // Tested before the plain ZO_EOPEN case, which would otherwise hide this more exact reason.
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

} // namespace zocat
