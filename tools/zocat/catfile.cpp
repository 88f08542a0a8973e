// SPDX-License-Identifier: MIT
// Reading a catalogue file as the loader reads it: its pieces and its
// entries (see catfile.h).
#include "catfile.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <unordered_map>

#include "catparse.h"
#include "common.h"

namespace zocat {

bool for_each_piece(const char *path, const std::function<void(const char *buf, size_t n)> &piece)
{
    FILE *fp = fopen(path, "rb");
    if (fp == nullptr) {
        print_file_error(path, "cannot open", errno);
        return false;
    }
    std::string text;
    errno = 0;
    bool ok = read_stream(fp, &text);
    if (!ok)
        print_file_error(path, "cannot read", errno);
    fclose(fp);
    if (!ok)
        return false;
    char buf[ZO_LINE_BUFFER];
    for (size_t at = 0, n; (n = zo_cut_piece(text.data() + at, text.size() - at, 1)) > 0; at += n) {
        memcpy(buf, text.data() + at, n);
        buf[n] = '\0';
        piece(buf, n);
    }
    return true;
}

bool read_visible_entries(const char *path, std::vector<CatEntry> *out)
{
    std::vector<CatEntry> all; /* every entry in order, hidden ones included */
    unsigned long line = 1;
    bool ok = for_each_piece(path, [&](const char *buf, size_t n) {
        ZoLine ln;
        if (zo_parse_line(buf, &ln) == ZO_LINE_ENTRY)
            all.push_back({std::string(ln.key, ln.keylen), std::string(ln.value, ln.valuelen), line});
        if (buf[n - 1] == '\n')
            line++;
    });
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
