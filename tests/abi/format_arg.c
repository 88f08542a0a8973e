/* SPDX-License-Identifier: MIT */
/*
** Compiled, never run, by format_arg_check.cmake, as C and as C++: printf
** calls with a translated format from each of the four lookups (a
** context's directives are never checked: it is no format), one case a
** build.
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
const char *plookup(const char *context, const char *key);
const char *nlookup(const char *key, const char *key_plural, unsigned long n);
const char *nplookup(const char *context, const char *key, const char *key_plural,
                     unsigned long n);
#define LOOKUP(key) lookup(key)
#define PLOOKUP(c, key) plookup(c, key)
#define NLOOKUP(key, plural, n) nlookup(key, plural, n)
#define NPLOOKUP(c, key, plural, n) nplookup(c, key, plural, n)
#else
#define LOOKUP(key) zo_getsymbol(key)
#define PLOOKUP(c, key) zo_pgetsymbol(c, key)
#define NLOOKUP(key, plural, n) zo_ngetsymbol(key, plural, n)
#define NPLOOKUP(c, key, plural, n) zo_npgetsymbol(c, key, plural, n)
#endif

void show(void);
void show(void)
{
#if defined(ZO_CASE_WRONG_ARGS)
    printf(LOOKUP("%d files"), "eight");
    printf(PLOOKUP("Menu %s", "%d files"), "eight");
    printf(NLOOKUP("%d file", "%d files", 8), "eight");
    printf(NPLOOKUP("Menu", "%d file", "%d files", 8), "eight");
#elif defined(ZO_CASE_NO_ARGS)
    printf(LOOKUP("Thermostat"));
    printf(PLOOKUP("Menu %d", "Thermostat"));
    printf(NLOOKUP("Thermostat", "Thermostats", 2));
    printf(NPLOOKUP("Menu", "Thermostat", "Thermostats", 2));
#else
#error "define ZO_CASE_WRONG_ARGS or ZO_CASE_NO_ARGS"
#endif
}
