// SPDX-License-Identifier: MIT
/*
** The one writer of catalogue files, for every command that makes one
** (import, pseudo, extract --catalog, list): plain key=value lines when
** every entry fits one, else a declared catalogue (its first line
** "#zolocale escapes") with a line of escapes per entry.
*/
#ifndef ZOCAT_CATWRITE_H
#define ZOCAT_CATWRITE_H

#include <stddef.h>

#include <string>
#include <vector>

#include "catfile.h"

namespace zocat {

/* What goes around the entries. */
struct CatalogueHead {
    std::string comment; /* comment lines ("# ...\n") before the entries, or "" */
    std::string rule;    /* the #plural rule of a declared file with plural entries, or "" */
    bool declared = false; /* declared whatever the entries, its rule written even without plurals */
    bool inttypes = false; /* declared, its second line #zolocale inttypes: the loader expands
                              the entries' %<PRI...> macros */
};

/* A catalogue file's text, and what the writer made of it. */
struct CatalogueText {
    std::string text;          /* every line with its line feed */
    bool declared = false;     /* a declared file */
    bool has_rule = false;     /* with head.rule as its #plural line */
    std::vector<size_t> lost;  /* the entries no line holds (an empty key, a NUL byte), in order */
};

/*
** The catalogue of entries (key with its context joined, plural key and
** forms; the value is the first form), in their order.  Plain when every
** entry is a plain one (no context, no plural, a line holds it) and
** head.declared is not set; else declared: the declaration, head.comment,
** then the rule when head.rule is not empty and some entry has a plural
** or head.declared is set.  An entry that no line holds is
** left out and named in lost.
*/
CatalogueText catalogue_text(const std::vector<CatEntry> &entries, const CatalogueHead &head);

} // namespace zocat

#endif
