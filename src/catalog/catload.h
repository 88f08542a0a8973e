/* SPDX-License-Identifier: MIT */
/*
** The catalogue loader (catload.cpp): a catalogue file parsed into a
** table, from what the reader (catread.h) cuts.
**
** Rules of the unit:
**  1. The table is the one hsMakeTab, hsNewSym and hsAddSym would build
**     from the file read piece by piece (catparse/catparse.h): the same
**     arena blocks, the same pieces at the same places, the same chains.
**  2. A load has the table's arena to itself, and loads run one at a time.
**  3. It knows nothing of where the table goes: the catalogue value
**     (catalog.h) owns it once it is loaded.
*/
#ifndef ZOLOCALE_CATLOAD_H
#define ZOLOCALE_CATLOAD_H

#include "private.h"

#include <stdint.h>
#include <string.h>

#include "plural/plural.h"
#include "zolocale/hash.h"
#include "zolocale/locale.h"

/* The chain count of every catalogue table. */
#define ZO_CATALOG_CHAINS 211u

/*
** Read the catalogue file open on fd, of size bytes (as fstat gave it when
** the file was opened), to its end into the empty catalogue
** table tabp, whose arena the load has to itself; *rule gets the plural
** rule the file gives (length 0: n != 1, for plain files and files without
** a rule or with a malformed one).  0 at the end of the file; ZO_ENOMEM
** when an entry cannot be had; ZO_EOPEN on a read error.
**
** With *hashed set, the chains come out open (hs_link_open), each link's
** word the index hash of its key: zo_index_install closes them, and must
** be called for the table before anything else uses it (a failed load's
** table is released without).
*/
ZO_PRIVATE int32_t zo_load_table(int fd, uint64_t size, SymTab *tabp, ZoPlural *rule,
                                 bool *hashed);

/*
** A plural entry of a declared file holds its forms NUL-separated in its
** value, and the byte length of the forms (their NULs between them
** included, the last NUL not) in a 32-bit word between the MsgEntry and
** the key; every other entry has its key right behind the MsgEntry.  The
** value still follows the key's NUL directly, as the index needs.
*/
static inline bool zo_entry_is_plural(const MsgEntry *e)
{
    return e->key != reinterpret_cast<const char *>(e + 1);
}

/* The bytes of a plural entry's forms (zo_entry_is_plural). */
static inline uint32_t zo_entry_forms_size(const MsgEntry *e)
{
    uint32_t nb;
    memcpy(&nb, e + 1, sizeof nb);
    return nb;
}

#endif /* ZOLOCALE_CATLOAD_H */
