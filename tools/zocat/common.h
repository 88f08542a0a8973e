// SPDX-License-Identifier: MIT
/*
** The pieces every zocat command shares: exit statuses, message helpers,
** the command-line parser, diagnostics in compiler style, colour, and
** loading a catalogue through the library's public interface.
**
** A command describes itself with a Command (its options, how many
** operands it takes, its help text and the function that runs it) and
** hands its arguments to run_command, which parses them, runs it, releases
** the catalogue and checks that standard output was written.
*/
#ifndef ZOCAT_COMMON_H
#define ZOCAT_COMMON_H

#include <stddef.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "catparse.h"
#include <zolocale.h>

#ifndef ZOCAT_VERSION
#define ZOCAT_VERSION "unknown"
#endif

namespace zocat {

/* Exit statuses: nothing found, findings, could not run (usage, unreadable file). */
enum { EXIT_CLEAN = 0, EXIT_WARNINGS = 1, EXIT_ERROR = 2 };

/* The longest line one read of the loader takes whole, line feed excluded. */
constexpr size_t PIECE_MAX = ZO_LINE_LIMIT - 1;

/* printf into a std::string (up to 511 bytes). */
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* A text as messages show it: in double quotes, control bytes escaped, long ones cut. */
std::string shown(const char *s, size_t n);
std::string shown(const char *s);
inline std::string shown(const std::string &s) { return shown(s.data(), s.size()); }

/* one when n is 1, else many. */
const char *plural(unsigned long n, const char *one, const char *many);

/* ---- Command line ------------------------------------------------------ */

/*
** One option a command takes.  A flag (needs null) stands alone; an option
** with a value takes it from the next argument, or attached ("-dDIR",
** "--locale=de_DE").  needs says what the value is, for the usage error
** ("option '-d' needs a directory").
*/
struct OptionSpec {
    const char *name;  /* "-d", "--sorted", "--color=always" */
    const char *needs; /* "a directory", or null for a flag */
};

/* The parsed arguments of one command. */
struct Args {
    std::vector<const char *> pos; /* the operands, in order */
    /* The options given, in order: the option's name and the value (null for a flag). */
    std::vector<std::pair<const char *, const char *>> opts;

    bool has(const char *name) const;               /* given at least once */
    const char *value(const char *name) const;      /* the last value given, or null */
    std::vector<const char *> values(const char *name) const; /* every value, in order */
};

struct Command {
    const char *name;
    std::vector<OptionSpec> options;
    size_t min_pos, max_pos; /* how many operands it takes */
    const char *synopsis;    /* operands and options after the command's name */
    const char *help;        /* what it does and its options, for --help */
    int (*run)(const Args &);
};

/* Print "zocat CMD: what (try ...)" (or without a command) and return EXIT_ERROR. */
int usage_error(const Command *cmd, const std::string &what);

/*
** Parse the arguments after the command's name.  Options may stand
** anywhere before "--"; a lone "-" is an operand.  Returns -1 to go on, or
** the exit status (help, version, usage error).
*/
int parse_args(const Command &cmd, int argc, char **argv, Args &a);

/*
** The whole life of a command: argv[0] is its name, the arguments follow.
** Parses them, runs the command, releases any loaded catalogue and returns
** the exit status (EXIT_ERROR when standard output could not be written).
*/
int run_command(const Command &cmd, int argc, char **argv);

/* ---- Diagnostics ------------------------------------------------------- */

enum class Color { Auto, Always, Never };

/* The options --color, --color=always, --color=auto, --color=never. */
inline constexpr OptionSpec COLOR_OPTIONS[4] = {
    {"--color", nullptr}, {"--color=always", nullptr},
    {"--color=auto", nullptr}, {"--color=never", nullptr},
};

/* The --color=WHEN given in a (Auto when none). */
Color color_option(const Args &a);

/* Whether to colour what goes to the stream fd: Auto means a terminal, without NO_COLOR. */
bool use_color(Color c, int fd);

/*
** One report in compiler style, "FILE:LINE: KIND: TEXT" (without a line
** when line is 0), on out; KIND is "warning", "error" or "note".
*/
void print_diag(FILE *out, bool color, const char *file, unsigned long line, const char *kind,
                const std::string &text);

/* ---- Files ------------------------------------------------------------- */

/* The rest of the open stream fp into *text; false (errno set) on a read error. */
bool read_stream(FILE *fp, std::string *text);

/* The whole of file path ("-": standard input) into *text; on failure say why on stderr. */
bool read_file(const char *path, std::string *text);

/*
** Write text to path, or to standard output when path is null.  A file is
** written whole or not at all: into a temporary file in its directory,
** then renamed over path, so that a failure leaves no partial output and
** an existing file untouched.  On failure says why on stderr.
*/
bool write_output(const char *path, const std::string &text);

/* ---- Loading through the public interface ------------------------------ */

/* The path the loader joins for catalog and locale, cut as it cuts it. */
std::string catalogue_path(const char *catalog, const char *locale);

/* Load CATALOG LOCALE from dir (or the default when null); on failure say why on stderr. */
bool load(const char *dir, const char *catalog, const char *locale);

} // namespace zocat

#endif
