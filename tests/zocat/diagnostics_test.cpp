// SPDX-License-Identifier: MIT
// zocat's messages never copy input raw: bytes a terminal would act on or
// could not show are escaped, and an echoed text is cut, in warnings and
// errors alike, on every path a message takes.
#include <string>

#include "common.h"
#include "zocat_run.h"

using namespace std::string_literals;
using namespace zocat_run;

namespace {

// Checks how zocat renders untrusted text, first in isolation and then through whole runs of the
// program. A table feeds the same input to three helper functions and compares the exact strings
// they return. The fixture tests then write small catalogs and PO files, run zocat on them and
// compare the output streams in full, so a change of wording, line number or stream fails them.
// The last test also runs msgfmt, where it is found, on the same PO file to confirm the line
// number.
struct EscapeCase {
    const char *what;
    // printable keeps the full length, echoed stops after 80 characters and adds "...", and shown
    // does the same inside double quotes, with the dots after the closing quote. Only shown
    // escapes quotes and backslashes.
    std::string in, printable, echoed, shown;
};

// These must stay above escape_cases: its rows are built from them when the program starts, and
// objects in one source file are initialized in order of definition.
const std::string k79(79, 'k'), k100(100, 'k');

// Literals are split after some hex escapes because \x takes every hex digit that follows:
// "\x96ff" would be one escape. The s suffix on the NUL row keeps the bytes after \0, which a
// plain literal would lose. In the rows with k79 the 80th character is a two-byte letter or an
// escape; it is kept whole and the next one is cut.
const EscapeCase escape_cases[] = {
    {"plain text", "Open file", "Open file", "Open file", "\"Open file\""},
    {"ESC, BEL, DEL and a line end", "a\x1b[31mb\x07\x7f\n", "a\\x1b[31mb\\x07\\x7f\\n",
     "a\\x1b[31mb\\x07\\x7f\\n", "\"a\\x1b[31mb\\x07\\x7f\\n\""},
    {"a NUL byte", "a\0b"s, "a\\x00b", "a\\x00b", "\"a\\x00b\""},
    {"UTF-8 stays, a C1 control does not", "\xc3\x96" "ff \xc2\x9b" "2J \xe2\x82\xac",
     "\xc3\x96" "ff \\xc2\\x9b2J \xe2\x82\xac", "\xc3\x96" "ff \\xc2\\x9b2J \xe2\x82\xac",
     "\"\xc3\x96" "ff \\xc2\\x9b2J \xe2\x82\xac\""},
    {"bytes that are not UTF-8", "caf\xe9 \xc0\xaf \xed\xa0\x80 \xe2\x82",
     "caf\\xe9 \\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82", "caf\\xe9 \\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82",
     "\"caf\\xe9 \\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82\""},
    {"quotes and backslashes are escaped where quoted", "say \"\\n\"", "say \"\\n\"",
     "say \"\\n\"", "\"say \\\"\\\\n\\\"\""},
    {"a long text is cut after 80 characters", k100, k100, k100.substr(0, 80) + "...",
     "\"" + k100.substr(0, 80) + "\"..."},
    {"characters, not bytes, and never inside one", k79 + "\xc3\xa9\xc3\xa9",
     k79 + "\xc3\xa9\xc3\xa9", k79 + "\xc3\xa9...", "\"" + k79 + "\xc3\xa9\"..."},
    {"an escape counts as one character", k79 + "\x1b\x1b", k79 + "\\x1b\\x1b",
     k79 + "\\x1b...", "\"" + k79 + "\\x1b\"..."},
};

TEST(ZocatDiagnostics, EscapesWhatATerminalWouldNotShowAndCutsLongTexts)
{
    for (const EscapeCase &c : escape_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zocat::printable(c.in), c.printable);
        EXPECT_EQ(zocat::echoed(c.in), c.echoed);
        EXPECT_EQ(zocat::shown(c.in), c.shown);
    }
}

// Adds nothing to ZocatTest; it gives the tests below a suite name of their own.
class ZocatMessages : public ZocatTest {};

TEST_F(ZocatMessages, InputIsEscapedInEveryKindOfMessage)
{
    const std::string garbage(5000, 'g');
    write("esc.po", "msgid \"a\"\nmsgstr \"b\" \x1b]0;owned\x07\n");
    write("long.po", "msgid \"a\"\nmsgstr \"b\" " + garbage + "\n");
    // Both lines define the same key, so the check case expects 2 entries and 1 duplicate, while
    // compare counts 1 key.
    write("c1.cat", "K\xc2\x9b" "2J=1\nK\xc2\x9b" "2J=2\n");
    // Here the file name itself holds the ESC byte, and the file is empty so that compare finds
    // the key missing.
    write("c\x1b.cat", "");
    struct {
        // The cut counts the dashes of an option too: "--" and 78 of the g's make up the 80
        // characters.
        std::string args, out, err;
    } cases[] = {
        {"import esc.po", "", "esc.po:2: error: text after the string: '\\x1b]0;owned\\x07'\n"},
        {"import long.po", "",
         "long.po:2: error: text after the string: '" + garbage.substr(0, 80) + "...'\n"},
        {"check c1.cat",
         "c1.cat:2: warning: key \"K\\xc2\\x9b2J\" defined again; this entry hides the one on "
         "line 1\n"
         "c1.cat:1: note: the earlier definition of \"K\\xc2\\x9b2J\" is here\n"
         "c1.cat: 2 entries, 0 skipped, 1 duplicate, 1 warning\n",
         ""},
        {"check 'no\x1b[2Jsuch.cat'", "",
         "zocat: no\\x1b[2Jsuch.cat: cannot open: No such file or directory\n"},
        {"check '--x\x07'", "", "zocat check: unknown option '--x\\x07' (try 'zocat check --help')\n"},
        {"'fr\x1b[0mb'", "", "zocat: unknown command 'fr\\x1b[0mb' (try 'zocat --help')\n"},
        {"check a.cat --" + garbage, "",
         "zocat check: unknown option '--" + garbage.substr(0, 78) + "...' (try 'zocat check --help')\n"},
        {"compare c1.cat 'c\x1b.cat'",
         "c\\x1b.cat: warning: no entry for key \"K\\xc2\\x9b2J\" (c1.cat:2)\n"
         "c\\x1b.cat: 0 of 1 key translated (0.0 %), 1 missing, 0 obsolete, 0 format errors\n",
         ""},
        {"get -d . app 'de\x1b'", "",
         "zocat: cannot load ./app.de\\x1b: cannot open or read the file (No such file or "
         "directory)\n"},
    };
    for (const auto &c : cases) {
        Output r = zocat(c.args);
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

// Reports about a PO file speak its terms: an entry is its msgctxt and
// msgid, a line end is \n, and the line is the one msgfmt names (the
// msgstr's for a translation that does not fit).  An empty form is called
// empty.  Where msgfmt is installed, it names the same line.
TEST_F(ZocatMessages, PoReportsNameTheEntryAndTheLineAsMsgfmtDoes)
{
    const std::string head = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                             "\"Plural-Forms: nplurals=3; plural=n%3;\\n\"\n\n";
    static const struct {
        const char *what, *entry;
        unsigned long line;
        const char *report;
    } cases[] = {
        {"an empty form of a format entry is empty, not an unused argument",
         "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d D\"\n"
         "msgstr[1] \"%d Ds\"\nmsgstr[2] \"\"\n",
         9, "error: entry of msgid \"%d file\" left out: its msgstr[2] is empty"},
        {"a context and a line end, at the msgstr's line",
         "#, c-format\nmsgctxt \"Menu\"\nmsgid \"Quit %d\\n\"\nmsgstr \"\"\n\"%s\\n\"\n",
         9, "error: entry of msgctxt \"Menu\", msgid \"Quit %d\\n\" left out, unsafe as a printf format: "
            "argument 1 is \"%d\" in the key but \"%s\" here"},
    };
    for (const auto &c : cases) {
        write("m.po", head + c.entry);
        Output r = zocat("import m.po");
        EXPECT_EQ(r.err, "m.po:" + std::to_string(c.line) + ": " + c.report + "\n") << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        // Without msgfmt only the comparison is skipped; zocat's own report has been checked by
        // then.
        if (!have_program("msgfmt"))
            continue;
        Output m = run_in(dir, "msgfmt -c -o /dev/null m.po", dir + "/.merr");
        EXPECT_NE(m.status, 0) << c.what;
        // Just the file and line prefix is searched for, since msgfmt words its errors differently
        // and may print more than one.
        EXPECT_NE(m.err.find("m.po:" + std::to_string(c.line) + ": "), std::string::npos)
            << c.what << ": " << m.err;
    }
}

} // namespace
