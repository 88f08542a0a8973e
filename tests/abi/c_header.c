/* SPDX-License-Identifier: MIT */
/* The public headers compile as strict C; this program calls a little of each. */
#include <stdio.h>
#include <zolocale.h>
#include <zolocale/env.h>

static int by_int(const void *a, const void *b)
{
    return *(const int *)a - *(const int *)b;
}

int main(void)
{
    int v[3] = {3, 1, 2};
    HeBlock *arena = NULL;
    void *p = NULL;
    ssort(v, 3, (int32_t)sizeof v[0], by_int);
    if (he_alloc(&arena, &p, 8, 1) != 0)
        return 1;
    he_free(arena);
    if (zo_setlocale_from_environment(NULL) != ZO_EARG)
        return 1;
    printf("%d%d%d %u %s\n", v[0], v[1], v[2], (unsigned)hash_pjw("abc"), zo_getsymbol("key"));
    return v[0] == 1 && v[2] == 3 ? 0 : 1;
}
