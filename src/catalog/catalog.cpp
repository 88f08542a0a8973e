// SPDX-License-Identifier: MIT
/*
** The catalogue value: a catalogue file loaded, made ready for lookups,
** and released, each in one place.
*/
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalog/catalog.h"

int32_t zo_cat_open(const char *path, int *fd, uint64_t *size)
{
    /*
    ** Not blocking: opening a FIFO without a writer would wait for one.  A
    ** regular file reads the same with or without the flag.
    */
    int f = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (f < 0)
        return ZO_EOPEN;
    /* errno tells why, as a read would have: a directory, or no file */
    struct stat st;
    int why = fstat(f, &st) != 0   ? errno
              : S_ISREG(st.st_mode) ? 0
              : S_ISDIR(st.st_mode) ? EISDIR
                                    : EINVAL;
    if (why != 0) {
        close(f);
        errno = why;
        return ZO_EOPEN;
    }
    *fd = f;
    *size = uint64_t(st.st_size);
    return 0;
}

int32_t zo_cat_open_in(const char *own, const char *dir, const char *name, const char *locale,
                       int *fd, uint64_t *size)
{
    if (zo_cat_open(own, fd, size) == 0)
        return 0;
    if (errno != ENOENT)
        return ZO_EOPEN;
    /*
    ** The own file first: a program that installs both keeps what it had,
    ** and a plain catalogue is read as it always was.
    */
    char path[4096];
    int len = snprintf(path, sizeof path, "%s/%s/LC_MESSAGES/%s.mo", dir, locale, name);
    if (len > 0 && size_t(len) < sizeof path && zo_cat_open(path, fd, size) == 0)
        return 0;
    errno = ENOENT;
    return ZO_EOPEN;
}

int32_t zo_cat_load(ZoCat *cat, int fd, uint64_t size, HeBlock **hp, const char *locale)
{
    *hp = nullptr;
    SymTab *tabp = hsMakeTab(hp, ZO_CATALOG_CHAINS, keyhash, keycmp);
    int32_t status = tabp == nullptr ? ZO_ENOMEM : zo_load_table(fd, size, tabp, &cat->rule, &cat->hashed);
    if (status != 0) {
        he_free(*hp);
        *hp = nullptr;
        return status;
    }
    cat->table = tabp;
    if (cat->rule.length != 0)
        for (unsigned long n = 0; n < ZO_FORM_TABLE; n++) /* forms are below 256 */
            cat->forms[n] = static_cast<uint8_t>(zo_plural_eval(&cat->rule, n));
    memset(cat->locale, 0, sizeof cat->locale);
    strncpy(cat->locale, locale, sizeof cat->locale - 1);
    return 0;
}

void zo_cat_ready(ZoCat *cat)
{
    zo_index_install(&cat->index, cat->table, cat->hashed);
}

void zo_cat_release(ZoCat *cat)
{
    if (cat->arena != nullptr)
        he_free(cat->arena);
    cat->arena = nullptr;
    cat->table = nullptr;
    zo_index_release(&cat->index);
}

/*
** hash_pjw of the joined text: each byte shifts the earlier ones 4 bits
** up, so the hash goes on from the context's over 0x04 and the key, and
** only the last 8 bytes count.
*/
static inline uint32_t joined_hash(const char *context, size_t clen, const char *key, size_t klen)
{
    if (klen >= 8)
        return hash_pjw_n(key, klen);
    uint32_t h = (hash_pjw_n(context, clen) << 4) + 0x04u;
    for (size_t i = 0; i < klen; i++)
        h = (h << 4) + static_cast<unsigned char>(key[i]);
    return h;
}

/* The entry of the joined text along its chain, candidates told apart by match. */
template <class Match>
static inline const MsgEntry *walk_ctx(const SymTab *tabp, uint32_t h, Match match)
{
    SymLink *lp = hs_walk(tabp->bucket[h % static_cast<uint32_t>(tabp->nBuckets)],
                          [=](const void *payload) {
                              return match(static_cast<const MsgEntry *>(payload));
                          });
    return lp != nullptr ? static_cast<const MsgEntry *>(hs_payload_of(lp)) : nullptr;
}

/* The length of a carved entry's key, from its two pointers. */
static inline size_t carved_length(const MsgEntry *e)
{
    return static_cast<size_t>(e->value - e->key) - 1;
}

const MsgEntry *zo_table_find_ctx(const SymTab *tabp, const char *context, const char *key)
{
    size_t clen = strlen(context), klen = strlen(key);
    return walk_ctx(tabp, joined_hash(context, clen, key, klen), [=](const MsgEntry *e) {
        return zo_key_is_ctx(e->key, context, clen, key);
    });
}

const MsgEntry *zo_table_find_ctx_carved(const SymTab *tabp, const char *context,
                                         const char *key)
{
    size_t clen = strlen(context), klen = strlen(key);
    return walk_ctx(tabp, joined_hash(context, clen, key, klen), [=](const MsgEntry *e) {
        return zo_key_is_ctx_n(e->key, carved_length(e), context, clen, key, klen);
    });
}
