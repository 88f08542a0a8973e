// SPDX-License-Identifier: MIT
/*
** Plural rules as the tool judges them: compiled by the library's own
** compiler, so that the tool's idea of a rule is the loader's.
*/
#ifndef ZOCAT_PLURALS_H
#define ZOCAT_PLURALS_H

#include <string>
#include <string_view>
#include <vector>

namespace zocat {

struct Rule {
    bool ok = false;          /* the text compiled; otherwise the n != 1 rule stands */
    std::string error;        /* why not, when not ok */
    unsigned nplurals = 2;
    std::vector<bool> often;  /* per form: picked for five counts or more of 0..1000 */
    unsigned long index(unsigned long n) const;
    std::vector<unsigned char> program; /* the compiled rule */
    unsigned long largest = 0; /* the largest index the expression gives for 0..1000 */
    bool divides_by_zero = false; /* for one of those counts */
    unsigned long zero_at = 0;    /* the first such count */
};

/*
** The rule of a Plural-Forms value (the n != 1 rule when text is empty).
** A form that is not often (picked for fewer than five counts of 0 to
** 1000: the singular of most languages, French's 0 and 1) may leave
** printf arguments out, as msgfmt -c has it.
*/
Rule compile_rule(std::string_view text);

/*
** The plural checks of msgfmt -c, each "" when it passes, else the error:
** the rule's range (the expression, evaluated for the counts 0 to 1000,
** gives an index of nplurals or more, or divides by zero), and one entry's number of forms
** under the rule (as many as it declares; a catalogue without a rule has
** the n != 1 rule, a PO file without Plural-Forms is refused by import).
*/
std::string range_error(const Rule &r);
std::string forms_error(const Rule &r, size_t forms);

} // namespace zocat

#endif
