// SPDX-License-Identifier: MIT
/*
** Reading a catalogue file named by its path as the library's loader
** reads it: the same pieces of at most 2046 bytes, cut and parsed by the
** library's own calls (for check); and its entries with their line numbers
** (for compare, export and templates that are catalogues).
*/
#ifndef ZOCAT_CATFILE_H
#define ZOCAT_CATFILE_H

#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

namespace zocat {

/*
** Each piece of the catalogue file path, in order, cut as the loader cuts
** it (zo_cut_piece): piece(buf, n) with the piece's n bytes at buf and a
** NUL after them, ready for zo_parse_line.  False when the file cannot be
** opened or read, after saying why on stderr; no piece is seen then.
*/
bool for_each_piece(const char *path, const std::function<void(const char *buf, size_t n)> &piece);

/* One entry of a catalogue file. */
struct CatEntry {
    std::string key, value;
    unsigned long line; /* physical line of the file, from 1 */
};

/*
** The entries that lookups see, in file order: of several entries with
** one key only the last, which hides the others.  False when the file
** cannot be opened or read, after saying why on stderr.
*/
bool read_visible_entries(const char *path, std::vector<CatEntry> *out);

} // namespace zocat

#endif
