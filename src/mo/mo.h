/* SPDX-License-Identifier: MIT */
/*
** gettext's compiled catalogues (.mo files), read from memory (mo.cpp).
**
** A .mo file is a header of 32-bit words (in either byte order, told by
** the magic number), two tables of (length, offset) pairs, one for the
** keys and one for their translations, and the strings they point at,
** each followed by a NUL.  Revision 1 adds a table of system-dependent
** segments (the names of <inttypes.h> macros, such as PRIu64) and two
** tables of strings built from static pieces and those segments, which
** the reader expands for the platform it was built for.
**
** Rules of the unit:
**  1. zo_mo_read checks the whole file against its buffer before the sink
**     sees anything: every table, every string and its NUL, every segment
**     reference.  A file that does not hold together gives ZO_EOPEN and no
**     call of the sink (only the bound of rule 4 is checked as the entries
**     are handed).  Nothing outside data[0, size) is ever read, and the
**     work is linear in size.
**  2. Keys are handed as the file holds them (bytes, never converted: the
**     C library compares a program's keys with them byte by byte);
**     translations are converted from the header's charset to UTF-8 with
**     iconv.  The charset is the name after the header's first "charset="
**     (up to a space, tab, line feed or ';'); without one, or for UTF-8,
**     translations are handed as they are, unchecked, as the C library
**     hands them.  A charset iconv does not know fails the read
**     (ZO_ECHARSET) before the sink sees anything.
**  3. An entry the C library's lookups would never find is not handed as
**     an entry: one whose strings name a segment the platform has no
**     expansion for, or whose translation is not valid in its charset.
**     The sink's skip hook hears of it, when the sink has one.
**  4. Bounded: the bytes handed to the sink (keys, plural keys, values and
**     their NULs) are at most ZO_MO_BOUND(size) in all.  The strings of a
**     file must not share bytes beyond its size (their lengths, and those
**     of the system-dependent strings' descriptors, add up to no more),
**     so that without a conversion the entries take at most about twice
**     the file; a conversion that would pass the bound ends the read with
**     ZO_EOPEN, as a hostile file, when entries may have been handed.  The
**     reader's own memory is one arena of its own (he_*), which holds the
**     longest expanded or converted text (twice at most) and is released
**     before zo_mo_read returns, whatever it returns.  A text that must be
**     expanded or converted is thus limited to one arena piece (about
**     4 MB, HE_BLOCK_MAX): a longer one fails the read with ZO_ENOMEM, as
**     the catalogue could not hold it either.
**  5. The texts of an entry live until the sink returns, except those the
**     flags say lie in data itself, which live as long as data does.
**  6. No static state: reads may run in several threads at once.
**     Hidden: nothing here is part of the library's interface.
*/
#ifndef ZOLOCALE_MO_H
#define ZOLOCALE_MO_H

#include <stddef.h>
#include <stdint.h>

#include "private.h"
#include "zolocale/locale.h"

/* The magic number of a .mo file, as a 32-bit word in the file's byte order. */
#define ZO_MO_MAGIC 0x950412deu

/*
** ZO_ECHARSET (zolocale/locale.h): the file's charset is one the C
** library's iconv cannot convert to UTF-8 (the C library's gettext then
** translates nothing of the file).
*/

/* The most bytes zo_mo_read hands to a sink for a file of size bytes. */
#define ZO_MO_BOUND(size) ((size) > SIZE_MAX / 8 ? SIZE_MAX : (size) * 8)

/* zo_mo_read's flags. */
enum {
    /*
    ** Write each system-dependent segment as the PO file spells it, in
    ** angle brackets ("%<PRIu64> bytes"), instead of expanding it: for a
    ** tool that keeps the catalogue independent of the platform.  The 'I'
    ** flag's segment is "I" either way.
    */
    ZO_MO_PO_FORM = 1
};

/* ZoMoEntry's flags. */
enum {
    ZO_MO_KEY_IN_FILE = 1,   /* key and plural point into data */
    ZO_MO_VALUE_IN_FILE = 2, /* value points into data */
    ZO_MO_SYSDEP = 4         /* from the system-dependent tables */
};

/* Why an entry was not handed (ZoMoSink's skip hook). */
enum {
    ZO_MO_SKIP_SEGMENT = 1, /* a segment the platform has no expansion for */
    ZO_MO_SKIP_CHARSET = 2  /* the translation is not valid in the file's charset */
};

/* What a file's header says, handed once, before the first entry. */
struct ZoMoInfo {
    uint32_t revision;    /* the file format revision: major << 16 | minor */
    uint32_t entries;     /* the entries of both kinds in the file; the sink
                             gets at most this many */
    bool swapped;         /* the file's byte order is not the host's */
    const char *header;   /* the translation of the empty key, in data, not
                             converted (the entry of key "" comes converted);
                             null when the file has none */
    size_t header_len;    /* its bytes up to its first NUL */
    const char *charset;  /* the name after the header's first "charset=",
                             in data, not NUL-terminated; null when none */
    size_t charset_len;
    const char *plural;   /* the header from its first "nplurals=" or "plural="
                             on, in data, for zo_plural_compile; null when the
                             header holds neither */
    size_t plural_len;
    bool converts;        /* translations are converted to UTF-8 */
};

/* One entry, as the C library's lookups see it. */
struct ZoMoEntry {
    const char *key;      /* context, 0x04, then key (or the key alone); NUL-terminated */
    size_t key_len;       /* bytes before the NUL */
    const char *plural;   /* the plural key (msgid_plural), NUL-terminated;
                             null for an entry without one */
    size_t plural_len;
    const char *value;    /* the translation's forms, NUL-separated, NUL-terminated */
    size_t value_len;     /* all forms and the NULs between them */
    uint32_t forms;       /* how many forms value holds (1 + its inner NULs) */
    uint32_t flags;       /* ZO_MO_KEY_IN_FILE, ZO_MO_VALUE_IN_FILE, ZO_MO_SYSDEP */
};

/*
** The caller's side of a read.  Each hook returns 0 to go on; anything
** else ends the read, and zo_mo_read returns it.  Any hook may be null,
** and so may the sink itself: a read that only checks the file.
*/
struct ZoMoSink {
    void *ctx;
    int32_t (*info)(void *ctx, const ZoMoInfo *info);
    int32_t (*entry)(void *ctx, const ZoMoEntry *entry);
    /* index: the entry's place, keys table first (0 .. n-1), then the
       system-dependent table (n ..); why: ZO_MO_SKIP_* */
    int32_t (*skip)(void *ctx, uint32_t index, int why);
};

extern "C" {

/* Whether the n bytes at p begin with the .mo magic number, in either byte order. */
ZO_PRIVATE bool zo_mo_magic(const void *p, size_t n);

/*
** Read the .mo file of size bytes at data into sink (see the rules):
** 0 once every entry has been handed; ZO_EOPEN for a file that is not a
** well-formed .mo file or breaks the bound; ZO_ECHARSET for a charset
** iconv cannot convert; ZO_ENOMEM when memory runs out; or the first
** non-zero status of a hook.  flags: 0 or ZO_MO_PO_FORM.
*/
ZO_PRIVATE int32_t zo_mo_read(const char *data, size_t size, unsigned flags,
                              const ZoMoSink *sink);

} /* extern "C" */

#endif /* ZOLOCALE_MO_H */
