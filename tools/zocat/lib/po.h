// SPDX-License-Identifier: MIT
/*
** PO files: the reader and the writer of the text format translators and
** their tools work on.
**
** A file is a list of entries, each some comment lines and then keywords
** with strings:
**
**     # a translator's comment
**     #. a comment from the source code
**     #: src/main.c:42 src/menu.c:7
**     #, fuzzy, c-format
**     #| msgid "the previous msgid"
**     msgctxt "menu"
**     msgid "Open %s"
**     msgstr ""
**     "\303\226ffnen %s"
**
** msgid_plural and msgstr[0], msgstr[1]... take the place of msgstr for
** plural forms; entries whose lines start with "#~" are obsolete.  The
** entry with an empty msgid (and no msgctxt) is the header, whose msgstr
** holds "Name: value" lines, Content-Type among them with the charset of
** the file.
**
** The charset is the one the header entry's Content-Type declares,
** wherever the header stands.  Escapes are C's: \n \t \r \a \b \f \v \\
** \", octal \ooo (one to three digits) and hexadecimal \xhh (every hex
** digit that follows), the last two keeping the low eight bits of their
** value.  They give bytes of the file's charset: the reader decodes them
** first and then gives every text in UTF-8, converted with iconv from
** another charset, or checked when the file is in UTF-8 (or declares no
** charset) or ASCII.  The texts a program spells (msgctxt, msgid and
** msgid_plural) are the program's bytes: one made of ASCII bytes only is
** taken byte for byte, not converted, as a charset such as Shift_JIS
** would read '\\' and '~' as the yen sign and the overline; one with other
** bytes whose conversion would change such an ASCII byte is refused (a
** fault, below), since no program spells it so.  A text whose bytes are
** not valid in the charset is no syntax error: its entry is read with a
** fault (see Message), while a
** comment that is not valid is kept as it is.  Any other escape, an
** unterminated string or keywords out of order are syntax errors; the
** reader stops at the first and gives its line.  Lines end with LF (CRs
** before it are dropped) or, in a file without a single LF, with CR.
**
** The writer writes UTF-8 (bytes of a text that are not UTF-8 as octal
** escapes), escapes what a PO string needs escaped, and
** folds long strings and strings with line ends the way gettext's tools do.
** A header read from a file in another charset still names that charset:
** write make_header's instead, or the file will be read wrongly.
*/
#ifndef ZOCAT_PO_H
#define ZOCAT_PO_H

#include <string>
#include <string_view>
#include <vector>

namespace zocat::po {

/* One entry of a PO file, its texts unescaped and in UTF-8. */
struct Message {
    unsigned long line = 0;               /* line of its msgid keyword, from 1 */
    unsigned long msgstr_line = 0;        /* line of its msgstr (or msgstr[0]) keyword */
    std::vector<std::string> comments;    /* "# " translator comments, without the "# " */
    std::vector<std::string> extracted;   /* "#." comments, without the "#. " */
    std::vector<std::string> references;  /* "#:" places, one "file:line" each */
    std::vector<std::string> flags;       /* "#," flags: "fuzzy", "c-format", ... */
    std::vector<std::string> previous;    /* "#|" lines, as written after the "#| " */
    bool has_msgctxt = false;             /* msgctxt given (it may be empty) */
    std::string msgctxt;
    std::string msgid;
    bool has_plural = false;              /* msgid_plural given: msgstr[N] forms */
    std::string msgid_plural;
    std::vector<std::string> msgstr;      /* msgstr, or the forms msgstr[0], [1], ... */
    bool obsolete = false;                /* written with "#~" */
    /*
    ** Why a text of it cannot be taken ("" when all can), and the line: bytes
    ** not valid in the file's charset, the byte 0x04 (which lookups take for
    ** the end of a context) in msgctxt or msgid, or a msgid that the
    ** conversion from the file's charset would spell otherwise than the
    ** program does.
    */
    std::string fault;
    unsigned long fault_line = 0;

    bool has_flag(std::string_view flag) const;
    bool fuzzy() const { return has_flag("fuzzy"); }
    /* The header entry: empty msgid, no msgctxt, not obsolete. */
    bool is_header() const { return msgid.empty() && !has_msgctxt && !obsolete; }
};

/* Why a file could not be read, and where. */
struct Error {
    unsigned long line = 0; /* from 1; 0 when no line is to blame */
    std::string text;       /* "end of line inside a string", ... */
};

/*
** Read the PO file text into *messages (every entry in file order, the
** header and obsolete entries included).  Duplicate entries (the same
** msgctxt and msgid, neither obsolete) are an error, as is an unknown
** charset; bytes not valid in the charset give the entry a fault.  A
** UTF-8 byte order mark at the start is skipped.  False with *err filled (and
** *messages unspecified) on the first error.
*/
bool read(std::string_view text, std::vector<Message> *messages, Error *err);

/*
** Whether text is a PO file by its content, whatever its name: its first
** line that is neither blank nor a comment is a msgid or msgctxt keyword
** and its string (after a UTF-8 byte order mark), which no catalogue line
** that the loader takes is: a plain line holds an "=" and a value after
** it.  (A declared catalogue starts with its declaration: ask is_declared
** first.)
*/
bool looks_like_po(std::string_view text);

/*
** The value of header field name ("Content-Type", matched without regard
** to case) in a header's msgstr, white space around it trimmed; empty when
** there is none.
*/
std::string header_field(std::string_view header, std::string_view name);

/* The charset that a header's Content-Type declares ("" when none). */
std::string header_charset(std::string_view header);

/* ---- Writing ----------------------------------------------------------- */

/* What the writer puts into a header entry. */
struct Header {
    std::string project;  /* Project-Id-Version: what the texts belong to */
    std::string language; /* Language: the locale, e.g. "de_DE"; may be empty in a template */
    bool is_template = false; /* a POT: fuzzy, with the fields msginit fills in left as placeholders */
};

/* The header entry for h: charset UTF-8, no dates (so that output is reproducible). */
Message make_header(const Header &h);

/* s as one PO string: in double quotes, escaped, not folded. */
std::string quote(std::string_view s);

/*
** One entry as PO text, each line ending in a line feed, no blank line
** after it: comments, references, flags, previous lines, then the
** keywords, strings folded at 79 columns and after each line end.
*/
std::string write_message(const Message &m);

/* A whole file: the entries one after another, a blank line between two. */
std::string write_file(const std::vector<Message> &messages);

} // namespace zocat::po

#endif
