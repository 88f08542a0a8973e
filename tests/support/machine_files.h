/* SPDX-License-Identifier: MIT */
// This machine's own .mo files, which the tests read as real catalogues.
#ifndef ZOLOCALE_TESTS_MACHINE_FILES_H
#define ZOLOCALE_TESTS_MACHINE_FILES_H

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

// A directory's next entry; the 64-bit reading on 32-bit targets, whose
// readdir fails on the large directory offsets of a 64-bit host's file
// system (under emulation).
#if defined(__GLIBC__)
inline struct dirent64 *next_entry(DIR *d)
{
    return readdir64(d);
}
#else
inline struct dirent *next_entry(DIR *d)
{
    return readdir(d);
}
#endif

// Every root/LL/CATEGORY/NAME.mo of the category (null: every one,
// LC_MESSAGES, LC_TIME, ...), sorted by path; none when root cannot be read.
inline std::vector<std::string> machine_mo_files(const char *root,
                                                 const char *category = nullptr)
{
    std::vector<std::string> files;
    DIR *d = opendir(root);
    if (d == nullptr)
        return files;
    while (auto *e = next_entry(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::string lang = std::string(root) + "/" + e->d_name;
        DIR *l = opendir(lang.c_str());
        if (l == nullptr)
            continue;
        while (auto *c = next_entry(l)) {
            if (c->d_name[0] == '.' || (category != nullptr && std::string(c->d_name) != category))
                continue;
            std::string sub = lang + "/" + c->d_name;
            if (DIR *m = opendir(sub.c_str())) {
                while (auto *f = next_entry(m)) {
                    std::string n = f->d_name;
                    if (n.size() > 3 && n.compare(n.size() - 3, 3, ".mo") == 0)
                        files.push_back(sub + "/" + n);
                }
                closedir(m);
            }
        }
        closedir(l);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    return files;
}

#endif
