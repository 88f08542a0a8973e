// SPDX-License-Identifier: MIT
// Reading a catalogue file: its entries, as the loader reads them (see catfile.h).
#include "catfile.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <unordered_map>

#include "catparse.h"
#include "common.h"

namespace zocat {

namespace {

/* Every entry of the file in order, hidden ones included. */
bool read_entries(FILE *fp, std::vector<CatEntry> *out)
{
    static char buf[ZO_LINE_BUFFER];
    unsigned long line = 1;
    size_t n;
    errno = 0;
    while (!feof(fp) && read_piece(fp, buf, &n)) { /* the loader's loop */
        ZoLine ln;
        if (zo_parse_line(buf, &ln) == ZO_LINE_ENTRY)
            out->push_back({std::string(ln.key, ln.keylen), std::string(ln.value, ln.valuelen), line});
        if (buf[n - 1] == '\n')
            line++;
    }
    return !ferror(fp);
}

} // namespace

bool read_visible_entries(const char *path, std::vector<CatEntry> *out)
{
    FILE *fp = fopen(path, "rb");
    if (fp == nullptr) {
        print_file_error(path, "cannot open", errno);
        return false;
    }
    std::vector<CatEntry> all;
    bool ok = read_entries(fp, &all);
    if (!ok)
        print_file_error(path, "cannot read", errno);
    fclose(fp);
    if (!ok)
        return false;
    std::unordered_map<std::string, size_t> last; /* key: index of its last entry */
    for (size_t i = 0; i < all.size(); i++)
        last[all[i].key] = i;
    for (size_t i = 0; i < all.size(); i++)
        if (last[all[i].key] == i)
            out->push_back(std::move(all[i]));
    return true;
}

} // namespace zocat
