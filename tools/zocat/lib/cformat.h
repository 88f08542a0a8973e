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
** Whether text reads as a printf format as msgfmt -c reads one: every '%'
** starts a valid directive ("%%" included; gettext's %<PRIu64> macros
** too, which the judge reads by name) and its arguments are numbered all
** or none, without a gap or one read as two types (the judge's
** zo::format::msgfmt_valid).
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
** The two questions every command asks of a translation, answered by
** zolocale/format.hpp's judge (the one the C++ header's calls use too):
**  - can_misread: can printf, called with the arguments of key, misread
**    them when value is its format?  import refuses exactly these, for
**    every entry whatever its flags: a translation that reads no argument
**    is always safe, so a key that is no format ("Thermostat") takes only
**    prose whose '%' signs read nothing;
**  - msgfmt_refuses: would msgfmt -c refuse value for key in an entry
**    marked c-format?  compare reports and export marks fuzzy exactly
**    these; strict is false for a plural form that the rule picks for few
**    counts (Rule::often), which may leave out the last arguments.
** Both say why in *why when the answer is yes.
*/
bool can_misread(std::string_view key, std::string_view value, std::string *why);
bool msgfmt_refuses(std::string_view key, std::string_view value, bool strict, std::string *why);

/* What a report says about a verdict of the judge. */
std::string verdict_text(const zo::format::Verdict &v);

/* What an entry's flags say about it as a C format: the last of contradictory flags counts. */
enum class CFormat { unset, yes, possible, no };
CFormat c_format_flag(const std::vector<std::string> &flags);

/*
** Whether text has one of gettext's %<PRIu64> macros (after flags, width
** and precision too: "%#<PRIx64>", "%016<PRIx64>"), which stand for what
** the target's <inttypes.h> spells.
*/
bool has_pri_macro(std::string_view text);

/*
** The first "<name>" standing in a printf directive of text from *at on,
** as the loader finds them (src/mo/pri.h): its offset in *at, its length
** with the brackets in *n, and whether <inttypes.h> has that macro.  Go
** on from *at + *n after a known one, from *at + 1 after another.
*/
bool find_pri(std::string_view text, size_t *at, size_t *n, bool *known);

/* Whether name is one of <inttypes.h>'s printf macros ("PRIu64", "PRIxPTR"). */
bool is_pri_name(std::string_view name);

/*
** The names of the %<PRI...> macros of text, in order ("PRIu64"), as the
** loader finds them; false when one of them is no macro <inttypes.h>
** defines ("%<PRIu128>"), its name in *unknown.
*/
bool pri_macros(std::string_view text, std::vector<std::string> *names, std::string *unknown);

/*
** text with its %<PRI...> macros spelt as this platform's <inttypes.h>
** spells them ("%<PRIu64>" as "%lu" on a 64-bit target), as the loader
** expands them.
*/
std::string expand_pri(std::string_view text);

/*
** can_misread for a catalogue that serves every target: key and value
** with their %<PRI...> macros spelt as the C library of a 32-bit target
** (armhf: PRIu64 "llu", PRIuPTR "u") and then of a 64-bit one (x86-64,
** aarch64: "lu" both) spells them, so that a translation that reads
** PRIuPTR where its key reads PRIu64, alike on this machine, is caught.
** Texts without such macros are judged once, as they are.
*/
bool can_misread_anywhere(std::string_view key, std::string_view value, std::string *why);

/* What a report says about m, the first difference between a key and a value. */
std::string mismatch_text(const zo::format::Mismatch &m);

} // namespace zocat

#endif
