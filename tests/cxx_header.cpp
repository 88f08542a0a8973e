// SPDX-License-Identifier: MIT
// The public headers compile as C++ too, with the same names unmangled.
#include <zolocale.h>

#include <cstdio>

int main()
{
    HeBlock *arena = nullptr;
    void *p = nullptr;
    if (he_alloc(&arena, &p, 8, 1) != 0)
        return 1;
    he_free(arena);
    std::printf("%u %s\n", static_cast<unsigned>(hash_add("abc")), zo_getsymbol("key"));
    return 0;
}
