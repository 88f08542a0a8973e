/* SPDX-License-Identifier: MIT */
/*
** The catalogue value (catalog.cpp): one loaded catalogue file, with
** everything a lookup in it needs, and the chains of files that a
** catalogue looks keys up in.
**
** Rules of the unit:
**  1. A ZoCat is one file: its arena, its table, its lookup index, its
**     plural rule with the rule's forms of the small counts, its locale.
**     zo_cat_load makes one, zo_cat_release gives all of it back.
**  2. Once loaded a ZoCat is only read: lookups in several threads at once
**     read it, and nothing on their path writes anything.
**  3. Of all the tables only the default catalogue's first one is seen by
**     the application (gbZOLocale.table), which may change it: its index
**     answers only while the symbol table still watches it (hs_watching),
**     and its chains are searched as any table's.  Every other table is
**     the library's alone: its index always answers, and its chains are
**     searched with the key lengths of the loader's entries.
**  4. A ZoChain is the files of one catalogue in the order of the locale
**     list; a lookup takes the first file that has the key.
*/
#ifndef ZOLOCALE_CATALOG_H
#define ZOLOCALE_CATALOG_H

#include <stdint.h>
#include <string.h>

#include "catalog/catindex.h"
#include "catalog/catload.h"
#include "hash/hash_internal.h"
#include "plural/plural.h"
#include "private.h"
#include "zolocale/hash.h"
#include "zolocale/heap.h"
#include "zolocale/locale.h"

/*
** A rule's form for each count below ZO_FORM_TABLE, filled when the file is
** loaded (only for a rule with code: the n != 1 rule needs none), so that
** the usual small counts cost one read, not an evaluation.
*/
#define ZO_FORM_TABLE 256u

struct ZoCat {
    HeBlock *arena;              /* holds table and entries; null while
                                    gbZOLocale.arena holds it instead */
    SymTab *table;
    ZoIndex index;               /* all zero: none, the chains answer */
    ZoPlural rule;               /* length 0: n != 1 */
    uint8_t forms[ZO_FORM_TABLE];
    char locale[6];              /* the locale's first 5 bytes, NUL-padded */
    bool hashed;                 /* from zo_cat_load to zo_cat_ready: the
                                    open chains' words are index hashes */
};

struct ZoChain {
    HeBlock *own;                /* the arena of this record and of cats;
                                    null for a chain in static storage */
    const SymTab *first;         /* cats[0].table, or null without files */
    const SymTab *only;          /* the same for a chain of one file, else
                                    null: a lookup's first comparison */
    uint32_t n;                  /* files, at most one a locale of the list */
    ZoCat *cats;
    /*
    ** The default catalogue's chain that this one replaced, until
    ** zo_collect: a lookup that read gbZOLocale.table just before a switch
    ** finds that table here (read and written atomically).
    */
    ZoChain *replaced;
    ZoChain *retired_next;       /* the writers' list of replaced chains */
};

/*
** Open the catalogue file at path for reading: 0 with *fd and its *size,
** or ZO_EOPEN when
** it cannot be opened or is not a regular file (a FIFO or a device is
** refused without blocking in open and without reading it; errno is then
** EISDIR for a directory, EINVAL for anything else).
*/
ZO_PRIVATE int32_t zo_cat_open(const char *path, int *fd, uint64_t *size);

/*
** Open the file of catalogue name for locale in dir: zolocale's own
** dir/name.locale, or, only when that does not exist, gettext's
** dir/locale/LC_MESSAGES/name.mo.  own is the own file's path as the
** caller built it (zo_setlocale cuts it at 255 bytes).  0 with *fd and
** the file's *size, or ZO_EOPEN with errno that of the own file.
*/
ZO_PRIVATE int32_t zo_cat_open_in(const char *own, const char *dir, const char *name,
                                  const char *locale, int *fd, uint64_t *size);

/*
** Load the file open on fd, of size bytes, into *cat, its table in a new
** arena under the handle *hp (null until then; the table's hp is hp): 0,
** with everything of rule 1 but the index, which zo_cat_ready builds; or
** the loader's status, and then *hp is null and nothing is left.  locale
** names the file's locale.
*/
ZO_PRIVATE int32_t zo_cat_load(ZoCat *cat, int fd, uint64_t size, HeBlock **hp,
                               const char *locale);

/*
** Build the index of a loaded *cat, reusing the memory of the index it
** holds (all zero: none) where that fits, and close its table's chains:
** called once for every file loaded, before its table is used.
*/
ZO_PRIVATE void zo_cat_ready(ZoCat *cat);

/* Give back the arena (when cat holds it) and the index of *cat. */
ZO_PRIVATE void zo_cat_release(ZoCat *cat);

/*
** The entry of key (not null) along the chains of tabp, a catalogue table:
** the lookup hsFindSym makes, with its two functions written in for speed
** (every catalogue table uses keyhash and keycmp): the same chain, the
** same walk, the same entry found.  A first byte that differs needs no
** strcmp.  The catalogue tests compare its answers with hsFindSym's.
*/
static inline const MsgEntry *zo_table_find(const SymTab *tabp, const char *key)
{
    uint32_t chain = hash_pjw(key) % static_cast<uint32_t>(tabp->nBuckets);
    SymLink *lp = hs_walk(tabp->bucket[chain], [=](const void *payload) {
        const char *k = static_cast<const MsgEntry *>(payload)->key;
        return k[0] == key[0] && strcmp(key, k) == 0;
    });
    return lp != nullptr ? static_cast<const MsgEntry *>(hs_payload_of(lp)) : nullptr;
}

/*
** The entry of "context\x04key" (neither null) along the chains of tabp,
** found without joining the texts: hashed and compared in pieces.
*/
ZO_PRIVATE const MsgEntry *zo_table_find_ctx(const SymTab *tabp, const char *context,
                                             const char *key);

/*
** zo_table_find_ctx for a table whose every entry the loader carved (its
** value right behind its key's NUL, so the two pointers give the key's
** length): a table of a ZoCat that the application cannot change (rule
** 3).  A candidate of another length is passed over without reading its
** key.
*/
ZO_PRIVATE const MsgEntry *zo_table_find_ctx_carved(const SymTab *tabp, const char *context,
                                                    const char *key);

/*
** The entry of key (not null) in *cat, or null: through the index when it
** answers (rule 3: exposed says the table is the application's to change),
** else along the table's chains.
*/
static inline const MsgEntry *zo_cat_find(const ZoCat *cat, const char *key, bool exposed)
{
    if (cat->index.table != nullptr && (!exposed || hs_watching(cat->table)))
        return zo_index_find(&cat->index, key);
    return zo_table_find(cat->table, key);
}

/* The entry of "context\x04key" (neither null) in *cat, or null; as zo_cat_find. */
static inline const MsgEntry *zo_cat_find_ctx(const ZoCat *cat, const char *context,
                                              const char *key, bool exposed)
{
    if (cat->index.table != nullptr && (!exposed || hs_watching(cat->table)))
        return zo_index_find_ctx(&cat->index, context, key);
    if (!exposed)
        return zo_table_find_ctx_carved(cat->table, context, key);
    return zo_table_find_ctx(cat->table, context, key);
}

/* The form index that the rule of *cat picks for the count n. */
static inline unsigned long zo_cat_form_index(const ZoCat *cat, unsigned long n)
{
    if (cat->rule.length == 0)
        return n != 1;
    return n < ZO_FORM_TABLE ? cat->forms[n] : zo_plural_eval(&cat->rule, n);
}

/*
** The form of entry e of *cat for the count n: the rule's pick among a
** plural entry's forms, form 0 when the entry has fewer; a plain entry's
** value.
*/
static inline const char *zo_cat_form(const ZoCat *cat, const MsgEntry *e, unsigned long n)
{
    if (!zo_entry_is_plural(e))
        return e->value;
    unsigned long k = zo_cat_form_index(cat, n);
    const char *f = e->value, *end = f + zo_entry_forms_size(e);
    for (; k > 0; k--) {
        const char *nul = static_cast<const char *>(memchr(f, '\0', static_cast<size_t>(end - f)));
        if (nul == nullptr)
            return e->value; /* fewer forms than the index */
        f = nul + 1;
    }
    return f;
}

/*
** The first entry that find (a call of a ZoCat and whether it is exposed)
** gives along the chain, and in *from the file it came from; null when no
** file has one.  first_exposed: the chain's first file is the default
** catalogue's, which the application sees (rule 3).
*/
template <class Find>
static inline const MsgEntry *zo_chain_find(const ZoChain *c, bool first_exposed,
                                            const ZoCat **from, Find find)
{
    for (uint32_t i = 0; i < c->n; i++) {
        const MsgEntry *e = find(&c->cats[i], first_exposed && i == 0);
        if (e != nullptr) {
            *from = &c->cats[i];
            return e;
        }
    }
    return nullptr;
}

#endif /* ZOLOCALE_CATALOG_H */
