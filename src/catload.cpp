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

#include "catparse.h"
#include "internal.h"
#include "zolocale/hash.h"
#include "zolocale/locale.h"

/* Bytes read at once: several pieces of the largest size. */
#define CHUNK (16 * 1024)

/*
** The chunk read last and the fit index.  Both are only in use while a
** load runs, and loads are made one at a time.
*/
static char chunk[CHUNK + 1]; /* one more: a NUL after the last piece */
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
        size_t avail = c->end - c->pos;
        size_t most = ZO_LINE_LIMIT - 1;
        size_t span = avail < most ? avail : most;
        const char *lf = static_cast<const char *>(memchr(chunk + c->pos, '\n', span));
        size_t len = 0;
        if (lf != nullptr)
            len = static_cast<size_t>(lf - (chunk + c->pos)) + 1;
        else if (avail >= most || (c->eof && avail > 0))
            len = span; /* a full piece, or the last one without a line feed */
        else if (c->eof)
            return 0;
        if (len > 0) {
            *piece = chunk + c->pos;
            c->pos += len;
            return static_cast<long>(len);
        }
        if (refill(c) != 0)
            return -1;
    }
}

/*
** Carve the entry of ln and link it: the piece holds the link, the entry
** and both texts, its size as hsNewSym makes it for the entry size the
** loader asks for.  Only the padding after the value's NUL is zeroed: the
** rest is written here or by hsAddSym.
*/
static int32_t add_entry(SymTab *tabp, const ZoLine *ln)
{
    size_t used = sizeof(MsgEntry) + ln->keylen + 1 + ln->valuelen + 1;
    size_t nb = (used + HE_ROUNDING - 1) / HE_ROUNDING * HE_ROUNDING;
    char *piece = static_cast<char *>(he_fit_alloc(&fit, static_cast<uint32_t>(sizeof(SymLink) + nb)));
    if (piece == nullptr)
        return ZO_ENOMEM;
    MsgEntry *e = reinterpret_cast<MsgEntry *>(piece + sizeof(SymLink));
    char *key = reinterpret_cast<char *>(e + 1);
    char *value = key + ln->keylen + 1;
    memcpy(key, ln->key, ln->keylen);
    key[ln->keylen] = '\0';
    memcpy(value, ln->value, ln->valuelen);
    value[ln->valuelen] = '\0';
    memset(value + ln->valuelen + 1, 0, nb - used);
    e->key = key;
    e->value = value;
    hsAddSym(tabp, e);
    return 0;
}

/* The smallest piece add_entry asks for: a one-byte key, an empty value. */
static uint32_t least_piece(void)
{
    size_t nb = (sizeof(MsgEntry) + 3 + HE_ROUNDING - 1) / HE_ROUNDING * HE_ROUNDING;
    return static_cast<uint32_t>(sizeof(SymLink) + nb);
}

int32_t zo_read_catalog(int fd, SymTab *tabp)
{
    Cutter c = {fd, 0, 0, false};
    he_fit_begin(&fit, tabp->hp, least_piece());
    char *piece;
    long len;
    while ((len = next_piece(&c, &piece)) > 0) {
        /* The parser reads up to a NUL: lend it the piece's next byte. */
        char saved = piece[len];
        piece[len] = '\0';
        ZoLine ln;
        int32_t status = 0;
        if (zo_parse_line(piece, &ln) == ZO_LINE_ENTRY) /* else a comment, blank or malformed */
            status = add_entry(tabp, &ln);
        piece[len] = saved;
        if (status != 0)
            return status;
    }
    return len < 0 ? ZO_EOPEN : 0;
}
