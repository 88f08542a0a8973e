// SPDX-License-Identifier: MIT
// The public headers compile as C++ too, with the same names unmangled;
// the C++ header with them.
#include <zolocale.h>
#include <zolocale/env.h>
#include <zolocale/format.hpp>

#include <cstdio>

int main()
{
    HeBlock *arena = nullptr;
    void *p = nullptr;
    if (he_alloc(&arena, &p, 8, 1) != 0)
        return 1;
    he_free(arena);
    if (zo_setlocale_from_environment(nullptr) != ZO_EARG)
        return 1;
    if (!zo::format::compatible("%s: %d", "%2$d: %1$s"))
        return 1;
    std::printf("%u %s\n", static_cast<unsigned>(hash_add("abc")), zo_getsymbol("key"));
    return 0;
}
