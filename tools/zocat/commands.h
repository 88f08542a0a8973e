// SPDX-License-Identifier: MIT
/*
** The zocat commands.  Each is called with argv[0] its name and its
** arguments after it, and returns the tool's exit status: 0 nothing found,
** 1 findings, 2 could not run.
*/
#ifndef ZOCAT_COMMANDS_H
#define ZOCAT_COMMANDS_H

int cmd_check(int argc, char **argv);
int cmd_get(int argc, char **argv);
int cmd_list(int argc, char **argv);
int cmd_stats(int argc, char **argv);
int cmd_extract(int argc, char **argv);
int cmd_import(int argc, char **argv);
int cmd_export(int argc, char **argv);
int cmd_compare(int argc, char **argv);
int cmd_pseudo(int argc, char **argv);

#endif
