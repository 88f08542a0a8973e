// SPDX-License-Identifier: MIT
/*
** The pieces every zocat command shares: exit statuses, message helpers,
** the command-line parser, diagnostics in compiler style, colour, and
** loading a catalogue through the library's public interface.
**
** A command describes what it takes with a Usage (its options, how many
** operands, its help text); main.cpp parses its arguments by it and runs
** it (see commands.h).
*/
#ifndef ZOCAT_COMMON_H
#define ZOCAT_COMMON_H

#include <stddef.h>
#include <stdio.h>

#include <string>
#include <string_view>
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

/*
** Texts in messages.  No message copies input raw: each byte that a
** terminal would not show as text (control bytes, C1 controls as UTF-8,
** bytes that are not UTF-8) is written \xHH, as "\x1b" for ESC, but a
** line feed and a tab \n and \t, as a PO file writes them, and a text
** echoed from the input is cut after ECHO_MAX characters, with "...".
** print_diag, print_error and usage_error make their whole message
** printable.
*/
constexpr size_t ECHO_MAX = 80;

/* s with every byte that is not printable as \xHH, a line feed and a tab as \n and \t. */
std::string printable(std::string_view s);

/* An echoed text: printable, cut after ECHO_MAX characters ("..." then follows). */
std::string echoed(std::string_view s);

/* A key or value as messages show it: echoed, in double quotes, '"' and '\\' escaped. */
std::string shown(const char *s, size_t n);
std::string shown(const char *s);
inline std::string shown(const std::string &s) { return shown(s.data(), s.size()); }

/* An entry in a PO file's terms: msgctxt "Menu", msgid "Quit"; msgid "Quit" without a context. */
std::string shown_entry(bool has_msgctxt, const std::string &msgctxt, const std::string &msgid);

/* A lookup key: "Quit", or with a context (before its 0x04) msgctxt "Menu", msgid "Quit". */
std::string shown_key(const std::string &key);

/* "zocat: TEXT" on standard error, TEXT made printable. */
void print_error(const std::string &text);

/* "zocat: PATH: DOING: the text of errno value err" on standard error, made printable. */
void print_file_error(const char *path, const char *doing, int err);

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

/* What a command takes, and what its --help says. */
struct Usage {
    std::vector<OptionSpec> options;
    size_t min_pos, max_pos; /* how many operands it takes */
    const char *synopsis;    /* operands and options after the command's name */
    const char *help;        /* what it does and its options, for --help */
};

/* Print "zocat COMMAND: what (try ...)" (or without a command) and return EXIT_ERROR. */
int usage_error(const char *command, const std::string &what);

/*
** Parse the arguments after the name of the command, which takes what
** usage says.  Options may stand anywhere before "--"; a lone "-" is an
** operand.  Returns -1 to go on, or the exit status (help, version, usage
** error).
*/
int parse_args(const char *command, const Usage &usage, int argc, char **argv, Args &a);

/* ---- Diagnostics ------------------------------------------------------- */

enum class Color { Auto, Always, Never };

/* The options --color, --color=always, --color=auto, --color=never. */
inline constexpr OptionSpec COLOR_OPTIONS[4] = {
    {"--color", nullptr}, {"--color=always", nullptr},
    {"--color=auto", nullptr}, {"--color=never", nullptr},
};

/* Their lines in a command's help text. */
#define ZOCAT_COLOR_HELP                                                        \
    "  --color=WHEN    colour the reports: auto (default; not with NO_COLOR set),\n" \
    "                  always or never\n"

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

/* The file that -o names, or null for standard output: no -o, "-o -" or -o /dev/stdout. */
const char *output_option(const Args &a);

/*
** Write text to path, or to standard output when path is null
** (output.cpp).  A device or FIFO is written through; a symbolic link is
** followed; a regular file is replaced whole or not at all, through a
** temporary file beside it that is renamed over it, and keeps its mode and
** where possible its owner and group; a link of /proc (/dev/fd/N) is
** written through the descriptor it names.  On failure says why on stderr.
*/
bool write_output(const char *path, const std::string &text);

/*
** Whether write_output could write to path, asked before any work: a
** directory is refused, and a new or regular file needs a directory that
** exists and takes a file.  On failure says why on stderr, as write_output
** would.
*/
bool output_ready(const char *path);

/* ---- Loading through the public interface ------------------------------ */

/* The path the loader joins for catalog and locale, cut as it cuts it. */
std::string catalogue_path(const char *catalog, const char *locale);

/* Load CATALOG LOCALE from dir (or the default when null); on failure say why on stderr. */
bool load(const char *dir, const char *catalog, const char *locale);

} // namespace zocat

#endif
