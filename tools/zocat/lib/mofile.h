// SPDX-License-Identifier: MIT
/*
** gettext's compiled catalogues (.mo files) as zocat's readers see them,
** through the library's own .mo reader: each entry as the PO file that
** msgfmt compiled would give it.  System-dependent strings keep their PO
** spelling ("%<PRIu64> bytes", marked c-format), so that a catalogue
** made of them does not depend on the platform zocat runs on; texts are
** in UTF-8, keys as the file holds them.
*/
#ifndef ZOCAT_MOFILE_H
#define ZOCAT_MOFILE_H

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "catfile.h"
#include "po.h"

namespace zocat {

/* Whether text begins with the .mo magic number (either byte order). */
bool is_mo(std::string_view text);

/*
** The entries of the .mo file text (read from path) as PO messages, the
** header first when the file has one; an entry whose translation is not
** valid in the file's charset gets a fault, as the PO reader gives it.
** False with *err filled when the file cannot be read as a .mo file.
*/
bool read_mo_messages(const char *path, std::string_view text, std::vector<po::Message> *messages,
                      po::Error *err);

/*
** PO or .mo text as PO messages: read_mo_messages for a .mo file, else
** po::read.
*/
bool read_messages(const char *path, std::string_view text, std::vector<po::Message> *messages,
                   po::Error *err);

/*
** The entries of the .mo file text as a catalogue's entries (the header
** left out, as an import leaves it out), numbered from 1 in file order
** in place of lines; *info gets the header's plural rule, and says the
** catalogue is declared (what an import of it would make).  False, after
** saying why on stderr, when the file cannot be read as a .mo file.
*/
bool read_mo_entries(const char *path, std::string_view text, std::vector<CatEntry> *out,
                     CatInfo *info, bool expanded = false);

/*
** What the library's loader makes of the .mo file text: 0 when it loads,
** else the status zo_setlocale returns for it (ZO_EOPEN for a damaged
** file, ZO_ECHARSET, ZO_ENOMEM).  expanded above: the system-dependent
** strings expanded for this platform, as the loader has them, instead of
** their PO spelling.
*/
int32_t mo_load_status(std::string_view text);

} // namespace zocat

#endif
