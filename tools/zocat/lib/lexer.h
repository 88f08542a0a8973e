// SPDX-License-Identifier: MIT
/*
** The C and C++ source lexer of `zocat extract`: it finds the calls of a
** set of names in a source text and hands back, for each call, the string
** literal that is its first argument, decoded to the bytes the compiled
** program passes.
**
** The lexer follows the translation phases that matter for this: line
** splices (backslash-newline) are removed everywhere except inside raw
** strings, comments are white space, preprocessor lines are their own
** context, string and character literals are read with every prefix,
** pp-numbers keep their digit separators, and adjacent string literals are
** joined.  It is a pure function over a buffer: it reads only the n bytes
** it is given (no terminating NUL is needed), and it finishes in time
** linear in n on any input.
**
** What counts as a call: a name token, then "(" in the same context.  A
** member call (obj.name, p->name) and a qualified one (ns::name) count too.
** Which arguments hold the key, its plural and its context is the name's
** Keyword (xgettext's -k syntax: NAME:1, NAME:1,2, NAME:1c,2, NAME:3).  An
** argument is taken only when it consists of string literals alone (the
** printf macros of <inttypes.h> may stand between them: "%" PRIu64 " B"
** is the text "%<PRIu64> B", as the PO tools spell it);
** anything else (a variable, "a" + 1, c ? "a" : "b") gives a warning and
** no key, except inside a preprocessor line, where a macro's parameters
** are forwarded (#define _(s) zo_getsymbol(s)), and except where the
** argument looks like a parameter declaration (const char *tr(const char
** *s)): neither of those is a look-up.
**
** The comments before a key are its translators' notes, as xgettext takes
** them: comments pile up until a line ends that has code after the last
** of them, and a key gets the pile that stands when its first string
** literal is read.  So a comment on the lines just before the call, or
** before it on its line, or after the code of a line before (blank lines
** between count for nothing), is the key's; one followed by a line of
** other code is not.
*/
#ifndef ZOCAT_LEXER_H
#define ZOCAT_LEXER_H

#include <stddef.h>

#include <string>
#include <vector>

namespace zocat {

/* A name whose calls are look-ups, and where their texts stand (arguments count from 1). */
struct Keyword {
    std::string name;
    unsigned key = 1;     // the argument that is the key (msgid)
    unsigned plural = 0;  // the plural key's argument, 0 for none
    unsigned context = 0; // the context's argument, 0 for none
};

/*
** The keyword that a -k value names: NAME alone (its first argument), or
** NAME: and up to three argument numbers separated by commas, the key, then
** the plural key, and one of them followed by 'c' for the context
** (NAME:1c,2,3).  False with the reason in *why for anything else.
*/
bool parse_keyword(const std::string &text, Keyword *k, std::string *why);

/* One call of a looked-up name whose texts are string literals. */
struct SourceKey {
    std::string name;     // the name called
    std::string key;      // the literal's bytes, escapes decoded, pieces joined
    unsigned long line = 0; // line of the key's first piece (1 = the first)
    bool has_plural = false, has_context = false;
    std::string plural;   // the plural key, when has_plural
    std::string context;  // the context, when has_context
    // The comments before the key, as xgettext's --add-comments attaches
    // them: each line of each comment, trimmed, in order (comment_lines).
    std::vector<std::string> comments;
    size_t token = 0;     // the key's first piece among the tokens of the text
};

/* Something the lexer found wrong or doubtful, at a line of the text. */
struct SourceWarning {
    unsigned long line;
    std::string text;
};

/* Everything one source text gives, each list in the order of the text. */
struct SourceScan {
    std::vector<SourceKey> keys;
    std::vector<SourceWarning> warnings;
};

/*
** The calls of the keywords among the n bytes at text.  Names are matched
** whole and exactly (of two keywords with one name the later counts); the
** text need not be NUL-terminated and may hold NUL bytes, which are
** ordinary bytes outside literals.
*/
SourceScan scan_source(const char *text, size_t n, const std::vector<Keyword> &keywords);

/* The same for names whose key is their first argument. */
SourceScan scan_source(const char *text, size_t n, const std::vector<std::string> &names);

/* True when s is a C identifier (letters, digits, '_', not a digit first). */
bool is_identifier(const std::string &s);

} // namespace zocat

#endif
