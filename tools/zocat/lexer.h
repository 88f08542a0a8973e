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
** The first argument is a key only when it consists of string literals
** alone; anything else (a variable, "a" + 1, c ? "a" : "b") gives a
** warning, except inside a preprocessor line, where a macro's parameters
** are forwarded (#define _(s) zo_getsymbol(s)), and except where the
** argument looks like a parameter declaration (const char *tr(const char
** *s)): neither of those is a look-up.
*/
#ifndef ZOCAT_LEXER_H
#define ZOCAT_LEXER_H

#include <stddef.h>

#include <string>
#include <vector>

namespace zocat {

/* One call of a looked-up name whose first argument is a string literal. */
struct SourceKey {
    std::string name;   // the name called
    std::string key;    // the literal's bytes, escapes decoded, pieces joined
    unsigned long line; // line of the literal's first piece (1 = the first)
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
** The calls of the names in `names` among the n bytes at text.  Names
** are matched whole and exactly; the text need not be NUL-terminated and
** may hold NUL bytes, which are ordinary bytes outside literals.
*/
SourceScan scan_source(const char *text, size_t n, const std::vector<std::string> &names);

/* True when s is a C identifier (letters, digits, '_', not a digit first). */
bool is_identifier(const std::string &s);

} // namespace zocat

#endif
