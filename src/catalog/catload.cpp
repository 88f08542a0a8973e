// SPDX-License-Identifier: MIT
/*
** Catalogue loading: the pieces and lines that the reader cuts (catread.h)
** parsed where they lie and carved into entries.  A declared file (its
** first line the declaration) is read in whole lines, and its entries are
** decoded as they are carved.  A .mo file (its first word the magic
** number) is handed to the .mo reader (mo/mo.h), and its entries are
** carved as the same entries imported into a declared file would be.
**
** The entries go into the load's own arena through an indexed first fit
** (HeFit), so the arena comes out exactly as hsNewSym would leave it: the
** same blocks, the same pieces at the same places.  Only the zero fill is
** left out, for the bytes that are written anyway.
*/
#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>

#include "catalog/catindex.h"
#include "catalog/catload.h"
#include "catalog/catread.h"
#include "catalog/keyhash.h"
#include "catparse/catparse.h"
#include "catparse/catparse_fast.h"
#include "check.h"
#include "hash/hash_internal.h"
#include "heap/heap_fit.h"
#include "mo/pri.h"
#include "mo/mo.h"
#include "zolocale/hash.h"
#include "zolocale/locale.h"

/* The fit index: in use only while a load runs; loads run one at a time. */
static HeFit fit;

/*
** A piece for an entry of used bytes (the MsgEntry and what follows it),
** its size as hsNewSym makes it: the entry in it, or null when none can be
** had.  Only its last word is zeroed, for the padding after the value's
** NUL: the caller writes every other byte.
*/
static inline MsgEntry *take_entry(size_t used)
{
    size_t nb = he_round_up(used);
    char *piece = static_cast<char *>(he_fit_take(&fit, static_cast<uint32_t>(sizeof(SymLink) + nb)));
    if (piece == nullptr)
        return nullptr;
    /* The padding (less than a rounding) lies in the piece's last word. */
    memset(piece + sizeof(SymLink) + nb - HE_ROUNDING, 0, HE_ROUNDING);
    return reinterpret_cast<MsgEntry *>(piece + sizeof(SymLink));
}

/*
** Whether this load hands the index each key's hash in open chains
** (zo_load_table): from an early entry on when the file promises an
** index (expect_index), else from the entry that makes the table large
** enough for one.  Until then entries are linked as hsAddSym links them,
** and a table that stays small never pays for a hash.
*/
static bool hashing;

/* The text file being loaded and its size, for expect_index; null for a .mo file. */
static const ZoReader *reading;
static uint64_t reading_size;

/* The entry at which the rate of entries to bytes read is judged. */
#define PROBE_ENTRIES 64

/*
** Whether the file, at the rate of entries to bytes so far, holds enough
** entries for an index.
*/
static bool expect_index(const SymTab *tabp)
{
    if (reading == nullptr)
        return false;
    uint64_t done = zo_read_done(reading);
    return done > 0 && double(reading_size) * double(tabp->nSyms) >=
                           double(ZO_INDEX_MIN_ENTRIES) * double(done);
}

/*
** After the entry that made the table n entries long: hash from now on
** when an index is due, the entries linked so far given their hashes
** (zo_index_open_chains).
*/
__attribute__((noinline)) static void consider_hashing(SymTab *tabp, int32_t n)
{
    if (n == ZO_INDEX_MIN_ENTRIES || expect_index(tabp)) {
        zo_index_open_chains(tabp);
        hashing = true;
    }
}

/*
** Link the entry e into its keyhash chain: when hashing, open
** (hs_link_open) with the index hash of its key as its word.  key is the
** key's keylen bytes wherever they are still at hand (the line read, or
** the entry's own copy): both hashes are taken from there.
*/
static inline void link_entry(SymTab *tabp, MsgEntry *e, const char *key, size_t keylen)
{
    uint32_t chain = hash_pjw_n(key, keylen) % ZO_CATALOG_CHAINS;
    SymLink *lp = reinterpret_cast<SymLink *>(e) - 1;
    if (hashing) {
        hs_link_open(tabp, lp, chain, zo_index_hash(key, keylen));
        return;
    }
    hs_link_head(tabp, lp, chain);
    int32_t n = tabp->nSyms;
    if (__builtin_expect(n == PROBE_ENTRIES || n == ZO_INDEX_MIN_ENTRIES, 0))
        consider_hashing(tabp, n);
}

/*
** Carve the entry of ln and link it: the piece holds the link, the entry
** and both texts.
*/
static int32_t add_entry(SymTab *tabp, const ZoLine *ln)
{
    MsgEntry *e = take_entry(sizeof(MsgEntry) + ln->keylen + 1 + ln->valuelen + 1);
    if (e == nullptr)
        return ZO_ENOMEM;
    char *key = reinterpret_cast<char *>(e + 1);
    char *value = key + ln->keylen + 1;
    if (ln->value == ln->key + ln->keylen + 1) {
        /* key, separator, value: one copy, the separator becomes the NUL */
        memcpy(key, ln->key, ln->keylen + 1 + ln->valuelen);
    } else {
        memcpy(key, ln->key, ln->keylen);
        memcpy(value, ln->value, ln->valuelen);
    }
    key[ln->keylen] = '\0';
    value[ln->valuelen] = '\0';
    e->key = key;
    e->value = value;
    link_entry(tabp, e, ln->key, ln->keylen);
    return 0;
}

/*
** An entry of a declared file or a .mo file: its key of keysize bytes and
** its value of valuesize bytes (a plural entry's forms NUL-separated, its
** size in a word before the key: catload.h).  The piece for it, the
** texts' places in *key and *value; null when none can be had, with
** *too_large when no block could hold it.
*/
static MsgEntry *take_texts(size_t keysize, size_t valuesize, bool plural, char **key,
                            char **value, bool *too_large)
{
    size_t head = sizeof(MsgEntry) + (plural ? sizeof(uint32_t) : 0);
    /* A piece holds at most HE_MAX_PIECE bytes: a larger entry cannot be had. */
    size_t most = HE_MAX_PIECE - sizeof(SymLink) - HE_ROUNDING - head - 2;
    *too_large = keysize > most || valuesize > most - keysize;
    if (*too_large)
        return nullptr;
    MsgEntry *e = take_entry(head + keysize + 1 + valuesize + 1);
    if (e == nullptr)
        return nullptr;
    *key = reinterpret_cast<char *>(e) + head;
    *value = *key + keysize + 1;
    return e;
}

/* End the texts that take_texts placed, and link the entry. */
static void link_texts(SymTab *tabp, MsgEntry *e, char *key, size_t keysize, char *value,
                       size_t valuesize, bool plural)
{
    key[keysize] = '\0';
    value[valuesize] = '\0';
    if (plural) {
        uint32_t nb = static_cast<uint32_t>(valuesize);
        memcpy(e + 1, &nb, sizeof nb);
    }
    e->key = key;
    e->value = value;
    link_entry(tabp, e, key, keysize);
}

/*
** Carve the entry of a declared line and link it, its key and value
** decoded straight into the piece; with inttypes (the file's ZO_INTTYPES
** line), their <inttypes.h> macros then expanded where they lie, which
** only shortens them (the value moved up to stay right after the key's
** NUL; the piece's spare bytes stay as the padding).  An entry too large
** for any arena block is left out like a malformed line (zocat's import
** and check report it), so that it costs the catalogue none of its other
** entries.
*/
static int32_t add_declared(SymTab *tabp, const ZoDeclLine *dl, bool inttypes)
{
    bool plural = dl->forms > 1, too_large;
    char *key, *value;
    MsgEntry *e = take_texts(dl->keysize, dl->valuesize, plural, &key, &value, &too_large);
    if (e == nullptr)
        return too_large ? 0 : ZO_ENOMEM;
    /* Escapes only ever shorten a text: equal sizes mean none to decode. */
    if (dl->keysize == dl->keylen)
        memcpy(key, dl->key, dl->keylen);
    else
        zo_decode_span(key, dl->key, dl->keylen);
    if (dl->valuesize == dl->valuelen)
        memcpy(value, dl->value, dl->valuelen);
    else
        zo_decode_span(value, dl->value, dl->valuelen);
    size_t keysize = dl->keysize, valuesize = dl->valuesize;
    if (inttypes) {
        keysize = zo_pri_expand(key, keysize);
        valuesize = zo_pri_expand(value, valuesize);
        if (keysize != dl->keysize) {
            memmove(key + keysize + 1, value, valuesize);
            value = key + keysize + 1;
        }
        /* the bytes given up become padding, zero as the rest of it */
        char *end = key + dl->keysize + 1 + dl->valuesize;
        memset(value + valuesize, 0, size_t(end - (value + valuesize)));
    }
    link_texts(tabp, e, key, keysize, value, valuesize, plural);
    return 0;
}

/* The smallest piece add_entry asks for: a one-byte key, an empty value. */
static uint32_t least_piece(void)
{
    size_t nb = he_round_up(sizeof(MsgEntry) + 3);
    return static_cast<uint32_t>(sizeof(SymLink) + nb);
}

/*
** The rest of a declared file, from its second line on: entries decoded
** and carved, the first "#plural" line compiled into *rule.
*/
static int32_t read_declared(ZoReader *r, SymTab *tabp, ZoPlural *rule)
{
    bool have_rule = false, second = true, inttypes = false;
    int32_t status = 0;
    char *line;
    long len;
    size_t text = 0;
    while ((len = zo_read_line(r, &line, &text)) > 0) {
        size_t n = static_cast<size_t>(len);
        ZoDeclLine dl;
        bool first_after = second;
        second = false;
        if (line[0] == '#') {
            const char *text_of_rule;
            size_t rulelen;
            ZoHeadKind head = zo_head_line(line, n, &text_of_rule, &rulelen);
            if (first_after && head == ZO_HEAD_INTTYPES)
                inttypes = true;
            if (!have_rule && head == ZO_HEAD_PLURAL) {
                have_rule = true; /* the first counts; a malformed one leaves n != 1 */
                if (zo_plural_compile(rule, text_of_rule, rulelen, nullptr) != ZO_PLURAL_OK)
                    rule->length = 0;
            }
        } else if (zo_parse_declared_text(line, text, &dl, nullptr) == ZO_LINE_ENTRY) {
            if ((status = add_declared(tabp, &dl, inttypes)) != 0)
                break;
        }
    }
    if (status == 0 && len < 0)
        status = len == -2 ? ZO_ENOMEM : ZO_EOPEN;
    return status;
}

/* The rest of a plain file: pieces of at most 2046 bytes, each a line. */
static int32_t read_plain(ZoReader *r, SymTab *tabp)
{
    char *piece;
    long len;
    for (;;) {
        /* The usual line, whole in the chunk and short enough for one piece. */
        ZoLine ln;
        size_t n = zo_parse_usual(zo_read_at(r), &ln);
        if (n != 0 && n < ZO_LINE_LIMIT) {
            zo_read_skip(r, n);
            if (add_entry(tabp, &ln) != 0)
                return ZO_ENOMEM;
            continue;
        }
        /* Any other piece: cut it, then parse it. */
        if ((len = zo_read_piece(r, &piece)) <= 0)
            break;
        /* The parser reads up to a NUL: lend it the piece's next byte. */
        char saved = piece[len];
        piece[len] = '\0';
        int32_t status = 0;
        if (zo_parse_piece(piece, &ln) == ZO_LINE_ENTRY) /* else a comment, blank or malformed */
            status = add_entry(tabp, &ln);
        piece[len] = saved;
        if (status != 0)
            return status;
    }
    return len < 0 ? ZO_EOPEN : 0;
}

/* A .mo file being carved: the table, the rule the header gives. */
struct MoLoad {
    SymTab *tabp;
    ZoPlural *rule;
};

/* The header's Plural-Forms rule, up to its line's end, compiled as a
** declared file's "#plural" line is (a malformed one leaves n != 1). */
static int32_t mo_info(void *ctx, const ZoMoInfo *info)
{
    MoLoad *m = static_cast<MoLoad *>(ctx);
    if (info->plural != nullptr) {
        const char *lf = static_cast<const char *>(memchr(info->plural, '\n', info->plural_len));
        size_t len = lf != nullptr ? size_t(lf - info->plural) : info->plural_len;
        if (zo_plural_compile(m->rule, info->plural, len, nullptr) != ZO_PLURAL_OK)
            m->rule->length = 0;
    }
    return 0;
}

/* Each entry carved as the same entry imported from a PO file would be:
** the header (key "") is none, and one form is no plural entry. */
static int32_t mo_entry(void *ctx, const ZoMoEntry *me)
{
    MoLoad *m = static_cast<MoLoad *>(ctx);
    if (me->key_len == 0)
        return 0;
    bool plural = me->forms > 1, too_large;
    char *key, *value;
    MsgEntry *e = take_texts(me->key_len, me->value_len, plural, &key, &value, &too_large);
    if (e == nullptr)
        return too_large ? 0 : ZO_ENOMEM;
    memcpy(key, me->key, me->key_len);
    memcpy(value, me->value, me->value_len);
    link_texts(m->tabp, e, key, me->key_len, value, me->value_len, plural);
    return 0;
}

/*
** A .mo file of file_size bytes (its magic number seen): mapped whole,
** checked and carved by the .mo reader, the mapping released before the
** end.  ZO_EOPEN for a file that does not hold together, ZO_ECHARSET,
** ZO_ENOMEM.
*/
static int32_t read_mo(int fd, uint64_t file_size, SymTab *tabp, ZoPlural *rule)
{
    if (file_size == 0 || file_size > SIZE_MAX)
        return ZO_EOPEN;
    size_t size = size_t(file_size);
    void *data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED)
        return errno == ENOMEM ? ZO_ENOMEM : ZO_EOPEN;
    MoLoad m = {tabp, rule};
    ZoMoSink sink = {&m, mo_info, mo_entry, nullptr};
    int32_t status = zo_mo_read(static_cast<const char *>(data), size, 0, &sink);
    munmap(data, size);
    return status;
}

int32_t zo_load_table(int fd, uint64_t size, SymTab *tabp, ZoPlural *rule, bool *hashed)
{
    HS_ASSERT(tabp->nBuckets == static_cast<int32_t>(ZO_CATALOG_CHAINS));
    rule->nplurals = 0;
    rule->length = 0; /* n != 1 until a declared file gives another */
    he_fit_begin(&fit, tabp->hp, least_piece());
    ZoReader r;
    zo_read_begin(&r, fd);
    int32_t status;
    hashing = false;
    reading = &r;
    reading_size = size;
    switch (zo_read_declaration(&r)) {
    case 1:
        status = read_declared(&r, tabp, rule);
        break;
    case 2:
        reading = nullptr; /* not read in lines */
        status = read_mo(fd, size, tabp, rule);
        break;
    case 0:
        status = read_plain(&r, tabp);
        break;
    default:
        status = ZO_EOPEN;
        break;
    }
    zo_read_end(&r);
    reading = nullptr;
    *hashed = hashing;
    return status;
}
