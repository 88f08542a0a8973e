// SPDX-License-Identifier: MIT
/*
** The zocat commands, one file each: NAME.cpp defines cmd_NAME, which runs
** the command on its parsed arguments, and NAME_usage, its options,
** operands and help.  main.cpp's table of commands names them with a
** one-line summary; `zocat NAME ARG...` parses the arguments by NAME_usage
** and calls cmd_NAME.
**
** A command returns the tool's exit status: 0 nothing found, 1 findings,
** 2 could not run.
*/
#ifndef ZOCAT_COMMANDS_H
#define ZOCAT_COMMANDS_H

#include "common.h"

int cmd_check(const zocat::Args &a);
int cmd_get(const zocat::Args &a);
int cmd_list(const zocat::Args &a);
int cmd_stats(const zocat::Args &a);
int cmd_extract(const zocat::Args &a);
int cmd_import(const zocat::Args &a);
int cmd_export(const zocat::Args &a);
int cmd_compare(const zocat::Args &a);
int cmd_pseudo(const zocat::Args &a);

extern const zocat::Usage check_usage, get_usage, list_usage, stats_usage, extract_usage,
    import_usage, export_usage, compare_usage, pseudo_usage;

#endif
