// SPDX-License-Identifier: MIT
/*
** Catalogue reading: the file in large chunks with read(2), cut into the
** pieces a line-by-line reader with a 2048-byte buffer would get (at most
** 2046 bytes each, ending after a line feed), each parsed where it lies.
** A declared file (its first line the declaration) is cut into whole
** lines instead, however long, and its entries are decoded as they are
** carved.
**
** The entries go into the load's own arena through an indexed first fit
** (HeFit), so the arena comes out exactly as hsNewSym would leave it: the
** same blocks, the same pieces at the same places.  Only the zero fill is
** left out, for the bytes that are written anyway.
*/
#include <errno.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "catalog/catload.h"
#include "catparse/catparse.h"
#include "catparse/catparse_fast.h"
#include "check.h"
#include "hash/hash_internal.h"
#include "heap/heap_fit.h"
#include "catparse/scan.h"
#include "zolocale/hash.h"
#include "zolocale/locale.h"

/* Bytes read at once: several pieces of the largest size. */
#define CHUNK (16 * 1024)

/*
** The chunk read last and the fit index.  Both are only in use while a
** load runs, and loads are made one at a time.
*/
static char chunk[CHUNK + 1 + ZO_PIECE_SLACK]; /* a NUL after the last piece, and
                                                  the slack of the block searches */
static HeFit fit;

ZoPlural zo_catrule; /* all zero bytes: n != 1 */
uint8_t zo_catforms[ZO_FORM_TABLE];
static ZoPlural loaded_rule; /* the rule of the file being read */

/* The n != 1 rule in *p: no code (the rest of the record is not read). */
static inline void no_rule(ZoPlural *p)
{
    p->nplurals = 0;
    p->length = 0;
}

void zo_rule_install(void)
{
    if (loaded_rule.length == 0) { /* plain files and files without a rule */
        no_rule(&zo_catrule);
        return;
    }
    memcpy(&zo_catrule, &loaded_rule, sizeof zo_catrule);
    for (unsigned long n = 0; n < ZO_FORM_TABLE; n++) /* forms are below 256 */
        zo_catforms[n] = static_cast<uint8_t>(zo_plural_eval(&zo_catrule, n));
}

void zo_rule_reset(void)
{
    no_rule(&zo_catrule);
}

/* The part of chunk still to be cut, and whether the file has ended. */
struct Cutter {
    int fd;
    size_t pos, end;  /* chunk[pos..end) is read and not yet cut */
    bool eof;
};

/*
** Move what is left to the front of chunk and read more behind it: 0, or
** -1 on a read error.  At the end of the file, eof is set.
*/
static int refill(Cutter *c)
{
    size_t rest = c->end - c->pos;
    memmove(chunk, chunk + c->pos, rest);
    c->pos = 0;
    c->end = rest;
    ssize_t got;
    do
        got = read(c->fd, chunk + rest, CHUNK - rest);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return -1;
    if (got == 0)
        c->eof = true;
    c->end += static_cast<size_t>(got);
    chunk[c->end] = '\0'; /* every search stops here */
    return 0;
}

/*
** The next piece: up to and including the next line feed, at most
** ZO_LINE_LIMIT - 1 bytes, or what is left before the end of the file.
** Returns its length (0: no piece is left), or -1 on a read error.
*/
static long next_piece(Cutter *c, char **piece)
{
    for (;;) {
        size_t len = zo_cut_piece(chunk + c->pos, c->end - c->pos, c->eof);
        if (len > 0) {
            *piece = chunk + c->pos;
            c->pos += len;
            return static_cast<long>(len);
        }
        if (c->eof)
            return 0;
        if (refill(c) != 0)
            return -1;
    }
}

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

/* Link the entry e, whose key of keylen bytes is written, into its keyhash chain. */
static inline void link_entry(SymTab *tabp, MsgEntry *e, size_t keylen)
{
    uint32_t chain = hash_pjw_n(e->key, keylen) % ZO_CATALOG_CHAINS;
    hs_link_head(tabp, reinterpret_cast<SymLink *>(e) - 1, chain);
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
    link_entry(tabp, e, ln->keylen);
    return 0;
}

/*
** Carve the entry of a declared line and link it, its key and value
** decoded straight into the piece.  A plural entry (a value of several
** forms) holds the forms' size in a word before its key (catload.h).
*/
static int32_t add_declared(SymTab *tabp, const ZoDeclLine *dl)
{
    bool plural = dl->forms > 1;
    size_t head = sizeof(MsgEntry) + (plural ? sizeof(uint32_t) : 0);
    /* A piece holds at most HE_MAX_PIECE bytes: a larger entry cannot be had. */
    size_t most = HE_MAX_PIECE - sizeof(SymLink) - HE_ROUNDING - head - 2;
    if (dl->keysize > most || dl->valuesize > most - dl->keysize)
        return ZO_ENOMEM;
    MsgEntry *e = take_entry(head + dl->keysize + 1 + dl->valuesize + 1);
    if (e == nullptr)
        return ZO_ENOMEM;
    char *key = reinterpret_cast<char *>(e) + head;
    char *value = key + dl->keysize + 1;
    /* Escapes only ever shorten a text: equal sizes mean none to decode. */
    if (dl->keysize == dl->keylen)
        memcpy(key, dl->key, dl->keylen);
    else
        zo_decode_span(key, dl->key, dl->keylen);
    if (dl->valuesize == dl->valuelen)
        memcpy(value, dl->value, dl->valuelen);
    else
        zo_decode_span(value, dl->value, dl->valuelen);
    key[dl->keysize] = '\0';
    value[dl->valuesize] = '\0';
    if (plural) {
        uint32_t nb = static_cast<uint32_t>(dl->valuesize);
        memcpy(e + 1, &nb, sizeof nb);
    }
    e->key = key;
    e->value = value;
    link_entry(tabp, e, dl->keysize);
    return 0;
}

/* The smallest piece add_entry asks for: a one-byte key, an empty value. */
static uint32_t least_piece(void)
{
    size_t nb = he_round_up(sizeof(MsgEntry) + 3);
    return static_cast<uint32_t>(sizeof(SymLink) + nb);
}

/*
** A line longer than the chunk, gathered in a mapping of its own (not the
** arena, whose blocks stay those of the entries alone).  In use only while
** a load runs; released at its end.
*/
struct LongLine {
    char *buf;
    size_t cap;
};

/* Room for at least need bytes in ll, keeping what it holds: false when none. */
static bool long_room(LongLine *ll, size_t need)
{
    if (need <= ll->cap)
        return true;
    size_t cap = ll->cap == 0 ? 4 * CHUNK : ll->cap;
    while (cap < need) {
        if (cap > SIZE_MAX / 2)
            return false;
        cap *= 2;
    }
    void *mem = ll->buf == nullptr
                    ? mmap(nullptr, cap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                    : mremap(ll->buf, ll->cap, cap, MREMAP_MAYMOVE);
    if (mem == MAP_FAILED)
        return false;
    ll->buf = static_cast<char *>(mem);
    ll->cap = cap;
    return true;
}

/*
** The rest of a line that fills the chunk, read into ll behind what the
** chunk holds, up to and including its line feed or to the end of the
** file; what was read after the line feed goes back into the chunk.
** Returns the line's length, or -1 on a read error, or -2 without memory.
*/
static long read_long_line(Cutter *c, LongLine *ll)
{
    size_t have = c->end - c->pos;
    if (!long_room(ll, have + CHUNK))
        return -2;
    memcpy(ll->buf, chunk + c->pos, have);
    c->pos = c->end = 0;
    for (;;) {
        if (!long_room(ll, have + CHUNK))
            return -2;
        ssize_t got;
        do
            got = read(c->fd, ll->buf + have, CHUNK);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return -1;
        if (got == 0) {
            c->eof = true;
            chunk[0] = '\0';
            return static_cast<long>(have);
        }
        const char *lf = static_cast<const char *>(memchr(ll->buf + have, '\n', size_t(got)));
        have += size_t(got);
        if (lf != nullptr) {
            size_t len = static_cast<size_t>(lf - ll->buf) + 1;
            c->end = have - len; /* less than CHUNK */
            memcpy(chunk, ll->buf + len, c->end);
            chunk[c->end] = '\0';
            return static_cast<long>(len);
        }
    }
}

/*
** The next whole line of a declared file, its line feed included (the
** last line may lack one): its length, 0 when none is left, -1 on a read
** error, -2 without memory for a long line.  *text gets the length of its
** text (zo_declared_text).
*/
static long next_line(Cutter *c, LongLine *ll, char **line, size_t *text)
{
    for (;;) {
        size_t avail = c->end - c->pos;
        const char *start = chunk + c->pos, *lf;
        size_t nul = avail; /* where a NUL ends the line's text; avail: none */
#if ZO_BLOCK_SCAN
        /* The line end and a NUL in one search: the chunk ends with a NUL. */
        size_t at = zo_first_of(start, '\n', '\n');
        if (at < avail && start[at] == '\0') {
            nul = at;
            lf = static_cast<const char *>(memchr(start + at, '\n', avail - at));
        } else {
            lf = at < avail ? start + at : nullptr;
        }
#else
        lf = static_cast<const char *>(memchr(start, '\n', avail));
#endif
        if (lf != nullptr || (c->eof && avail > 0)) {
            size_t len = lf != nullptr ? static_cast<size_t>(lf - start) + 1 : avail;
            *line = chunk + c->pos;
            *text = nul < len ? nul : zo_declared_text(*line, len);
            c->pos += len;
            return static_cast<long>(len);
        }
        if (c->eof)
            return 0;
        if (c->pos == 0 && c->end == CHUNK) { /* the chunk holds no line end */
            long len = read_long_line(c, ll);
            if (len > 0) {
                *line = ll->buf;
                *text = zo_declared_text(ll->buf, size_t(len));
            }
            return len;
        }
        if (refill(c) != 0)
            return -1;
    }
}

/*
** The rest of a declared file, from its second line on: entries decoded
** and carved, the first "#plural" line compiled into loaded_rule.
*/
static int32_t read_declared(Cutter *c, SymTab *tabp)
{
    LongLine ll = {nullptr, 0};
    bool have_rule = false;
    int32_t status = 0;
    char *line;
    long len;
    size_t text = 0;
    while ((len = next_line(c, &ll, &line, &text)) > 0) {
        size_t n = static_cast<size_t>(len);
        ZoDeclLine dl;
        if (line[0] == '#') {
            const char *rule;
            size_t rulelen;
            if (!have_rule && zo_head_line(line, n, &rule, &rulelen) == ZO_HEAD_PLURAL) {
                have_rule = true; /* the first counts; a malformed one leaves n != 1 */
                (void)zo_plural_compile(&loaded_rule, rule, rulelen, nullptr);
            }
        } else if (zo_parse_declared_text(line, text, &dl, nullptr) == ZO_LINE_ENTRY) {
            if ((status = add_declared(tabp, &dl)) != 0)
                break;
        }
    }
    if (status == 0 && len < 0)
        status = len == -2 ? ZO_ENOMEM : ZO_EOPEN;
    if (ll.buf != nullptr)
        munmap(ll.buf, ll.cap);
    return status;
}

/*
** Whether the file starts with the declaration line: if so, it is taken
** from the chunk and true.  The first read makes the chunk hold at least
** that line's length, or the whole file.
*/
static bool take_declaration(Cutter *c, bool *failed)
{
    static const size_t decl = sizeof ZO_DECLARATION - 1;
    *failed = false;
    while (!c->eof && c->end < decl + 2)
        if (refill(c) != 0) {
            *failed = true;
            return false;
        }
    const char *lf = static_cast<const char *>(memchr(chunk, '\n', c->end));
    if (lf == nullptr || zo_head_line(chunk, size_t(lf - chunk) + 1, nullptr, nullptr) !=
                             ZO_HEAD_DECLARATION)
        return false;
    c->pos = static_cast<size_t>(lf - chunk) + 1;
    return true;
}

int32_t zo_read_catalog(int fd, SymTab *tabp)
{
    HS_ASSERT(tabp->nBuckets == static_cast<int32_t>(ZO_CATALOG_CHAINS));
    Cutter c = {fd, 0, 0, false};
    chunk[0] = '\0'; /* nothing read yet */
    no_rule(&loaded_rule);
    he_fit_begin(&fit, tabp->hp, least_piece());
    bool failed;
    if (take_declaration(&c, &failed))
        return read_declared(&c, tabp);
    if (failed)
        return ZO_EOPEN;
    char *piece;
    long len;
    for (;;) {
        /* The usual line, whole in the chunk and short enough for one piece. */
        ZoLine ln;
        size_t n = zo_parse_usual(chunk + c.pos, &ln);
        if (n != 0 && n < ZO_LINE_LIMIT) {
            c.pos += n;
            if (add_entry(tabp, &ln) != 0)
                return ZO_ENOMEM;
            continue;
        }
        /* Any other piece: cut it, then parse it. */
        if ((len = next_piece(&c, &piece)) <= 0)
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
