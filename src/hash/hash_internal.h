/* SPDX-License-Identifier: MIT */
/*
** The symbol table's pieces that the public calls (hash.cpp) and the
** catalogue share: the chain link, the chain walk, the key hash with its
** length given, and the watched table.
**
** Rules of the unit:
**  1. Each mechanism is written once, here: hsAddSym links with
**     hs_link_head (the loader with hs_link_open and hs_close_link),
**     hsFindSym and hsNextSym walk with hs_walk, hash_pjw hashes with
**     hash_pjw_n, and so does every other caller.
**  2. The table knows nothing above it: a unit that keeps something
**     derived from one table (the catalogue's lookup index) registers the
**     table with hs_watch and asks hs_watching whether it is still the
**     same; the table only forgets it on a change.
**  3. Reading never writes: hs_walk, hash_pjw_n and hs_watching change
**     nothing, so lookups may run from several threads at once.
**  4. Hidden: nothing here is part of the library's interface.
*/
#ifndef ZOLOCALE_HASH_INTERNAL_H
#define ZOLOCALE_HASH_INTERNAL_H

#include "private.h"

#include <stddef.h>
#include <stdint.h>

#include "zolocale/hash.h"

/* The payload behind a link. */
static inline void *hs_payload_of(SymLink *lp)
{
    return reinterpret_cast<char *>(lp) + sizeof(SymLink);
}

/*
** Link lp at the head of chain number chain of tabp and count it: O(1),
** and it hides older equals.  Does not tell the watched table's watcher:
** hsAddSym does that, and the loader links only into a table that nobody
** watches yet.  Inline: the loader links every entry with it.
*/
static inline void hs_link_head(SymTab *tabp, SymLink *lp, uint32_t chain)
{
    SymLink **head = tabp->bucket + chain;
    lp->next = *head;
    lp->pprev = head;
    if (*head != nullptr)
        (*head)->pprev = &lp->next;
    *head = lp;
    tabp->nSyms++;
}

/*
** The loader's linking: lp at the head of chain number chain, counted, as
** hs_link_head links it, but with lp's pprev holding word (a value of the
** loader's own) instead of what points at lp; hs_open_link opens a link
** linked before in the same way.  A table linked so is
** walked along next as any other, but none of its links may be unlinked
** until hs_close_link has given each its pprev back, link by link along
** each chain from its head.  Saves the write into the old head, and
** carries a value from the time a key is read to the pass that closes
** the chains.
*/
static inline void hs_open_link(SymLink *lp, uintptr_t word)
{
    lp->pprev = reinterpret_cast<SymLink **>(word);
}

static inline void hs_link_open(SymTab *tabp, SymLink *lp, uint32_t chain, uintptr_t word)
{
    SymLink **head = tabp->bucket + chain;
    lp->next = *head;
    hs_open_link(lp, word);
    *head = lp;
    tabp->nSyms++;
}

/*
** Close lp, linked by hs_link_open, whose chain's head or previous link's
** next is *prev: its word, with its pprev put back to prev.
*/
static inline uintptr_t hs_close_link(SymLink *lp, SymLink **prev)
{
    uintptr_t word = reinterpret_cast<uintptr_t>(lp->pprev);
    lp->pprev = prev;
    return word;
}

/*
** The first link from lp on along its chain whose payload match(payload)
** accepts, or null.  Inline, so that each caller's match is compiled into
** its own loop.
*/
template <class Match>
static inline SymLink *hs_walk(SymLink *lp, Match match)
{
    for (; lp != nullptr; lp = lp->next)
        if (match(hs_payload_of(lp)))
            return lp;
    return nullptr;
}

/*
** hash_pjw of the n bytes at s (s need not end with a NUL there): h = h *
** 16 + byte, kept to 32 bits.  Inline: the loader hashes every key with it.
*/
static inline uint32_t hash_pjw_n(const char *s, size_t n)
{
    /*
    ** 8 shifts of 4 bits push every earlier byte out, so only the last 8
    ** bytes can affect the result.  For 8 bytes or more the value is their
    ** weighted sum, each byte shifted by 4 bits for every byte after it;
    ** written out, the eight terms do not wait on one another as the
    ** loop's steps do.
    */
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    if (n >= 8) {
        p += n - 8;
        return (uint32_t(p[0]) << 28) + (uint32_t(p[1]) << 24) + (uint32_t(p[2]) << 20) +
               (uint32_t(p[3]) << 16) + (uint32_t(p[4]) << 12) + (uint32_t(p[5]) << 8) +
               (uint32_t(p[6]) << 4) + uint32_t(p[7]);
    }
    uint32_t h = 0;
    for (size_t i = 0; i < n; i++)
        h = (h << 4) + p[i];
    return h;
}

/*
** The watched table: the one table whose changes somebody wants to know
** of.  hs_watch registers tabp (null: none), replacing any other; hsAddSym,
** hsDelSym and a hsMakeTab at its address forget it.  Written only by those
** calls, read by hs_watching.  Atomic (relaxed: it orders nothing else):
** a switch of the catalogue watches its new table while lookups in other
** threads ask about the old one, which is then no longer watched and is
** searched along its chains.
*/
ZO_PRIVATE extern const SymTab *hs_watched;

static inline void hs_watch(const SymTab *tabp)
{
    zo_store<__ATOMIC_RELAXED>(&hs_watched, tabp);
}

/* Whether tabp (not null) is watched, and unchanged since hs_watch. */
static inline bool hs_watching(const SymTab *tabp)
{
    return tabp == zo_load<__ATOMIC_RELAXED>(&hs_watched);
}

#endif /* ZOLOCALE_HASH_INTERNAL_H */
