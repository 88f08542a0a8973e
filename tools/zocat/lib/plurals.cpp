// SPDX-License-Identifier: MIT
// Plural rules compiled by the library's compiler (see plurals.h).
#include "plurals.h"

#include <string.h>

#include "plural.h"

namespace zocat {

namespace {

const char *status_text(ZoPluralStatus s)
{
    switch (s) {
    case ZO_PLURAL_OK: return "";
    case ZO_PLURAL_NO_NPLURALS: return "no nplurals= with a number";
    case ZO_PLURAL_BAD_NPLURALS: return "nplurals is 0 or too large";
    case ZO_PLURAL_NO_PLURAL: return "no plural=";
    case ZO_PLURAL_SYNTAX: return "the plural expression is malformed";
    case ZO_PLURAL_TRAILING: return "text after the plural expression";
    case ZO_PLURAL_TOO_DEEP: return "the plural expression is nested too deep";
    case ZO_PLURAL_TOO_LONG: return "the plural expression is too long";
    }
    return "malformed";
}

const ZoPlural *program_of(const Rule &r)
{
    return reinterpret_cast<const ZoPlural *>(r.program.data());
}

} // namespace

unsigned long Rule::index(unsigned long n) const
{
    return zo_plural_eval(program_of(*this), n);
}

Rule compile_rule(std::string_view text)
{
    Rule r;
    r.program.assign(sizeof(ZoPlural), 0);
    ZoPlural *p = reinterpret_cast<ZoPlural *>(r.program.data());
    if (!text.empty()) {
        ZoPluralStatus s = zo_plural_compile(p, text.data(), text.size(), nullptr);
        r.ok = s == ZO_PLURAL_OK;
        r.error = status_text(s);
    }
    r.nplurals = zo_plural_forms(p);
    std::vector<unsigned> uses(r.nplurals);
    for (unsigned long n = 0; n <= 1000; n++) {
        unsigned long i = zo_plural_eval(p, n);
        if (i < uses.size())
            uses[i]++;
    }
    for (unsigned u : uses)
        r.often.push_back(u >= 5);
    return r;
}

} // namespace zocat
