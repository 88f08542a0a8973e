/* SPDX-License-Identifier: MIT */
// A private catalogue directory for one test: made empty, set as the
// library's catalogue directory, removed with everything in it at the end.
#ifndef ZOLOCALE_TESTS_CATALOG_DIR_H
#define ZOLOCALE_TESTS_CATALOG_DIR_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tempdir.h"
#include "zolocale.h"

class CatalogDir {
public:
    CatalogDir() { EXPECT_EQ(zo_setlocale_env(tmp_.path().c_str()), 0); }
    ~CatalogDir() { zo_setlocale(nullptr, nullptr); } // nothing of ours stays loaded
    CatalogDir(const CatalogDir &) = delete;
    CatalogDir &operator=(const CatalogDir &) = delete;

    const std::string &path() const { return tmp_.path(); }
    std::string file(const std::string &catalog, const std::string &locale) const
    {
        return path() + "/" + catalog + "." + locale;
    }

    // Write the catalogue file <catalog>.<locale> with exactly these bytes.
    void write(const std::string &catalog, const std::string &locale,
               const std::string &bytes) const
    {
        tmp_.write(catalog + "." + locale, bytes);
    }

    // Write the file of this name in the directory.
    void write_name(const std::string &name, const std::string &bytes) const
    {
        tmp_.write(name, bytes);
    }

private:
    TempDir tmp_;
};

// The loaded catalogue's entries in table order.
inline std::vector<const MsgEntry *> catalogue_entries()
{
    std::vector<const MsgEntry *> out;
    if (gbZOLocale.table != nullptr)
        hsPtab(gbZOLocale.table,
               [](void *isym, uintptr_t user) {
                   reinterpret_cast<std::vector<const MsgEntry *> *>(user)->push_back(
                       static_cast<const MsgEntry *>(isym));
                   return 0;
               },
               reinterpret_cast<uintptr_t>(&out), nullptr);
    return out;
}

// Check the loaded catalogue's table against its lookups: the listing
// visits nSyms entries, each with a non-empty key, and zo_getsymbol of each
// key gives the value pointer of that key's newest entry (its first in
// table order).  Returns the newest value of every key.
inline std::map<std::string, std::string> check_catalogue()
{
    std::map<std::string, const MsgEntry *> newest;
    std::vector<const MsgEntry *> entries = catalogue_entries();
    EXPECT_NE(gbZOLocale.table, nullptr);
    if (gbZOLocale.table != nullptr) {
        EXPECT_EQ(entries.size(), size_t(gbZOLocale.table->nSyms));
    }
    for (const MsgEntry *e : entries) {
        EXPECT_NE(e->key[0], '\0');
        newest.emplace(e->key, e);
    }
    std::map<std::string, std::string> values;
    for (const auto &kv : newest) {
        EXPECT_EQ(zo_getsymbol(kv.first.c_str()), kv.second->value) << kv.first;
        values[kv.first] = kv.second->value;
    }
    return values;
}

// Sizes of the heavy cases: smaller where the tests run emulated or under
// valgrind, which set ZOLOCALE_TEST_LIGHT in the environment.
inline long heavy_size(long full, long light)
{
    const char *v = getenv("ZOLOCALE_TEST_LIGHT");
    return v != nullptr && *v != '\0' && strcmp(v, "0") != 0 ? light : full;
}

#endif
