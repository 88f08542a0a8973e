// SPDX-License-Identifier: MIT
/*
** A catalogue file read as the library's loader reads it: a plain file in
** the same pieces of at most 2046 bytes, cut and parsed by the library's
** own calls; a declared file (its first line "#zolocale escapes") line by
** line through the library's declared-line reader; and its entries with
** their line numbers, contexts, plural keys and forms.
*/
#ifndef ZOCAT_CATFILE_H
#define ZOCAT_CATFILE_H

#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

#include "catparse.h"
#include <zolocale/heap.h>

namespace zocat {

/*
** Each piece of the catalogue file path, in order, cut as the loader cuts
** a plain file (zo_cut_piece): piece(buf, n) with the piece's n bytes at
** buf and a NUL after them, ready for zo_parse_line.  False when the file
** cannot be opened or read, after saying why on stderr; no piece is seen then.
*/
bool for_each_piece(const char *path, const std::function<void(const char *buf, size_t n)> &piece);

/*
** The bytes of the catalogue file at path; false, after saying why on
** stderr, when it cannot be read or is a PO file (po::looks_like_po).
*/
bool read_catalogue_text(const char *path, std::string *text);

/* The pieces of a plain file's text, as for_each_piece gives them. */
void each_piece(const std::string &text, const std::function<void(const char *buf, size_t n)> &piece);

/* One entry of a catalogue file. */
struct CatEntry {
    std::string key;    /* what lookups use: the msgid, "context\x04msgid" with a context */
    std::string value;  /* the text zo_getsymbol gives: the first form */
    unsigned long line = 0; /* physical line of the file, from 1 */
    bool has_plural = false;        /* a declared plural key "msgid\|msgid_plural" */
    std::string plural;             /* its msgid_plural */
    std::vector<std::string> forms; /* every form, value first; one for an entry without forms */
    bool expands = false; /* the loader expands its %<PRI...> macros (a declared file with
                             #zolocale inttypes, a .mo file's system-dependent entry) */
};

/*
** The most bytes an entry's key and value (its forms with a NUL between
** two) may take for the loader to hold it: one arena block less the
** headers of the block, the entry's link, a rounding and a plural entry's
** record, taken at their largest, on a 64-bit target.  A larger entry
** does not load.
*/
constexpr size_t ENTRY_BYTES_MAX = HE_BLOCK_MAX - (24 + 16 + 8 + 20 + 2);

/* The bytes of e's key and value as the loader holds them. */
size_t loaded_bytes(const CatEntry &e);

/* "its key and value take N bytes, more than ..." for an entry too large to load, or "". */
std::string too_large(const CatEntry &e);

/* The context of a lookup key: the bytes before its first 0x04, or none. */
bool split_context(const std::string &key, std::string *context, std::string *msgid);

/* What a catalogue file says of itself. */
struct CatInfo {
    bool declared = false; /* its first line is the declaration */
    bool has_rule = false; /* a "#plural " line: the first one's text in rule */
    bool inttypes = false; /* its second line is #zolocale inttypes */
    std::string rule;
    unsigned long rule_line = 0;
    unsigned long left_out = 0; /* .mo entries the loader leaves out (reported on stderr) */
};

/*
** The lines of a declared file's text: line(start, len, number) for each,
** len counting its LF when it has one.
*/
void for_each_line(const std::string &text,
                   const std::function<void(const char *line, size_t len, unsigned long number)> &line);

/* Whether the text begins with the declaration line. */
bool is_declared(const std::string &text);

/* The entry of a parsed declared line, decoded. */
CatEntry decoded_entry(const ZoDeclLine &d, unsigned long line);

/* One line of a declared file, as the loader reads it. */
struct DeclaredLine {
    unsigned long number;  /* from 1 */
    const char *text;      /* the line, its LF included when it has one */
    size_t len;
    size_t nul;            /* the offset of its first NUL byte, or len */
    bool is_rule;          /* a "#plural " line: its rule text in rule, rulelen */
    const char *rule;
    size_t rulelen;
    ZoLineKind kind;       /* what the loader makes of it */
    size_t where;          /* ZO_LINE_BAD_ESCAPE: the offset of the escape */
    CatEntry entry;        /* ZO_LINE_ENTRY: the entry, decoded */
};

/* The one reader of declared files: each line of a declared file's text, in order. */
void read_declared(const std::string &text, const std::function<void(const DeclaredLine &)> &line);

/*
** The entries that lookups see, in file order: of several entries with
** one key only the last, which hides the others.  False when the file
** cannot be opened or read, after saying why on stderr.  *info (when not
** null) gets what the file says of itself.
*/
bool read_visible_entries(const char *path, std::vector<CatEntry> *out, CatInfo *info = nullptr);

/*
** The same of a catalogue file's text, read from path (named in what a
** .mo file that does not hold together makes it say): false only then.
*/
bool visible_entries(const char *path, const std::string &text, std::vector<CatEntry> *out,
                     CatInfo *info = nullptr);

} // namespace zocat

#endif
