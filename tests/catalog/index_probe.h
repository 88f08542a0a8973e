// SPDX-License-Identifier: MIT
// A catalogue that gets a lookup index, and a probe of whether a lookup was
// answered by the index.
#ifndef ZOLOCALE_TESTS_INDEX_PROBE_H
#define ZOLOCALE_TESTS_INDEX_PROBE_H

#include <string>

#include "catindex.h"
#include "zolocale.h"

namespace {

// Entries enough for the loader to build an index.
const int kEntries = ZO_INDEX_MIN_ENTRIES * 2;

// key<i>=value<i> for every i, then dup<i> twice, old<i> before new<i>.
std::string indexed_catalogue()
{
    std::string s;
    for (int i = 0; i < kEntries; i++)
        s += "key" + std::to_string(i) + "=value" + std::to_string(i) + "\n";
    for (int i = 0; i < 10; i++)
        s += "dup" + std::to_string(i) + "=old" + std::to_string(i) + "\n";
    for (int i = 0; i < 10; i++)
        s += "dup" + std::to_string(i) + "=new" + std::to_string(i) + "\n";
    return s;
}

// Whether zo_getsymbol(key) answers without the key's chain: the chain's
// head is cleared for the one call (no hsDelSym, so nothing is told), and
// only the index can still find the entry.
bool answered_by_index(const char *key)
{
    SymLink **head = &gbZOLocale.table->bucket[hash_pjw(key) % 211u];
    SymLink *was = *head;
    *head = nullptr;
    bool found = zo_getsymbol(key) != key;
    *head = was;
    return found;
}

} // namespace

#endif
