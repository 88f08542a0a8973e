/* SPDX-License-Identifier: MIT */
/* A C program against the installed library: load a catalogue, translate. */
#include <stdio.h>
#include <zolocale.h>

int main(int argc, char **argv)
{
    if (argc != 2 || zo_setlocale_env(argv[1]) != 0)
        return 2;
    int32_t status = zo_setlocale("app", "de_DE");
    if (status != 0) {
        fprintf(stderr, "zo_setlocale: %d\n", (int)status);
        return 1;
    }
    printf("%s %d %s %s\n", zo_getlocale(), (int)zo_getlocale_id(),
           zo_getsymbol("Cancel"), zo_getsymbol("Missing"));
    zo_setlocale(NULL, NULL);
    return 0;
}
