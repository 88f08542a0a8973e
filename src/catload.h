/* SPDX-License-Identifier: MIT */
/*
** The catalogue loader: a catalogue file read into a table.
**
** Rules of the unit:
**  1. The table is the one hsMakeTab, hsNewSym and hsAddSym would build
**     from the file read piece by piece (catparse/catparse.h): the same
**     arena blocks, the same pieces at the same places, the same chains.
**  2. A load has the table's arena to itself, and loads run one at a time.
**  3. Hidden: nothing here is part of the library's interface.
*/
#ifndef ZOLOCALE_CATLOAD_H
#define ZOLOCALE_CATLOAD_H

#include <stdint.h>

#include "zolocale/hash.h"

/* The chain count of every catalogue table. */
#define ZO_CATALOG_CHAINS 211u

/*
** Read the catalogue file open on fd to its end into the empty catalogue
** table tabp, whose arena the load has to itself.  0 at the end of the
** file; ZO_ENOMEM when an entry cannot be had; ZO_EOPEN on a read error.
*/
int32_t zo_read_catalog(int fd, SymTab *tabp);

#endif /* ZOLOCALE_CATLOAD_H */
