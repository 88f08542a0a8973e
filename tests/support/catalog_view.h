/* SPDX-License-Identifier: MIT */
// What the loaded catalogue holds, read through the library's own calls:
// its entries in table order and the translations lookups give.
#ifndef ZOLOCALE_TESTS_CATALOG_VIEW_H
#define ZOLOCALE_TESTS_CATALOG_VIEW_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "zolocale.h"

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

// The visible translations of the loaded catalogue: each key with the value
// a lookup gives, hidden entries left out.
inline std::map<std::string, std::string> visible_translations()
{
    std::map<std::string, std::string> m;
    for (const MsgEntry *e : catalogue_entries())
        if (zo_getsymbol(e->key) == e->value)
            m[e->key] = e->value;
    return m;
}

#endif
