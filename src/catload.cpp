// SPDX-License-Identifier: MIT
/*
** Catalogue reading: the file in large chunks with read(2), cut into the
** pieces a line-by-line reader with a 2048-byte buffer would get (at most
** 2046 bytes each, ending after a line feed), each parsed where it lies.
**
** The entries go into the load's own arena through an indexed first fit
** (HeFit), so the arena comes out exactly as hsNewSym would leave it: the
** same blocks, the same pieces at the same places.  Only the zero fill is
** left out, for the bytes that are written anyway.
*/
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "catload.h"
#include "catparse/catparse.h"
#include "catparse_fast.h"
#include "check.h"
#include "hash_internal.h"
#include "heap_fit.h"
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
** Carve the entry of ln and link it: the piece holds the link, the entry
** and both texts, its size as hsNewSym makes it for the entry size the
** loader asks for.  Only its last word is zeroed ahead, for the padding
** after the value's NUL: every other byte is written here.
*/
static int32_t add_entry(SymTab *tabp, const ZoLine *ln)
{
    size_t used = sizeof(MsgEntry) + ln->keylen + 1 + ln->valuelen + 1;
    size_t nb = he_round_up(used);
    char *piece = static_cast<char *>(he_fit_take(&fit, static_cast<uint32_t>(sizeof(SymLink) + nb)));
    if (piece == nullptr)
        return ZO_ENOMEM;
    MsgEntry *e = reinterpret_cast<MsgEntry *>(piece + sizeof(SymLink));
    char *key = reinterpret_cast<char *>(e + 1);
    char *value = key + ln->keylen + 1;
    /* The padding (less than a rounding) lies in the piece's last word. */
    memset(piece + sizeof(SymLink) + nb - HE_ROUNDING, 0, HE_ROUNDING);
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
    /* keyhash's chain, from the length already known */
    uint32_t chain = hash_pjw_n(ln->key, ln->keylen) % ZO_CATALOG_CHAINS;
    hs_link_head(tabp, reinterpret_cast<SymLink *>(piece), chain);
    return 0;
}

/* The smallest piece add_entry asks for: a one-byte key, an empty value. */
static uint32_t least_piece(void)
{
    size_t nb = he_round_up(sizeof(MsgEntry) + 3);
    return static_cast<uint32_t>(sizeof(SymLink) + nb);
}

int32_t zo_read_catalog(int fd, SymTab *tabp)
{
    HS_ASSERT(tabp->nBuckets == static_cast<int32_t>(ZO_CATALOG_CHAINS));
    Cutter c = {fd, 0, 0, false};
    chunk[0] = '\0'; /* nothing read yet */
    he_fit_begin(&fit, tabp->hp, least_piece());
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
