// SPDX-License-Identifier: MIT
/*
** Locale catalogue: one current catalogue for the process, kept in the
** exported record gbZOLocale.
**
** A load reads the whole file into a table in a fresh arena of its own and
** only then swaps it in, releasing the previous arena with one he_free, so
** a failed load leaves the previous catalogue, and every pointer into it,
** in force.
*/
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "catalog/catindex.h"
#include "catalog/catload.h"
#include "hash/hash_internal.h"
#include "plural/plural.h"
#include "zolocale/hash.h"
#include "zolocale/heap.h"
#include "zolocale/locale.h"

LocaleState gbZOLocale; /* all zero bytes until the first call needs it */

#define DEFAULT_DIR "/usr/share/locale/"

/* Initialise the record on first use: zero it, set magic and directory. */
static void init_state(void)
{
    if (gbZOLocale.magic == ZO_LOCALE_MAGIC)
        return;
    memset(&gbZOLocale, 0, sizeof gbZOLocale);
    gbZOLocale.magic = ZO_LOCALE_MAGIC;
    strncpy(gbZOLocale.dir, DEFAULT_DIR, sizeof gbZOLocale.dir - 1);
    gbZOLocale.dir[sizeof gbZOLocale.dir - 1] = '\0';
}

/*
** The locale number: bytes 0, 1, 3 and 4 (7 bits each, 0 past the end) as
** ((b0 + b1 * 128 + b3) * 128 + b4) * 128.  b0 and b3 share a weight, so
** different names can share a number; at most 270516096.
*/
static int32_t locale_id(const char *locale)
{
    unsigned b[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5 && locale[i] != '\0'; i++)
        b[i] = static_cast<unsigned char>(locale[i]) & 0x7fu;
    return static_cast<int32_t>((((b[0] + b[1] * 128 + b[3]) * 128) + b[4]) * 128);
}

/* Release the current catalogue; the record is not initialised for it. */
static void unload(void)
{
    if (gbZOLocale.arena != nullptr)
        he_free(gbZOLocale.arena);
    gbZOLocale.id = 0;
    gbZOLocale.arena = nullptr;
    gbZOLocale.table = nullptr;
    zo_index_release(&zo_catindex);
    hs_watch(nullptr);
    zo_rule_reset();
    memset(gbZOLocale.name, 0, sizeof gbZOLocale.name);
}

extern "C" int32_t zo_setlocale(const char *catalog, const char *locale)
{
    if (locale == nullptr) {
        unload();
        return 0;
    }
    if (catalog == nullptr)
        return ZO_EARG;
    /* A locale often comes from outside: never let it leave the directory. */
    if (strchr(locale, '/') != nullptr)
        return ZO_EOPEN;
    init_state();

    char path[256]; /* dir "/" catalog "." locale, cut at 255 bytes */
    snprintf(path, sizeof path, "%s/%s.%s", gbZOLocale.dir, catalog, locale);
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        return ZO_EOPEN;

    HeBlock *arena = nullptr; /* the new catalogue's own arena */
    SymTab *tabp = hsMakeTab(&arena, ZO_CATALOG_CHAINS, keyhash, keycmp);
    int32_t status = tabp == nullptr ? ZO_ENOMEM : zo_read_catalog(fd, tabp);
    if (status == 0) {
        /* Complete: only now does the previous catalogue go. */
        he_free(gbZOLocale.arena);
        gbZOLocale.arena = arena;
        gbZOLocale.table = tabp;
        tabp->hp = &gbZOLocale.arena; /* never the address of our local */
        arena = nullptr;
        zo_rule_install();
        zo_index_install(tabp);
        /*
        ** Watched while it has an index: so the watched table is always
        ** the indexed one or none, and one comparison tells a lookup that
        ** the index is there and still valid.
        */
        hs_watch(zo_catindex.table);
        strncpy(gbZOLocale.name, locale, sizeof gbZOLocale.name - 1);
        gbZOLocale.name[sizeof gbZOLocale.name - 1] = '\0';
        gbZOLocale.id = locale_id(locale);
    }
    close(fd);
    he_free(arena); /* a failed load's arena; null after success */
    return status;
}

extern "C" int32_t zo_setlocale_env(const char *dir)
{
    if (dir == nullptr)
        return ZO_EARG;
    init_state();
    strncpy(gbZOLocale.dir, dir, sizeof gbZOLocale.dir - 1);
    gbZOLocale.dir[sizeof gbZOLocale.dir - 1] = '\0';
    return 0;
}

extern "C" const char *zo_getlocale(void)
{
    init_state();
    return gbZOLocale.name;
}

extern "C" int32_t zo_getlocale_id(void)
{
    init_state();
    return gbZOLocale.id;
}

/*
** The current catalogue's entry of key (not null), or null: through the
** index when the table has one, else along its chain.
*/
static const MsgEntry *find_entry(const SymTab *tabp, const char *key)
{
    if (hs_watching(tabp)) /* an index, still valid, for this table */
        return zo_index_find(&zo_catindex, key);
    /*
    ** The lookup hsFindSym makes in the catalogue's table, with its two
    ** functions written in for speed (the loader makes every catalogue
    ** table with keyhash and keycmp, and calls through them cost a lookup
    ** dearly): the same chain, the same walk, the same entry found.  A
    ** first byte that differs needs no strcmp.  The catalogue tests compare
    ** its answers with hsFindSym's, with and without the index.
    */
    uint32_t chain = hash_pjw(key) % static_cast<uint32_t>(tabp->nBuckets);
    SymLink *lp = hs_walk(tabp->bucket[chain], [=](const void *payload) {
        const char *k = static_cast<const MsgEntry *>(payload)->key;
        return k[0] == key[0] && strcmp(key, k) == 0;
    });
    return lp != nullptr ? static_cast<const MsgEntry *>(hs_payload_of(lp)) : nullptr;
}

/*
** The entry of "context\x04key" (neither null), or null, found without
** joining the texts: hashed and compared in pieces.
*/
static const MsgEntry *find_ctx_entry(const SymTab *tabp, const char *context, const char *key)
{
    if (hs_watching(tabp))
        return zo_index_find_ctx(&zo_catindex, context, key);
    /*
    ** hash_pjw of the joined text: each byte shifts the earlier ones 4 bits
    ** up, so the hash goes on from the context's over 0x04 and the key, and
    ** only the last 8 bytes count.
    */
    size_t clen = strlen(context), klen = strlen(key);
    uint32_t h;
    if (klen >= 8) {
        h = hash_pjw_n(key, klen);
    } else {
        h = (hash_pjw_n(context, clen) << 4) + 0x04u;
        for (size_t i = 0; i < klen; i++)
            h = (h << 4) + static_cast<unsigned char>(key[i]);
    }
    uint32_t chain = h % static_cast<uint32_t>(tabp->nBuckets);
    SymLink *lp = hs_walk(tabp->bucket[chain], [=](const void *payload) {
        return zo_key_is_ctx(static_cast<const MsgEntry *>(payload)->key, context, clen, key);
    });
    return lp != nullptr ? static_cast<const MsgEntry *>(hs_payload_of(lp)) : nullptr;
}

/*
** The form of entry e for the count n: the rule's pick among a plural
** entry's forms, form 0 when the entry has fewer; a plain entry's value.
** Reads only the entry and the installed rule.
*/
static const char *form_for(const MsgEntry *e, unsigned long n)
{
    if (!zo_entry_is_plural(e))
        return e->value;
    unsigned long k = zo_rule_form(n);
    const char *f = e->value, *end = f + zo_entry_forms_size(e);
    for (; k > 0; k--) {
        const char *nul = static_cast<const char *>(memchr(f, '\0', static_cast<size_t>(end - f)));
        if (nul == nullptr)
            return e->value; /* fewer forms than the index */
        f = nul + 1;
    }
    return f;
}

/* The fallback of the plural lookups: key for one, key_plural (or key) else. */
static inline const char *plural_fallback(const char *key, const char *key_plural,
                                          unsigned long n)
{
    return n == 1 || key_plural == nullptr ? key : key_plural;
}

extern "C" const char *zo_getsymbol(const char *key)
{
    init_state();
    if (gbZOLocale.table == nullptr || key == nullptr)
        return key;
    const MsgEntry *e = find_entry(gbZOLocale.table, key);
    return e != nullptr ? e->value : key;
}

extern "C" const char *zo_pgetsymbol(const char *context, const char *key)
{
    if (context == nullptr)
        return zo_getsymbol(key);
    init_state();
    if (gbZOLocale.table == nullptr || key == nullptr)
        return key;
    const MsgEntry *e = find_ctx_entry(gbZOLocale.table, context, key);
    return e != nullptr ? e->value : key;
}

extern "C" const char *zo_ngetsymbol(const char *key, const char *key_plural, unsigned long n)
{
    init_state();
    if (gbZOLocale.table == nullptr || key == nullptr)
        return plural_fallback(key, key_plural, n);
    const MsgEntry *e = find_entry(gbZOLocale.table, key);
    return e != nullptr ? form_for(e, n) : plural_fallback(key, key_plural, n);
}

extern "C" const char *zo_npgetsymbol(const char *context, const char *key,
                                      const char *key_plural, unsigned long n)
{
    if (context == nullptr)
        return zo_ngetsymbol(key, key_plural, n);
    init_state();
    if (gbZOLocale.table == nullptr || key == nullptr)
        return plural_fallback(key, key_plural, n);
    const MsgEntry *e = find_ctx_entry(gbZOLocale.table, context, key);
    return e != nullptr ? form_for(e, n) : plural_fallback(key, key_plural, n);
}

extern "C" uint32_t keyhash(const void *entry)
{
    return hash_pjw(static_cast<const MsgEntry *>(entry)->key);
}

extern "C" int keycmp(const void *a, const void *b)
{
    return strcmp(static_cast<const MsgEntry *>(a)->key, static_cast<const MsgEntry *>(b)->key);
}
