/* SPDX-License-Identifier: MIT */
/*
** zolocale message catalogue.
**
** zo_setlocale(catalog, locale) reads the file <dir>/<catalog>.<locale>,
** a text file of key=value lines, into a symbol table in an arena of its
** own; zo_getsymbol(key) then returns the translation, or key itself.
**
** Rules of the unit:
**  1. There is one default catalogue for the process, whose state lives in
**     gbZOLocale, which applications may read but only these calls change;
**     catalogues bound by name (zo_bindcatalog) live beside it.
**  2. A pointer from zo_getsymbol stays valid until the next successful
**     load or the next unload by zo_setlocale, or, when a switch or a
**     binding replaced its catalogue, until zo_collect.  A failed load,
**     switch or binding changes nothing.
**  3. The catalogue directory defaults to "/usr/share/locale/".
**  4. No locks.  Once the record is initialised, the lookups (zo_getsymbol,
**     zo_pgetsymbol, zo_ngetsymbol, zo_npgetsymbol and their zo_d...
**     forms), zo_getlocale and zo_getlocale_id may run in several threads
**     at once (they only read), and so may zo_switchlocale and
**     zo_bindcatalog beside them (below); a load or an unload by
**     zo_setlocale, zo_setlocale_env and changes of the default table run
**     only while no other call of this unit runs.
**  5. A lookup returns a text of a catalogue or one of the pointers it
**     was given, never anything else.
**
** The file format, one line at a time (lines longer than 2046 bytes are
** read in pieces of 2046 bytes, each parsed as a line of its own):
**  - a line whose first byte is '#' is a comment;
**  - leading white space is skipped, and an empty line is ignored;
**  - key: up to the first '=', or, when it starts with a quote (' or "),
**    up to the closing quote, the separator then being the next '=';
**  - value: everything after the '=' up to CR, LF or the end of the line,
**    or, when it starts with a quote, up to the closing quote;
**  - no escapes; lines without a separator, with an empty key or with an
**    unclosed quote are skipped; a later key hides an earlier one.
**
** A file whose first line is "#zolocale escapes" is declared: its lines
** are read whole, keys and values may hold the escapes \n \t \\ \" \xHH
** and \| (the boundary between plural forms), a context is joined to its
** key with the byte 0x04, and a line "#plural nplurals=...; plural=...;"
** gives the plural rule (without one, or when it is malformed: n != 1).
** zolocale_catalog(5) describes both forms.
*/
#ifndef ZOLOCALE_LOCALE_H
#define ZOLOCALE_LOCALE_H

#include <stdint.h>
#include "zolocale/export.h"
#include "zolocale/hash.h"
#include "zolocale/heap.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
** ZO_FORMAT_ARG(n): the function returns a printf format that takes the
** same arguments as its argument n, so that gcc and clang check
** printf(zo_getsymbol("%d files"), n) against the key's directives, and
** -Wformat-security takes a literal key without directives as the literal
** it is.  Empty for other compilers; it changes no symbol and no call.
*/
#if defined(__GNUC__)
#define ZO_FORMAT_ARG(n) __attribute__((format_arg(n)))
#else
#define ZO_FORMAT_ARG(n)
#endif

/* Statuses of zo_setlocale and zo_setlocale_env. */
#define ZO_EARG   (-5400001) /* a required text is null */
#define ZO_EOPEN  (-5400002) /* the catalogue file cannot be opened or read */
#define ZO_ENOMEM (-5400003) /* the table or an entry cannot be allocated */
#define ZO_ECHARSET (-5400004) /* a .mo file's charset cannot be converted to UTF-8 */

#define ZO_LOCALE_MAGIC 0x39584322u

/* The process-wide catalogue state; its layout is part of the interface. */
typedef struct LocaleState {
    uint32_t magic;  /* ZO_LOCALE_MAGIC once initialised */
    char name[6];    /* locale of the last load: 5 bytes at most, NUL-padded */
    int32_t id;      /* locale number of the last load; 0 when none */
    char dir[128];   /* catalogue directory, NUL-terminated */
    SymTab *table;   /* the current catalogue, or NULL */
    HeBlock *arena;  /* arena holding the table and its entries, or NULL */
} LocaleState;

/* One catalogue entry: the two pointers, then both texts in the same piece. */
typedef struct MsgEntry {
    const char *key;   /* the key text, stored right after this record */
    const char *value; /* the value text, right after the key's NUL */
} MsgEntry;

ZO_API extern LocaleState gbZOLocale;

/*
** Load and install the catalogue of `catalog` for `locale`: 0 on success,
** ZO_EOPEN when the file cannot be opened or read (or locale holds a '/'),
** ZO_ENOMEM when memory runs out, ZO_EARG when catalog is NULL.  The
** previous catalogue is released only once the new one is complete.
** With a NULL locale, unload the current catalogue and return 0.
*/
ZO_API int32_t zo_setlocale(const char *catalog, const char *locale);

/* Set the catalogue directory (at most 127 bytes); ZO_EARG for NULL. */
ZO_API int32_t zo_setlocale_env(const char *dir);

/* The current locale name ("" when none); the pointer never changes. */
ZO_API const char *zo_getlocale(void);

/* The current locale number, or 0. */
ZO_API int32_t zo_getlocale_id(void);

/*
** The translation of key, or key itself when there is none.  For a printf
** format the compiler checks the arguments against key (ZO_FORMAT_ARG), so
** a translation must take the same ones.
*/
ZO_API const char *zo_getsymbol(const char *key) ZO_FORMAT_ARG(1);

/*
** The translation of key in context (the entry "context\x04key"), or key
** itself when there is none.  A null context is no context: the result of
** zo_getsymbol(key).  A null key is returned as it is.
*/
ZO_API const char *zo_pgetsymbol(const char *context, const char *key) ZO_FORMAT_ARG(2);

/*
** The plural form of key's entry for the count n: the form that the
** catalogue's plural rule picks for n, form 0 when the entry holds fewer
** forms, the value itself for every n when the entry is not a plural one.
** Without an entry (or without a catalogue, or with a null key): key when
** n is 1, key_plural otherwise.  A null key_plural stands for key.
*/
ZO_API const char *zo_ngetsymbol(const char *key, const char *key_plural, unsigned long n)
    ZO_FORMAT_ARG(1) ZO_FORMAT_ARG(2);

/*
** zo_ngetsymbol of key in context: the entry "context\x04key", with
** zo_pgetsymbol's rule for a null context and zo_ngetsymbol's fallback.
*/
ZO_API const char *zo_npgetsymbol(const char *context, const char *key, const char *key_plural,
                                  unsigned long n) ZO_FORMAT_ARG(2) ZO_FORMAT_ARG(3);

/*
** Catalogues by name, locale lists and switches.
**
** Besides the default catalogue of zo_setlocale, a program may bind
** catalogues by name, one for each library that ships its own texts, and
** look keys up in them with the zo_d... calls.  Every catalogue is loaded
** along the current locale list: for each name of the list, expanded as a
** locale name (de_AT.UTF-8@euro, de_AT.utf8@euro, de_AT@euro, de.UTF-8@euro,
** de.utf8@euro, de@euro, de_AT.UTF-8, de_AT.utf8, de_AT, de.UTF-8, de.utf8,
** de: the modifier kept longest), every file <dir>/<name>.<locale> that
** exists joins the catalogue's chain, each once; a lookup takes the entry of
** the first file in the chain that has the key, and a plural entry's form is
** chosen by the rule of the file it came from.
**
** Threads: while zo_switchlocale or zo_bindcatalog runs in one thread, the
** lookups may run in any other thread; each returns a text of the
** catalogues before the call or of those after it, never of a mix, and
** takes no lock.  The texts of the catalogues a call replaced stay valid
** until zo_collect, which the program calls when no thread still uses a
** text obtained before the last switch.  zo_bindcatalog, zo_switchlocale,
** zo_collect, zo_setlocale and zo_setlocale_env run one at a time, and
** zo_setlocale, zo_setlocale_env and changes of a catalogue table only
** while no lookup runs.
*/

/*
** A failed zo_switchlocale or zo_bindcatalog names the catalogue and the
** file that failed in its status: ZO_STATUS_KIND gives ZO_EOPEN or
** ZO_ENOMEM, ZO_STATUS_CATALOG the catalogue (0: the default one; k: the
** k-th catalogue bound, in the order of their first binding), and
** ZO_STATUS_FILE the position of the file's locale in the expanded list
** (0 for the first, at most 998; -1 when no file is concerned).  Every
** other status is its own kind, with catalogue and file -1.  Catalogues
** after the 2000th are reported as the 2000th.
*/
#define ZO_STATUS_IS_NAMED_(s) ((s) <= -5400010 && (s) >= -25409999)
#define ZO_STATUS_REST_(s) (-((s) + 5400000))
#define ZO_STATUS_KIND(s) \
    (ZO_STATUS_IS_NAMED_(s) ? -5400000 - ZO_STATUS_REST_(s) % 10 : (s))
#define ZO_STATUS_FILE(s) \
    (ZO_STATUS_IS_NAMED_(s) ? ZO_STATUS_REST_(s) / 10 % 1000 - 1 : -1)
#define ZO_STATUS_CATALOG(s) \
    (ZO_STATUS_IS_NAMED_(s) ? ZO_STATUS_REST_(s) / 10000 : -1)

/*
** Bind the catalogue `name` to the directory `dir` (NULL: the catalogue
** directory of zo_setlocale_env at each load, the default until it is
** set), and load it along the current locale list when one is set: 0, or
** ZO_EARG (a NULL name, an empty one or one holding '/', a directory of
** 4096 bytes or more), ZO_EOPEN, ZO_ENOMEM as the status of a switch.  A
** name bound again takes the new directory and is loaded again.  On
** failure nothing changes.
*/
ZO_API int32_t zo_bindcatalog(const char *name, const char *dir);

/*
** The lookups of the catalogue `name`: zo_getsymbol, zo_pgetsymbol,
** zo_ngetsymbol and zo_npgetsymbol of that catalogue, with their results
** and fallbacks.  A NULL name is the default catalogue; a name never bound
** gives the fallback.
*/
ZO_API const char *zo_dgetsymbol(const char *name, const char *key) ZO_FORMAT_ARG(2);
ZO_API const char *zo_dpgetsymbol(const char *name, const char *context, const char *key)
    ZO_FORMAT_ARG(3);
ZO_API const char *zo_dngetsymbol(const char *name, const char *key, const char *key_plural,
                                  unsigned long n) ZO_FORMAT_ARG(2) ZO_FORMAT_ARG(3);
ZO_API const char *zo_dnpgetsymbol(const char *name, const char *context, const char *key,
                                   const char *key_plural, unsigned long n)
    ZO_FORMAT_ARG(3) ZO_FORMAT_ARG(4);

/*
** Make `locales`, a list in the syntax of LANGUAGE ("pt_BR:pt:de"), the
** current locale list, and load every bound catalogue along it, and the
** default catalogue too when zo_setlocale has loaded one (the same
** catalogue name).  Empty elements and elements holding '/' are skipped; an
** element "C" or "POSIX" ends the list.  All or nothing: 0, or the status
** of the first file that failed (ZO_STATUS_KIND and the others above), and
** then nothing has changed.  A catalogue without any file of the list
** gives every key's fallback.  ZO_EARG for NULL; zolocale/env.h chooses a
** list from the environment.  The default catalogue's first file becomes
** gbZOLocale's table, its locale gbZOLocale's name and number.
*/
ZO_API int32_t zo_switchlocale(const char *locales);

/*
** Release every catalogue that a switch or a binding has replaced since
** the last call, and the texts in them.  Call it when no
** thread still uses a text obtained before the last switch.
*/
ZO_API void zo_collect(void);

/* The catalogue table's functions: hash_pjw and strcmp of the keys. */
ZO_API uint32_t keyhash(const void *entry);
ZO_API int keycmp(const void *a, const void *b);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_LOCALE_H */
