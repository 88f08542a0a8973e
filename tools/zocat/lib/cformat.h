// SPDX-License-Identifier: MIT
/*
** printf formats as the PO tools judge them: which texts are formats at
** all, and what a report says about a translation that does not fit its
** key (the comparison itself is zolocale/format.hpp's).
*/
#ifndef ZOCAT_CFORMAT_H
#define ZOCAT_CFORMAT_H

#include <string>
#include <string_view>
#include <vector>

#include <zolocale/format.hpp>

namespace zocat {

/*
** Each judge below reads gettext's <inttypes.h> macros ("%<PRIu64>") as
** the directives they expand to on this platform (expand_pri), as the
** loader reads them.
**
** Whether text reads as a printf format: every '%' starts a well-formed
** directive ("%%" included) and its arguments are numbered all or none,
** without a gap or one read as two types (zolocale/format.hpp).
*/
bool parses_as_format(std::string_view text);

/*
** Whether text is a printf format as xgettext decides it (its
** "possible-c-format"): it reads as one and has at least one directive.
** "%b %e %Y" (strftime) and "100%" are none, "%d%%" and "%%" are.
*/
bool is_printf_format(std::string_view text);

/*
** Whether a text with no mark of its own is to be taken for a printf
** format: it is one (is_printf_format), and not every directive of it that
** reads an argument is a percent sign before a word ("99% of the time"
** reads "% o", "100% sure" "% s"), which prose has and formats hardly ever.
*/
bool taken_for_format(std::string_view text);

/*
** Whether printf, called with the arguments that key as a format takes,
** could read an argument that is not there, or one as another type, when
** it takes value as the format: a value that reads an argument more, one
** as another type (a signed and an unsigned integer of one size are alike,
** as va_arg allows), or one as two types.  A value that leaves out only
** trailing arguments (printf ignores those), or whose malformed directives
** read nothing ("99% van", "%-encoding"), cannot.  When it could, *why
** says why (as mismatch_text does).  This is the test for a key that is
** only taken for a format because it reads as one; a key marked c-format
** must fit exactly (zo::format::check).
*/
bool can_misread(std::string_view key, std::string_view value, std::string *why);

/*
** Whether text has one of gettext's %<PRIu64> macros (after flags, width
** and precision too: "%#<PRIx64>", "%016<PRIx64>"), which stand for what
** the target's <inttypes.h> spells.
*/
bool has_pri_macro(std::string_view text);

/*
** The first "<name>" standing in a printf directive of text from *at on,
** as the loader finds them (src/mo/pri.h): its offset in *at, its length
** with the brackets in *n, and whether <inttypes.h> has that macro.
*/
bool find_pri(std::string_view text, size_t *at, size_t *n, bool *known);

/* Whether name is one of <inttypes.h>'s printf macros ("PRIu64", "PRIxPTR"). */
bool is_pri_name(std::string_view name);

/*
** The names of the %<PRI...> macros of text, in order ("PRIu64"), as the
** loader finds them (src/mo/pri.h); false when one of them is no
** macro <inttypes.h> defines ("%<PRIu128>"), its name in *unknown.
*/
bool pri_macros(std::string_view text, std::vector<std::string> *names, std::string *unknown);

/*
** text with its %<PRI...> macros spelt as this platform's <inttypes.h>
** spells them ("%<PRIu64>" as "%lu" on a 64-bit target), as the loader
** expands them: the text a printf format is judged as.
*/
std::string expand_pri(std::string_view text);

/*
** Whether the %<PRI...> macros of the translation s fit those of key: the
** same ones, in any order (strict), or some of them, each as often at
** most (a plural form that may leave arguments out).  Two macros that
** expand alike here may differ on another target (PRIu64 and PRIuPTR),
** so the names are compared, not their expansions; why in *why when not.
*/
bool macros_fit(std::string_view key, std::string_view s, bool strict, std::string *why);

/* What a report says about m, the first difference between a key and a value. */
std::string mismatch_text(const zo::format::Mismatch &m);

} // namespace zocat

#endif
