/* SPDX-License-Identifier: MIT */
/*
** Compiled, never run, by format_arg_check.cmake, as C and as C++: printf
** calls with a translated format, one case a build.
**   ZO_CASE_WRONG_ARGS  the key's %d with a char * argument: must warn
**   ZO_CASE_NO_ARGS     a key without directives and no arguments: quiet
** With ZO_UNCHECKED the lookup is a function the compiler knows nothing
** about, which shows what the attribute changes: the wrong argument goes
** unseen, and -Wformat-security warns about the format that is not a
** literal.
*/
#include <stdio.h>
#include <zolocale/locale.h>

#ifdef ZO_UNCHECKED
const char *lookup(const char *key);
#define LOOKUP(key) lookup(key)
#else
#define LOOKUP(key) zo_getsymbol(key)
#endif

void show(void);
void show(void)
{
#if defined(ZO_CASE_WRONG_ARGS)
    printf(LOOKUP("%d files"), "eight");
#elif defined(ZO_CASE_NO_ARGS)
    printf(LOOKUP("Thermostat"));
#else
#error "define ZO_CASE_WRONG_ARGS or ZO_CASE_NO_ARGS"
#endif
}
