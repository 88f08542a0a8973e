/* SPDX-License-Identifier: MIT */
/* The arena in a few lines: carve pieces, mark, roll back, release. */
#include <stdio.h>
#include <string.h>

#include <zolocale.h>

int main(void)
{
    HeBlock *arena = NULL; /* an empty arena */
    char *greeting = NULL;
    if (he_alloc(&arena, (void **)&greeting, 32, 1) != 0)
        return 1;
    strcpy(greeting, "hello from the arena");

    HeMark *mark = NULL;
    if (he_mark(&arena, &mark) != 0)
        return 1;
    void *scratch = NULL;
    for (int i = 0; i < 1000; i++) /* spills into further blocks */
        if (he_alloc(&arena, &scratch, 64, 0) != 0)
            return 1;
    printf("%s: %u bytes in use before the rollback\n", greeting,
           (unsigned)he_total_size(arena));
    he_truncate(&arena, mark);
    printf("%s: %u bytes after it\n", greeting, (unsigned)he_total_size(arena));

    he_free(arena);
    arena = NULL;
    return 0;
}
