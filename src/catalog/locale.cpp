// SPDX-License-Identifier: MIT
/*
** Locale catalogues: the default catalogue, kept in the exported record
** gbZOLocale, the catalogues bound by name, the locale list they are
** loaded along, and the lookups.
**
** A load reads the whole file into a table in a fresh arena of its own and
** only then installs it, so a failed load leaves the previous catalogue,
** and every pointer into it, in force.  zo_setlocale releases the previous
** catalogue at once (no lookup runs meanwhile); a switch or a binding
** publishes the new catalogues with one atomic store each while lookups
** go on in other threads, and keeps the replaced ones until zo_collect.
**
** What lookups read is published by release stores and read by acquire
** loads: the default catalogue's chain (zo_default, with the table of its
** first file in gbZOLocale.table) and the bound catalogues (zo_bound).
** Nothing a lookup reads is changed or freed while it can still be read:
** the writing calls run one at a time, build new records beside the old,
** and free the old ones only in zo_setlocale (no lookups then) and in
** zo_collect (none from before the switch then).
*/
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "catalog/catalog.h"
#include "catalog/loclist.h"
#include "zolocale/hash.h"
#include "zolocale/heap.h"
#include "zolocale/locale.h"

LocaleState gbZOLocale; /* all zero bytes until the first call needs it */

#define DEFAULT_DIR "/usr/share/locale/"

/* A catalogue bound by name, and the set of them that lookups read. */
struct ZoBound {
    const char *name;
    const char *dir;     /* null: the record's directory at each load */
    ZoChain *chain;      /* its files along the locale list */
    uint32_t next;       /* the next item of its bucket, + 1; 0: none */
};

/*
** The buckets of the names: a name's first two bytes pick one, so that a
** lookup compares its name with those of its bucket alone, however many
** catalogues are bound.
*/
#define NAME_BUCKETS 64u

static inline uint32_t name_bucket(const char *name)
{
    unsigned b0 = static_cast<unsigned char>(name[0]);
    unsigned b1 = b0 != 0 ? static_cast<unsigned char>(name[1]) : 0;
    return (b0 * 31u + b1) % NAME_BUCKETS;
}

struct ZoBoundSet {
    HeBlock *own;        /* the arena of this record, items and texts */
    uint32_t n;
    ZoBound *items;      /* in the order of their first binding */
    uint32_t head[NAME_BUCKETS]; /* each bucket's first item, + 1; 0: none */
    ZoBoundSet *retired_next;
};

/* --- what lookups read ------------------------------------------------ */

/* The default catalogue's chain; null while none is loaded. */
static ZoChain *zo_default;
/* The catalogues bound by name; null while none is. */
static ZoBoundSet *zo_bound;

/* --- what only the writing calls touch -------------------------------- */

/*
** The file of zo_setlocale, a chain of one file in static storage, so that
** a load asks malloc for nothing but its arena's blocks.  set_owned: the
** index in set_cat belongs to set_cat (a switch that replaced this chain
** hands it to a copy kept until zo_collect).
*/
static ZoCat set_cat;
static ZoChain set_chain = {nullptr, nullptr, nullptr, 1, &set_cat, nullptr, nullptr};
static bool set_owned;

/* The catalogue name of zo_setlocale's last load, which switches reload. */
static char def_name[256];
static bool def_named;

/* The locale list: that of the last switch, or the locale of zo_setlocale. */
static ZoLocList list;
static char set_locale[256];
static const char *set_names[1] = {set_locale};
static bool list_from_set; /* the list is set_locale alone */
static bool list_set;

/* Replaced chains and sets, released by zo_collect. */
static ZoChain *retired_chains;
static ZoBoundSet *retired_sets;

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

/* The record's name and number for a locale (null: none). */
static void set_name(const char *locale)
{
    memset(gbZOLocale.name, 0, sizeof gbZOLocale.name);
    if (locale == nullptr) {
        gbZOLocale.id = 0;
        return;
    }
    strncpy(gbZOLocale.name, locale, sizeof gbZOLocale.name - 1);
    gbZOLocale.id = locale_id(locale);
}

/*
** Release a chain that no lookup can reach any more: every file, and the
** record itself unless it is static.  The default catalogue's first file
** may have its arena in the record: its_arena says so.
*/
static void release_chain(ZoChain *c, bool its_arena)
{
    for (uint32_t i = 0; i < c->n; i++) {
        if (i == 0 && its_arena)
            c->cats[0].arena = gbZOLocale.arena;
        zo_cat_release(&c->cats[i]);
    }
    if (c->own != nullptr) {
        HeBlock *own = c->own; /* the record lives in it */
        he_free(own);
    }
}

/* --- lookups ---------------------------------------------------------- */

/* A catalogue that has no file: the n != 1 rule, and nothing to find. */
static const ZoCat no_cat = {};

/*
** The default catalogue's chain whose first table is t (gbZOLocale.table,
** read before), or null when t is a table of the application's own.
** Read just before a switch published a new chain, t may be the first
** table of a chain that the new one replaced: found along replaced.
*/
static inline const ZoChain *default_chain(const SymTab *t, const ZoChain *d)
{
    for (const ZoChain *c = d; c != nullptr; c = zo_load_acquire(&c->replaced))
        if (c->first == t)
            return c;
    return nullptr;
}

/* What a lookup found: the entry, and the file whose rule picks its form. */
struct Found {
    const MsgEntry *e;
    const ZoCat *rule;
};

/*
** The default catalogue's entry of find's key along its chain, or in t
** alone when t is a table of the application's own (the plural rule then
** is that of the default catalogue's first file, as it always was).  t,
** gbZOLocale.table as the lookup read it, is not null.
*/
/*
** find_default's other ways, apart so that its usual one stays short: a
** chain of several files, a chain that a switch has just replaced, a table
** of the application's own.
*/
template <class Find>
__attribute__((noinline)) static Found find_default_rest(const SymTab *t, const ZoChain *d,
                                                         Find find)
{
    Found f = {nullptr, &no_cat};
    if (d != nullptr && d->first == t) {
        f.e = zo_chain_find(d, true, &f.rule, find);
        return f;
    }
    const ZoChain *c = default_chain(t, d);
    if (c != nullptr) {
        f.e = zo_chain_find(c, true, &f.rule, find);
    } else {
        f.e = find(t);
        if (d != nullptr && d->n > 0)
            f.rule = &d->cats[0];
    }
    return f;
}

template <class Find>
__attribute__((always_inline)) static inline Found find_default(const SymTab *t, Find find)
{
    const ZoChain *d = zo_load_acquire(&zo_default);
    if (__builtin_expect(d != nullptr && d->only == t, 1)) {
        /*
        ** The usual case, a chain of one file looked up as a single
        ** catalogue always was: the watched table is the indexed one or
        ** none, so one comparison tells that t has an index and that it is
        ** valid.
        */
        return Found{hs_watching(t) ? find(&d->cats[0].index) : find(t), &d->cats[0]};
    }
    return find_default_rest(t, d, find);
}

/* The chain of the catalogue bound as name (not null), or null. */
static inline const ZoChain *bound_chain(const char *name)
{
    const ZoBoundSet *s = zo_load_acquire(&zo_bound);
    if (s == nullptr)
        return nullptr;
    for (uint32_t i = s->head[name_bucket(name)]; i != 0; i = s->items[i - 1].next) {
        const char *b = s->items[i - 1].name;
        if (b[0] == name[0] && strcmp(b, name) == 0)
            return s->items[i - 1].chain;
    }
    return nullptr;
}

/* The bound catalogue's entry as find finds it along its chain. */
template <class Find>
__attribute__((always_inline)) static inline Found find_bound(const char *name, Find find)
{
    Found f = {nullptr, &no_cat};
    const ZoChain *c = bound_chain(name);
    if (c != nullptr)
        f.e = zo_chain_find(c, false, &f.rule, find);
    return f;
}

/* The fallback of the plural lookups: key for one, key_plural (or key) else. */
static inline const char *plural_fallback(const char *key, const char *key_plural,
                                          unsigned long n)
{
    return n == 1 || key_plural == nullptr ? key : key_plural;
}

static inline const char *value_or(const Found &f, const char *key)
{
    return f.e != nullptr ? f.e->value : key;
}

static inline const char *form_or(const Found &f, const char *key, const char *key_plural,
                                  unsigned long n)
{
    return f.e != nullptr ? zo_cat_form(f.rule, f.e, n) : plural_fallback(key, key_plural, n);
}

/*
** The finders of a key and of a key in a context: in a file of a chain,
** in an index, along a table's chains.
*/
struct KeyFind {
    const char *key;
    const MsgEntry *operator()(const ZoCat *cat, bool exposed) const
    {
        return zo_cat_find(cat, key, exposed);
    }
    const MsgEntry *operator()(const ZoIndex *ix) const { return zo_index_find(ix, key); }
    const MsgEntry *operator()(const SymTab *t) const { return zo_table_find(t, key); }
};

struct CtxFind {
    const char *context, *key;
    const MsgEntry *operator()(const ZoCat *cat, bool exposed) const
    {
        return zo_cat_find_ctx(cat, context, key, exposed);
    }
    const MsgEntry *operator()(const ZoIndex *ix) const
    {
        return zo_index_find_ctx(ix, context, key);
    }
    const MsgEntry *operator()(const SymTab *t) const
    {
        return zo_table_find_ctx(t, context, key);
    }
};

/* The default catalogue's table as lookups read it: null while none. */
static inline const SymTab *default_table(void)
{
    init_state();
    return zo_load_acquire(&gbZOLocale.table);
}

extern "C" const char *zo_getsymbol(const char *key)
{
    const SymTab *t = default_table();
    if (t == nullptr || key == nullptr)
        return key;
    KeyFind k = {key};
    return value_or(find_default(t, k), key);
}

extern "C" const char *zo_pgetsymbol(const char *context, const char *key)
{
    if (context == nullptr)
        return zo_getsymbol(key);
    const SymTab *t = default_table();
    if (t == nullptr || key == nullptr)
        return key;
    CtxFind k = {context, key};
    return value_or(find_default(t, k), key);
}

extern "C" const char *zo_ngetsymbol(const char *key, const char *key_plural, unsigned long n)
{
    const SymTab *t = default_table();
    if (t == nullptr || key == nullptr)
        return plural_fallback(key, key_plural, n);
    KeyFind k = {key};
    return form_or(find_default(t, k), key, key_plural, n);
}

extern "C" const char *zo_npgetsymbol(const char *context, const char *key,
                                      const char *key_plural, unsigned long n)
{
    if (context == nullptr)
        return zo_ngetsymbol(key, key_plural, n);
    const SymTab *t = default_table();
    if (t == nullptr || key == nullptr)
        return plural_fallback(key, key_plural, n);
    CtxFind k = {context, key};
    return form_or(find_default(t, k), key, key_plural, n);
}

extern "C" const char *zo_dgetsymbol(const char *name, const char *key)
{
    if (name == nullptr)
        return zo_getsymbol(key);
    if (key == nullptr)
        return key;
    return value_or(find_bound(name, KeyFind{key}), key);
}

extern "C" const char *zo_dpgetsymbol(const char *name, const char *context, const char *key)
{
    if (name == nullptr)
        return zo_pgetsymbol(context, key);
    if (context == nullptr)
        return zo_dgetsymbol(name, key);
    if (key == nullptr)
        return key;
    return value_or(find_bound(name, CtxFind{context, key}), key);
}

extern "C" const char *zo_dngetsymbol(const char *name, const char *key, const char *key_plural,
                                      unsigned long n)
{
    if (name == nullptr)
        return zo_ngetsymbol(key, key_plural, n);
    if (key == nullptr)
        return plural_fallback(key, key_plural, n);
    return form_or(find_bound(name, KeyFind{key}), key, key_plural, n);
}

extern "C" const char *zo_dnpgetsymbol(const char *name, const char *context, const char *key,
                                       const char *key_plural, unsigned long n)
{
    if (name == nullptr)
        return zo_npgetsymbol(context, key, key_plural, n);
    if (context == nullptr)
        return zo_dngetsymbol(name, key, key_plural, n);
    if (key == nullptr)
        return plural_fallback(key, key_plural, n);
    return form_or(find_bound(name, CtxFind{context, key}), key, key_plural, n);
}

/* --- zo_setlocale ----------------------------------------------------- */

/*
** Release the default catalogue at once (zo_setlocale: no lookup runs),
** keeping the index memory of its first file in *spare (all zero: none)
** for the next load to reuse.
*/
static void drop_default(ZoIndex *spare)
{
    ZoChain *d = zo_default;
    memset(spare, 0, sizeof *spare);
    if (d == &set_chain) {
        if (set_owned)
            *spare = set_cat.index;
        he_free(gbZOLocale.arena);
        memset(&set_cat, 0, sizeof set_cat);
        set_chain.first = set_chain.only = nullptr;
    } else if (d != nullptr) {
        if (d->n > 0) {
            *spare = d->cats[0].index;
            memset(&d->cats[0].index, 0, sizeof d->cats[0].index);
        }
        release_chain(d, true);
    }
    set_owned = false;
    zo_default = nullptr;
    gbZOLocale.arena = nullptr;
    gbZOLocale.table = nullptr;
    hs_watch(nullptr);
}

/* Release the current catalogue; the record is not initialised for it. */
static void unload(void)
{
    ZoIndex spare;
    drop_default(&spare);
    zo_index_release(&spare);
    def_named = false;
    set_name(nullptr);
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
    int fd;
    uint64_t size;
    if (zo_cat_open_in(path, gbZOLocale.dir, catalog, locale, &fd, &size) != 0)
        return ZO_EOPEN;
    ZoCat loaded;
    memset(&loaded, 0, sizeof loaded);
    HeBlock *arena = nullptr; /* the new catalogue's own arena */
    int32_t status = zo_cat_load(&loaded, fd, size, &arena, locale);
    if (status == 0) {
        /* Complete: only now does the previous catalogue go. */
        ZoIndex spare;
        drop_default(&spare);
        set_cat = loaded;
        set_cat.index = spare; /* reused by the index build where it fits */
        set_owned = true;
        gbZOLocale.arena = arena;
        set_cat.table->hp = &gbZOLocale.arena; /* never the address of our local */
        zo_cat_ready(&set_cat);
        set_chain.first = set_chain.only = set_cat.table;
        /*
        ** Watched while it has an index: so the watched table is always
        ** the indexed one or none, and one comparison tells a lookup that
        ** the index is there and still valid.
        */
        hs_watch(set_cat.index.table);
        zo_store_release(&zo_default, &set_chain);
        zo_store_release(&gbZOLocale.table, set_cat.table);
        set_name(locale);
        /* The catalogue a switch reloads, and the list a binding loads along. */
        size_t n = strlen(catalog);
        def_named = n < sizeof def_name;
        if (def_named)
            memcpy(def_name, catalog, n + 1);
        size_t m = strlen(locale);
        if (m < sizeof set_locale) {
            memcpy(set_locale, locale, m + 1);
            list_from_set = list_set = true;
        }
    }
    close(fd);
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

/* --- switches and bindings -------------------------------------------- */

/* The locale names of the current list, and how many. */
static const char *const *list_names(uint32_t *n)
{
    if (!list_set) {
        *n = 0;
        return nullptr;
    }
    if (list_from_set) {
        *n = 1;
        return set_names;
    }
    *n = list.n;
    return list.names;
}

/* A failure's status naming the catalogue and the file (zolocale/locale.h). */
static int32_t named_status(int32_t kind, uint32_t catalog, uint32_t file)
{
    if (catalog > 2000)
        catalog = 2000;
    return kind - 10 * int32_t(file + 1) - 10000 * int32_t(catalog);
}

/*
** Load the files of catalogue name from dir along names (count n) into a
** new chain in *out: 0, or the status of the file that failed (for the
** catalogue ordinal), and then nothing is left.  A file that does not
** exist, cannot be opened, or whose path would be too long is no file of
** the chain.
*/
static int32_t load_chain(ZoChain **out, const char *name, const char *dir,
                          const char *const *names, uint32_t n, uint32_t ordinal)
{
    HeBlock *own = nullptr;
    void *mem;
    uint64_t nb = sizeof(ZoChain) + uint64_t(n) * sizeof(ZoCat);
    *out = nullptr;
    if (he_alloc(&own, &mem, static_cast<int32_t>(nb), 1) != 0)
        return named_status(ZO_ENOMEM, ordinal, uint32_t(-1));
    ZoChain *c = static_cast<ZoChain *>(mem);
    c->own = own;
    c->cats = reinterpret_cast<ZoCat *>(c + 1);
    c->n = 0;
    for (uint32_t i = 0; i < n; i++) {
        char path[4096];
        int len = snprintf(path, sizeof path, "%s/%s.%s", dir, name, names[i]);
        int fd;
        uint64_t size;
        if (len < 0 || size_t(len) >= sizeof path ||
            zo_cat_open_in(path, dir, name, names[i], &fd, &size) != 0)
            continue;
        ZoCat *cat = &c->cats[c->n];
        int32_t status = zo_cat_load(cat, fd, size, &cat->arena, names[i]);
        close(fd);
        if (status != 0) {
            release_chain(c, false);
            return named_status(status, ordinal, i);
        }
        cat->table->hp = &cat->arena;
        zo_cat_ready(cat);
        c->n++;
    }
    c->first = c->n > 0 ? c->cats[0].table : nullptr;
    c->only = c->n == 1 ? c->first : nullptr;
    *out = c;
    return 0;
}

/* The directory a bound catalogue loads from. */
static inline const char *dir_of(const ZoBound *b)
{
    return b->dir != nullptr ? b->dir : gbZOLocale.dir;
}

/* No item of the bound set: copy_set changes none. */
#define NO_ITEM UINT32_MAX

/*
** A copy of the bound set s (null: none) in a new arena of its own, each
** item's chain as given by chains (null: as in s), the item at `at` (the
** count of s: a new last one; NO_ITEM: none) named name and bound to dir
** (null: follow the record's), its chain null when new: 0, or ZO_ENOMEM
** with nothing left.
*/
static int32_t copy_set(ZoBoundSet **out, const ZoBoundSet *s, ZoChain *const *chains,
                        uint32_t at, const char *name, const char *dir)
{
    uint32_t n = s != nullptr ? s->n : 0;
    uint32_t m = at == n ? n + 1 : n;
    uint64_t nb = sizeof(ZoBoundSet) + uint64_t(m) * sizeof(ZoBound);
    for (uint32_t i = 0; i < m; i++) {
        const char *nm = i == at ? name : s->items[i].name;
        const char *dr = i == at ? dir : s->items[i].dir;
        nb += strlen(nm) + 1 + (dr != nullptr ? strlen(dr) + 1 : 0);
    }
    HeBlock *own = nullptr;
    void *mem;
    *out = nullptr;
    if (nb > uint64_t(HE_BLOCK_MAX) - 64 || he_alloc(&own, &mem, static_cast<int32_t>(nb), 0) != 0)
        return ZO_ENOMEM;
    ZoBoundSet *set = static_cast<ZoBoundSet *>(mem);
    set->own = own;
    set->n = m;
    set->items = reinterpret_cast<ZoBound *>(set + 1);
    set->retired_next = nullptr;
    memset(set->head, 0, sizeof set->head);
    char *text = reinterpret_cast<char *>(set->items + m);
    auto keep = [&](const char *t) {
        size_t len = strlen(t) + 1;
        memcpy(text, t, len);
        text += len;
        return text - len;
    };
    for (uint32_t i = 0; i < m; i++) {
        const char *nm = i == at ? name : s->items[i].name;
        const char *dr = i == at ? dir : s->items[i].dir;
        set->items[i].name = keep(nm);
        set->items[i].dir = dr != nullptr ? keep(dr) : nullptr;
        set->items[i].chain = chains != nullptr && chains[i] != nullptr ? chains[i]
                              : i < n                                   ? s->items[i].chain
                                                                        : nullptr;
    }
    for (uint32_t i = m; i-- > 0;) { /* each bucket in binding order */
        uint32_t *head = &set->head[name_bucket(set->items[i].name)];
        set->items[i].next = *head;
        *head = i + 1;
    }
    *out = set;
    return 0;
}

/* Put a chain that lookups may still read on the list of zo_collect. */
static void retire_chain(ZoChain *c)
{
    c->retired_next = retired_chains;
    retired_chains = c;
}

/* Put a replaced set (not its chains) on the list of zo_collect. */
static void retire_set(ZoBoundSet *s)
{
    s->retired_next = retired_sets;
    retired_sets = s;
}

/*
** Make nd the default catalogue's chain while lookups may run: its first
** file's arena goes to the record, the old chain (od, or a copy of the
** static one in odcopy) is kept until zo_collect and found through
** nd->replaced meanwhile.
*/
static void publish_default(ZoChain *nd, ZoChain *odcopy)
{
    ZoChain *od = zo_default;
    ZoChain *old = od;
    if (od == &set_chain) {
        /* The static chain: its file moves to a copy (set_cat itself stays
        ** readable, unchanged, for lookups that hold it). */
        odcopy->n = 1;
        odcopy->first = odcopy->only = set_cat.table;
        odcopy->cats[0] = set_cat;
        odcopy->cats[0].arena = gbZOLocale.arena;
        odcopy->replaced = nullptr;
        if (!set_owned)
            memset(&odcopy->cats[0].index, 0, sizeof odcopy->cats[0].index);
        set_owned = false;
        old = odcopy;
    } else if (od != nullptr && od->n > 0) {
        od->cats[0].arena = gbZOLocale.arena;
    }
    nd->replaced = old;
    if (nd->n > 0) {
        gbZOLocale.arena = nd->cats[0].arena;
        nd->cats[0].arena = nullptr;
        nd->cats[0].table->hp = &gbZOLocale.arena;
    } else {
        gbZOLocale.arena = nullptr;
    }
    zo_store_release(&zo_default, nd);
    hs_watch(nd->n > 0 ? nd->cats[0].index.table : nullptr);
    zo_store_release(&gbZOLocale.table, nd->n > 0 ? nd->cats[0].table : nullptr);
    set_name(nd->n > 0 ? nd->cats[0].locale : nullptr);
    if (old != nullptr)
        retire_chain(old);
}

/*
** A chain of one empty file slot, for the copy of the static chain that a
** switch keeps until zo_collect: made before the switch commits.
*/
static int32_t make_copy_slot(ZoChain **out)
{
    HeBlock *own = nullptr;
    void *mem;
    *out = nullptr;
    if (he_alloc(&own, &mem, static_cast<int32_t>(sizeof(ZoChain) + sizeof(ZoCat)), 1) != 0)
        return ZO_ENOMEM;
    ZoChain *c = static_cast<ZoChain *>(mem);
    c->own = own;
    c->cats = reinterpret_cast<ZoCat *>(c + 1);
    c->n = 0;
    *out = c;
    return 0;
}

extern "C" int32_t zo_switchlocale(const char *locales)
{
    if (locales == nullptr)
        return ZO_EARG;
    init_state();
    ZoLocList next = {nullptr, 0, nullptr};
    if (zo_loclist_make(&next, locales) != 0)
        return ZO_ENOMEM;
    ZoBoundSet *old_set = zo_bound;
    uint32_t nbound = old_set != nullptr ? old_set->n : 0;

    /* Everything new is made first; any failure releases what was made. */
    ZoChain *def = nullptr, *copy = nullptr, **chains = nullptr;
    HeBlock *scratch = nullptr;
    ZoBoundSet *set = nullptr;
    int32_t status = 0;
    if (def_named) {
        status = load_chain(&def, def_name, gbZOLocale.dir, next.names, next.n, 0);
        if (status == 0 && zo_default == &set_chain)
            status = make_copy_slot(&copy);
    }
    if (status == 0 && nbound > 0) {
        void *mem;
        if (he_alloc(&scratch, &mem, static_cast<int32_t>(nbound * sizeof(ZoChain *)), 1) != 0)
            status = ZO_ENOMEM;
        else
            chains = static_cast<ZoChain **>(mem);
    }
    for (uint32_t i = 0; status == 0 && i < nbound; i++) {
        const ZoBound *b = &old_set->items[i];
        status = load_chain(&chains[i], b->name, dir_of(b), next.names, next.n, i + 1);
    }
    if (status == 0 && nbound > 0 &&
        copy_set(&set, old_set, chains, NO_ITEM, nullptr, nullptr) != 0)
        status = ZO_ENOMEM;
    if (status != 0) {
        if (def != nullptr)
            release_chain(def, false);
        if (copy != nullptr)
            release_chain(copy, false);
        for (uint32_t i = 0; chains != nullptr && i < nbound; i++)
            if (chains[i] != nullptr)
                release_chain(chains[i], false);
        he_free(scratch);
        zo_loclist_free(&next);
        return status;
    }

    /* Commit: publish, then keep the replaced ones for zo_collect. */
    if (def != nullptr)
        publish_default(def, copy);
    if (set != nullptr) {
        zo_store_release(&zo_bound, set);
        for (uint32_t i = 0; i < nbound; i++)
            if (old_set->items[i].chain != nullptr)
                retire_chain(old_set->items[i].chain);
        retire_set(old_set);
    }
    he_free(scratch);
    zo_loclist_free(&list);
    list = next;
    list_set = true;
    list_from_set = false;
    return 0;
}

extern "C" int32_t zo_bindcatalog(const char *name, const char *dir)
{
    if (name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr ||
        (dir != nullptr && strlen(dir) >= 4096))
        return ZO_EARG;
    init_state();
    ZoBoundSet *old_set = zo_bound;
    uint32_t n = old_set != nullptr ? old_set->n : 0, at = 0;
    while (at < n && strcmp(old_set->items[at].name, name) != 0)
        at++;
    uint32_t count;
    const char *const *names = list_names(&count);
    ZoChain *chain = nullptr;
    int32_t status =
        load_chain(&chain, name, dir != nullptr ? dir : gbZOLocale.dir, names, count, at + 1);
    if (status != 0)
        return status;
    /* The new set: the others' chains as they are, this one's new. */
    ZoBoundSet *set = nullptr;
    if (copy_set(&set, old_set, nullptr, at, name, dir) != 0) {
        release_chain(chain, false);
        return named_status(ZO_ENOMEM, at + 1, uint32_t(-1));
    }
    ZoChain *replaced = set->items[at].chain;
    set->items[at].chain = chain;
    zo_store_release(&zo_bound, set);
    if (old_set != nullptr) {
        if (replaced != nullptr)
            retire_chain(replaced);
        retire_set(old_set);
    }
    return 0;
}

extern "C" void zo_collect(void)
{
    /* No lookup from before the last switch runs: the old chains go. */
    if (zo_default != nullptr)
        zo_store_release(&zo_default->replaced, static_cast<ZoChain *>(nullptr));
    while (retired_chains != nullptr) {
        ZoChain *c = retired_chains;
        retired_chains = c->retired_next;
        release_chain(c, false);
    }
    while (retired_sets != nullptr) {
        ZoBoundSet *s = retired_sets;
        retired_sets = s->retired_next;
        HeBlock *own = s->own;
        he_free(own);
    }
}

extern "C" uint32_t keyhash(const void *entry)
{
    return hash_pjw(static_cast<const MsgEntry *>(entry)->key);
}

extern "C" int keycmp(const void *a, const void *b)
{
    return strcmp(static_cast<const MsgEntry *>(a)->key, static_cast<const MsgEntry *>(b)->key);
}
