/* SPDX-License-Identifier: MIT */
// A check of the loaded catalogue's table against its lookups.
#ifndef ZOLOCALE_TESTS_CATALOG_CHECK_H
#define ZOLOCALE_TESTS_CATALOG_CHECK_H

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog_view.h"
#include "zolocale.h"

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

#endif
