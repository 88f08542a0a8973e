// SPDX-License-Identifier: MIT
// Plural rules compiled by the library's compiler (see plurals.h).
#include "plurals.h"

#include <stdint.h>
#include <string.h>

#include <string>

#include "common.h"
#include "plural.h"

namespace zocat {

namespace {

// Compiles a Plural-Forms value into a Rule and probes it over the counts 0 to 1000, so that
// range_error and forms_error judge stored results without evaluating again. compile_rule lays the
// compiled program in Rule::program, then fills largest, divides_by_zero, zero_at and often from
// it. Rule::index evaluates those same bytes later, so it needs a Rule that compile_rule has
// filled.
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

// The program is held as plain bytes, so plurals.h need not include plural.h.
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
    // Sized before p is taken: resizing the vector later could leave p dangling.
    r.program.assign(sizeof(ZoPlural), 0);
    ZoPlural *p = reinterpret_cast<ZoPlural *>(r.program.data());
    // Empty text leaves ok false and error empty, which tells it apart from a rule that failed to
    // compile.
    if (!text.empty()) {
        ZoPluralStatus s = zo_plural_compile(p, text.data(), text.size(), nullptr);
        r.ok = s == ZO_PLURAL_OK;
        r.error = status_text(s);
    }
    r.nplurals = zo_plural_forms(p);
    if (r.ok) {
        /* The same program, free to give any index: the expression's own range. */
        ZoPlural raw = *p;
        raw.nplurals = UINT32_MAX;
        for (unsigned long n = 0; n <= 1000; n++) {
            unsigned long i = zo_plural_eval(&raw, n);
            // With nplurals=2 and plural=n%3, largest ends as 2, which range_error reports because
            // 2 is not below 2.
            r.largest = i > r.largest ? i : r.largest;
        }
        /*
        ** A division by zero ends the evaluation with form 0, as a genuine 0
        ** does; (EXPRESSION)+1 is never 0 otherwise, so it tells them apart.
        */
        size_t at = text.find("plural="); /* where the compiler finds it ("nplurals=" is not it) */
        if (at != std::string_view::npos) {
            std::string_view expr = text.substr(at + 7);
            // The explicit length 3 makes the NUL one of the end bytes.
            expr = expr.substr(0, expr.find_first_of(std::string_view(";\n\0", 3)));
            // Without the parentheses, n != 1 would become n != 1+1, another condition altogether.
            std::string shifted = "nplurals=1; plural=(" + std::string(expr) + ")+1;";
            ZoPlural plus;
            if (zo_plural_compile(&plus, shifted.data(), shifted.size(), nullptr) == ZO_PLURAL_OK) {
                plus.nplurals = UINT32_MAX;
                // Stops at the first hit, so zero_at is the smallest such count: 2 for 10/(n-2).
                for (unsigned long n = 0; n <= 1000 && !r.divides_by_zero; n++)
                    if (zo_plural_eval(&plus, n) == 0) {
                        r.divides_by_zero = true;
                        r.zero_at = n;
                    }
            }
        }
    }
    // Done for a failed rule too. Under n != 1, form 0 is picked once and form 1 1000 times, so
    // often is {false, true}.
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

std::string range_error(const Rule &r)
{
    if (r.ok && r.divides_by_zero)
        return format("the plural expression divides by zero for n = %lu: lookups show form 0 then",
                      r.zero_at);
    // A rule that did not compile passes here, its reason being in error.
    if (!r.ok || r.largest < r.nplurals)
        return "";
    return format("nplurals = %u but the plural expression gives values as large as %lu: lookups "
                  "show form 0 for those counts", r.nplurals, r.largest);
}

std::string forms_error(const Rule &r, size_t forms)
{
    if (forms == r.nplurals)
        return "";
    return format("%zu plural %s, and the plural rule declares nplurals = %u", forms,
                  forms == 1 ? "form" : "forms", r.nplurals);
}

} // namespace zocat
