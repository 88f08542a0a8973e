/* SPDX-License-Identifier: MIT */
// Catalogue lines whose keys and values only load back when quoted, or
// when left alone: the round trips of the tool's listing and export start
// from them and add their own cases.
#ifndef ZOLOCALE_TESTS_TRICKY_CATALOGUE_H
#define ZOLOCALE_TESTS_TRICKY_CATALOGUE_H

#include <string>

inline const std::string tricky_catalogue =
    "Open=\xc3\x96" "ffnen\r\n"
    "Save = Speichern\n"
    "  #Help=Hilfe\n"
    "'a=b'=x\n"
    "' lead'=v\n"
    "\"'q\"=single quote first\n"
    "'\"dq'=double quote first\n"
    "'Open2'='\xc3\x96" "ffnen' trailing text\n"
    "Q1=\"it's\"\n"
    "Q2='say \"hi\"'\n"
    "Q4=' \"x\"'\n"
    "Q5=  'x'\n"
    "CR='a\rb'\n"
    "Dup=first\n"
    "Dup=second\n"
    "tab=\tvalue\t\n"
    "both=\"'\"x\n"
    "hash=#no comment\n";

#endif
