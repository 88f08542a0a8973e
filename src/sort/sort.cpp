// SPDX-License-Identifier: MIT
/*
** Shell sorts with the gaps 1, 4, 13, 40, ... (h = 3h + 1).
**
** Both sorts share one algorithm; they differ in what an element is and
** how two are exchanged.  Gaps and indices are computed in 64 bits, so
** counts up to INT32_MAX still run the whole sequence down to gap 1.
*/
#include "zolocale/sort.h"

#include <stddef.h>

/*
** One Shell sort over count elements: gt(j, k) compares elements j < k and
** is > 0 when they are out of order; swap(j, k) exchanges them.
*/
template <class Gt, class Swap>
static inline void shell_sort(int64_t count, Gt gt, Swap swap)
{
    int64_t h = 1;
    while (h <= count)
        h = 3 * h + 1;
    for (h /= 3; h > 0; h /= 3)
        for (int64_t i = h; i < count; i++)
            for (int64_t j = i - h; j >= 0 && gt(j, j + h) > 0; j -= h)
                swap(j, j + h);
}

extern "C" void ssort(void *base, int32_t count, int32_t size, SsortCmp cmp)
{
    char *a = static_cast<char *>(base);
    auto at = [a, size](int64_t k) { return a + static_cast<ptrdiff_t>(k * size); };
    shell_sort(
        count, [&](int64_t j, int64_t k) { return cmp(at(j), at(k)); },
        [&](int64_t j, int64_t k) {
            /* byte by byte: no buffer, any element size */
            char *p = at(j), *q = at(k);
            for (int32_t n = 0; n < size; n++) {
                char t = p[n];
                p[n] = q[n];
                q[n] = t;
            }
        });
}

extern "C" void assort(void *base, int32_t count, int32_t size, AssortCmp slotcmp,
                       void *ctx)
{
    (void)size; /* an element is always one pointer-sized slot */
    void **slot = static_cast<void **>(base);
    shell_sort(
        count, [&](int64_t j, int64_t k) { return slotcmp(slot + j, slot + k, ctx); },
        [&](int64_t j, int64_t k) {
            void *t = slot[j];
            slot[j] = slot[k];
            slot[k] = t;
        });
}
