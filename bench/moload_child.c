/* SPDX-License-Identifier: MIT */
/*
** The fresh process of bench_moload: load one catalogue and look one key
** up, as a program's start-up does, then print the nanoseconds from the
** start of main to the first translation.
**
**   moload_child_zo    ROOT DOMAIN LOCALE KEY   zo_setlocale_env, zo_setlocale, zo_getsymbol
**   moload_child_glibc ROOT DOMAIN LOCALE KEY   setlocale (C.UTF-8), bindtextdomain, dgettext
**                                               (LANGUAGE=LOCALE comes from the parent)
**
** Exit status 0, or 3 when the load fails, 4 when the key is not found.
*/
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <time.h>

#ifdef ZO_CHILD_GLIBC
#include <libintl.h>
#include <locale.h>
#else
#include <zolocale.h>
#endif

int main(int argc, char **argv)
{
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    if (argc != 5)
        return 2;
    const char *key = argv[4], *got;
#ifdef ZO_CHILD_GLIBC
    if (setlocale(LC_ALL, "C.UTF-8") == NULL || bindtextdomain(argv[2], argv[1]) == NULL)
        return 3;
    got = dgettext(argv[2], key);
#else
    if (zo_setlocale_env(argv[1]) != 0 || zo_setlocale(argv[2], argv[3]) != 0)
        return 3;
    got = zo_getsymbol(key);
#endif
    clock_gettime(CLOCK_MONOTONIC, &t1);
    if (got == key)
        return 4;
    printf("%lld\n", (long long)(t1.tv_sec - t0.tv_sec) * 1000000000ll + (t1.tv_nsec - t0.tv_nsec));
    return 0;
}
