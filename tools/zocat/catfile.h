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

namespace zocat {

/*
** Each piece of the catalogue file path, in order, cut as the loader cuts
** a plain file (zo_cut_piece): piece(buf, n) with the piece's n bytes at
** buf and a NUL after them, ready for zo_parse_line.  False when the file
** cannot be opened or read, after saying why on stderr; no piece is seen then.
*/
bool for_each_piece(const char *path, const std::function<void(const char *buf, size_t n)> &piece);

/* The bytes of the file at path; false, after saying why on stderr, when it cannot be read. */
bool read_catalogue_text(const char *path, std::string *text);

/* The pieces of a plain file's text, as for_each_piece gives them. */
void each_piece(const std::string &text, const std::function<void(const char *buf, size_t n)> &piece);

/* One entry of a catalogue file. */
struct CatEntry {
    std::string key;    /* what lookups use: the msgid, "context\x04msgid" with a context */
    std::string value;  /* the text zo_getsymbol gives: the first form */
    unsigned long line; /* physical line of the file, from 1 */
    bool has_plural = false;        /* a declared plural key "msgid\|msgid_plural" */
    std::string plural;             /* its msgid_plural */
    std::vector<std::string> forms; /* every form, value first; one for an entry without forms */
};

/* The context of a lookup key: the bytes before its first 0x04, or none. */
bool split_context(const std::string &key, std::string *context, std::string *msgid);

/* What a catalogue file says of itself. */
struct CatInfo {
    bool declared = false; /* its first line is the declaration */
    bool has_rule = false; /* a "#plural " line: the first one's text in rule */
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

/*
** The entries that lookups see, in file order: of several entries with
** one key only the last, which hides the others.  False when the file
** cannot be opened or read, after saying why on stderr.  *info (when not
** null) gets what the file says of itself.
*/
bool read_visible_entries(const char *path, std::vector<CatEntry> *out, CatInfo *info = nullptr);

} // namespace zocat

#endif
