/* SPDX-License-Identifier: MIT */
/*
** Catalogue reading (catread.cpp): a catalogue file read in large chunks
** with read(2) and cut into what the loader parses, without looking at
** what the bytes mean.
**
** Rules of the unit:
**  1. Two ways of cutting: into the pieces a line-by-line reader with a
**     2048-byte buffer would get (plain files: at most 2046 bytes each,
**     ending after a line feed), or into whole lines however long
**     (declared files).  Either way every piece or line handed out ends in
**     readable bytes: a NUL right behind the bytes read, and
**     ZO_PIECE_SLACK more for the block searches.
**  2. One read call, one EINTR loop (read_some), for the chunk and for the
**     long lines alike.
**  3. The chunk is static and reads run one at a time, as loads do; a line
**     longer than the chunk goes into a mapping of its own, released by
**     zo_read_end.
*/
#ifndef ZOLOCALE_CATREAD_H
#define ZOLOCALE_CATREAD_H

#include <stddef.h>
#include <stdint.h>

#include "private.h"

/* Bytes read at once: several pieces of the largest size. */
#define ZO_READ_CHUNK (16 * 1024)

/* A file being read: the part of the chunk not yet handed out, and more. */
struct ZoReader {
    int fd;
    char *chunk;      /* the static chunk: chunk[pos..end) is read, not yet cut */
    size_t pos, end;
    bool eof;         /* the file has ended: nothing more to read */
    char *longbuf;    /* a line longer than the chunk, in a mapping of its own */
    size_t longcap;
    uint64_t got;     /* bytes read from the file so far */
};

/* Start reading the file open on fd; nothing is read yet. */
ZO_PRIVATE void zo_read_begin(ZoReader *r, int fd);

/* Give back what the read took beyond the chunk (a long line's mapping). */
ZO_PRIVATE void zo_read_end(ZoReader *r);

/*
** The bytes read and not yet handed out, ended by a NUL (and the slack of
** rule 1): the loader parses the usual line in place and then takes it
** with zo_read_skip.
*/
static inline char *zo_read_at(const ZoReader *r)
{
    return r->chunk + r->pos;
}

/* The bytes of the file handed out or taken so far. */
static inline uint64_t zo_read_done(const ZoReader *r)
{
    return r->got - (r->end - r->pos);
}

/* Take the n bytes at zo_read_at, which the caller has used. */
static inline void zo_read_skip(ZoReader *r, size_t n)
{
    r->pos += n;
}

/*
** The next piece: up to and including the next line feed, at most
** ZO_LINE_LIMIT - 1 bytes, or what is left before the end of the file.
** Returns its length (0: no piece is left), or -1 on a read error.
*/
ZO_PRIVATE long zo_read_piece(ZoReader *r, char **piece);

/*
** The next whole line of a declared file, its line feed included (the
** last line may lack one): its length, 0 when none is left, -1 on a read
** error, -2 without memory for a long line.  *text gets the length of its
** text (zo_declared_text).
*/
ZO_PRIVATE long zo_read_line(ZoReader *r, char **line, size_t *text);

/*
** Whether the file starts with the declaration line: if so, that line is
** taken and 1; 2 when it starts with the magic number of a .mo file (in
** either byte order: no text file starts so); 0 when it is plain, -1 on a
** read error.  The first read makes the chunk hold at least the
** declaration's length, or the whole file.
*/
ZO_PRIVATE int zo_read_declaration(ZoReader *r);

#endif /* ZOLOCALE_CATREAD_H */
