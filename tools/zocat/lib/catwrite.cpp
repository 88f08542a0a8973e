// SPDX-License-Identifier: MIT
// The one writer of catalogue files (see catwrite.h).
#include "catwrite.h"

#include "catparse.h"
#include "spelling.h"

namespace zocat {

namespace {

/* Whether a plain line holds e: no context, no plural forms, and a line that loads back as it. */
bool plain_entry(const CatEntry &e)
{
    return !e.has_plural && e.forms.size() == 1 && e.key.find('\x04') == std::string::npos &&
           plain_holds(e.key, e.forms[0]);
}

} // namespace

CatalogueText catalogue_text(const std::vector<CatEntry> &entries, const CatalogueHead &head)
{
    CatalogueText out;
    bool plain = true, plurals = false;
    for (const CatEntry &e : entries) {
        plurals = plurals || e.has_plural;
        plain = plain && plain_entry(e);
    }
    plain = plain && !head.declared && !head.inttypes;
    out.declared = !plain;
    if (plain) {
        out.text = head.comment;
    } else {
        out.text = ZO_DECLARATION "\n";
        if (head.inttypes)
            out.text += ZO_INTTYPES "\n";
        out.text += head.comment;
        out.has_rule = (plurals || head.declared) && !head.rule.empty();
        if (out.has_rule)
            out.text += ZO_PLURAL_PREFIX + head.rule + "\n";
    }
    std::string line;
    for (size_t i = 0; i < entries.size(); i++) {
        const CatEntry &e = entries[i];
        bool held = plain ? catalogue_line(e.key, e.forms[0], &line)
                          : declared_line(e.key, e.has_plural ? &e.plural : nullptr, e.forms, &line);
        if (held)
            out.text += line + "\n";
        else
            out.lost.push_back(i);
    }
    return out;
}

} // namespace zocat
