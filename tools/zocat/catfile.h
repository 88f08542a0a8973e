// SPDX-License-Identifier: MIT
/*
** Reading a catalogue file named by its path (for compare, export and
** templates that are catalogues): its entries with their line numbers,
** read as the library's loader reads the file: the same reads of at most
** 2046 bytes, each parsed by the library's own line parser.
*/
#ifndef ZOCAT_CATFILE_H
#define ZOCAT_CATFILE_H

#include <string>
#include <vector>

namespace zocat {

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
