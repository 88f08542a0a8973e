// SPDX-License-Identifier: MIT
/*
** The writer of gettext's compiled catalogues (.mo files), from PO
** messages, as msgfmt compiles them: what `zocat export --mo` writes.
**
** The header entry and every translated entry that is not fuzzy or
** obsolete go in (an entry with an empty msgstr or msgstr[0] is
** untranslated, as for msgfmt), keyed "msgctxt\x04msgid" with a context,
** msgid_plural behind the key's NUL and the forms NUL-separated.  An
** entry marked c-format whose texts hold <inttypes.h> macros
** ("%<PRIu64>") becomes a system-dependent string, which the reader
** expands for its platform: the file is then revision 1, with the
** segments table; else revision 0.  The keys of the static table are
** sorted by their bytes, as the C library's binary search wants them;
** the system-dependent ones, which sort differently on each platform once
** expanded, stay in the messages' order, as msgfmt leaves them.  The hash
** table (the C library's way to the system-dependent strings, which it
** adds once expanded) has room for both kinds.  Little-endian words, as the machines this runs for.
*/
#ifndef ZOCAT_MOWRITE_H
#define ZOCAT_MOWRITE_H

#include <string>
#include <vector>

#include "po.h"

namespace zocat {

/* The .mo file of messages, its bytes. */
std::string mo_file(const std::vector<po::Message> &messages);

} // namespace zocat

#endif
