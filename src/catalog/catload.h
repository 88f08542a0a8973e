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

#include "private.h"

#include <stdint.h>
#include <string.h>

#include "plural/plural.h"
#include "zolocale/hash.h"
#include "zolocale/locale.h"

/* The chain count of every catalogue table. */
#define ZO_CATALOG_CHAINS 211u

/*
** Read the catalogue file open on fd to its end into the empty catalogue
** table tabp, whose arena the load has to itself.  0 at the end of the
** file; ZO_ENOMEM when an entry cannot be had; ZO_EOPEN on a read error.
*/
ZO_PRIVATE int32_t zo_read_catalog(int fd, SymTab *tabp);

/*
** The current catalogue's plural rule, in zero-filled static storage (the
** rule n != 1 until a load installs another).  Written only by loads and
** unloads; lookups only read it.
*/
ZO_PRIVATE extern ZoPlural zo_catrule;

/*
** The current rule's form for each count below ZO_FORM_TABLE, filled when
** the rule is installed (only for a rule with code: the n != 1 rule needs
** none), so that the usual small counts cost one read, not an evaluation.
*/
#define ZO_FORM_TABLE 256u
ZO_PRIVATE extern uint8_t zo_catforms[ZO_FORM_TABLE];

/* The current rule's form index for the count n (zo_catrule, zo_catforms). */
static inline unsigned long zo_rule_form(unsigned long n)
{
    if (zo_catrule.length == 0)
        return n != 1;
    return n < ZO_FORM_TABLE ? zo_catforms[n] : zo_plural_eval(&zo_catrule, n);
}

/*
** After a successful zo_read_catalog: make the rule the file gave (n != 1
** when none) the current one.  zo_read_catalog itself never touches
** zo_catrule, so a failed load keeps the previous rule.
*/
ZO_PRIVATE void zo_rule_install(void);

/* Back to the rule n != 1 (an unload). */
ZO_PRIVATE void zo_rule_reset(void);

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
