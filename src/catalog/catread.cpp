// SPDX-License-Identifier: MIT
/*
** Catalogue reading: the file in large chunks with read(2), cut into
** pieces of at most 2046 bytes (plain files) or into whole lines however
** long (declared files).  A line longer than the chunk is gathered in a
** mapping of its own, not in the arena, whose blocks stay those of the
** entries alone.
*/
#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "catalog/catread.h"
#include "catparse/catparse.h"
#include "catparse/catparse_fast.h"
#include "catparse/scan.h"
#include "mo/mo.h"

/* The chunk read last: a NUL after the last piece, and the slack of the
** block searches.  In use only while a read runs; reads run one at a time. */
static char chunk[ZO_READ_CHUNK + 1 + ZO_PIECE_SLACK];

/* read(2) of up to n bytes into buf, again after a signal: its count, or -1. */
static ssize_t read_some(int fd, char *buf, size_t n)
{
    ssize_t got;
    do
        got = read(fd, buf, n);
    while (got < 0 && errno == EINTR);
    return got;
}

void zo_read_begin(ZoReader *r, int fd)
{
    r->fd = fd;
    r->chunk = chunk;
    r->pos = r->end = 0;
    r->eof = false;
    r->longbuf = nullptr;
    r->longcap = 0;
    r->got = 0;
    chunk[0] = '\0'; /* nothing read yet */
}

void zo_read_end(ZoReader *r)
{
    if (r->longbuf != nullptr)
        munmap(r->longbuf, r->longcap);
    r->longbuf = nullptr;
    r->longcap = 0;
}

/*
** Move what is left to the front of chunk and read more behind it: 0, or
** -1 on a read error.  At the end of the file, eof is set.
*/
static int refill(ZoReader *r)
{
    size_t rest = r->end - r->pos;
    memmove(chunk, chunk + r->pos, rest);
    r->pos = 0;
    r->end = rest;
    ssize_t got = read_some(r->fd, chunk + rest, ZO_READ_CHUNK - rest);
    if (got < 0)
        return -1;
    r->got += uint64_t(got);
    /* A regular file (the only kind loaded) reads short only at its end:
    ** no further call is needed to learn that. */
    if (size_t(got) < ZO_READ_CHUNK - rest)
        r->eof = true;
    r->end += static_cast<size_t>(got);
    chunk[r->end] = '\0'; /* every search stops here */
    return 0;
}

long zo_read_piece(ZoReader *r, char **piece)
{
    for (;;) {
        size_t len = zo_cut_piece(chunk + r->pos, r->end - r->pos, r->eof);
        if (len > 0) {
            *piece = chunk + r->pos;
            r->pos += len;
            return static_cast<long>(len);
        }
        if (r->eof)
            return 0;
        if (refill(r) != 0)
            return -1;
    }
}

/* Room for at least need bytes in the long line, keeping what it holds. */
static bool long_room(ZoReader *r, size_t need)
{
    if (need <= r->longcap)
        return true;
    size_t cap = r->longcap == 0 ? 4 * ZO_READ_CHUNK : r->longcap;
    while (cap < need) {
        if (cap > SIZE_MAX / 2)
            return false;
        cap *= 2;
    }
    void *mem = r->longbuf == nullptr
                    ? mmap(nullptr, cap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                    : mremap(r->longbuf, r->longcap, cap, MREMAP_MAYMOVE);
    if (mem == MAP_FAILED)
        return false;
    r->longbuf = static_cast<char *>(mem);
    r->longcap = cap;
    return true;
}

/*
** The rest of a line that fills the chunk, read into the long line behind
** what the chunk holds, up to and including its line feed or to the end
** of the file; what was read after the line feed goes back into the
** chunk.  Returns the line's length, or -1 on a read error, or -2 without
** memory.
*/
static long read_long_line(ZoReader *r)
{
    size_t have = r->end - r->pos;
    if (!long_room(r, have + ZO_READ_CHUNK))
        return -2;
    memcpy(r->longbuf, chunk + r->pos, have);
    r->pos = r->end = 0;
    for (;;) {
        if (!long_room(r, have + ZO_READ_CHUNK))
            return -2;
        ssize_t got = read_some(r->fd, r->longbuf + have, ZO_READ_CHUNK);
        if (got < 0)
            return -1;
        r->got += uint64_t(got);
        const char *lf = static_cast<const char *>(memchr(r->longbuf + have, '\n', size_t(got)));
        have += size_t(got);
        if (lf == nullptr && size_t(got) < ZO_READ_CHUNK) { /* the end, as in refill */
            r->eof = true;
            chunk[0] = '\0';
            return static_cast<long>(have);
        }
        if (lf != nullptr) {
            size_t len = static_cast<size_t>(lf - r->longbuf) + 1;
            r->end = have - len; /* less than the chunk */
            memcpy(chunk, r->longbuf + len, r->end);
            chunk[r->end] = '\0';
            r->eof = size_t(got) < ZO_READ_CHUNK;
            return static_cast<long>(len);
        }
    }
}

long zo_read_line(ZoReader *r, char **line, size_t *text)
{
    for (;;) {
        size_t avail = r->end - r->pos;
        const char *start = chunk + r->pos, *lf;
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
        if (lf != nullptr || (r->eof && avail > 0)) {
            size_t len = lf != nullptr ? static_cast<size_t>(lf - start) + 1 : avail;
            *line = chunk + r->pos;
            *text = nul < len ? nul : zo_declared_text(*line, len);
            r->pos += len;
            return static_cast<long>(len);
        }
        if (r->eof)
            return 0;
        if (r->pos == 0 && r->end == ZO_READ_CHUNK) { /* the chunk holds no line end */
            long len = read_long_line(r);
            if (len > 0) {
                *line = r->longbuf;
                *text = zo_declared_text(r->longbuf, size_t(len));
            }
            return len;
        }
        if (refill(r) != 0)
            return -1;
    }
}

int zo_read_declaration(ZoReader *r)
{
    static const size_t decl = sizeof ZO_DECLARATION - 1;
    while (!r->eof && r->end < decl + 2)
        if (refill(r) != 0)
            return -1;
    if (zo_mo_magic(chunk, r->end))
        return 2;
    const char *lf = static_cast<const char *>(memchr(chunk, '\n', r->end));
    if (lf == nullptr || zo_head_line(chunk, size_t(lf - chunk) + 1, nullptr, nullptr) !=
                             ZO_HEAD_DECLARATION)
        return 0;
    r->pos = static_cast<size_t>(lf - chunk) + 1;
    return 1;
}
