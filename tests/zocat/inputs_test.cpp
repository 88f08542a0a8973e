// SPDX-License-Identifier: MIT
// Inputs that zocat refuses or carries, never changes in silence: the
// context byte 0x04 inside a msgctxt or msgid, msgids in a charset that
// reads ASCII bytes otherwise (Shift_JIS), PO files known by their content
// wherever a template or a catalogue is expected, and an entry too large
// for the loader.  Where gettext's msgfmt is installed, its verdict on the
// same file stands beside zocat's.

#include <string>

#include "charset.h"
#include "zocat_run.h"

using namespace zocat_run;

namespace {

const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

class ZocatInputs : public ZocatTest {
protected:
    // msgfmt -c's verdict on file: its exit status and standard error.
    Output msgfmt(const std::string &file)
    {
        return run_in(dir, "msgfmt -c -o /dev/null " + sh_quoted(file), dir + "/.merr");
    }
};

// The byte 0x04 joins a context to its msgid in lookups: inside a msgctxt
// or a msgid it would make one entry of two.  Refused with the line of the
// string that holds it, the line msgfmt names; the other entries stay.
TEST_F(ZocatInputs, TheContextByteInsideAKeyIsRefusedWithItsLine)
{
    static const struct {
        const char *what, *entry;
        unsigned long line; // in the file below, after the header's 3 lines
        const char *err;
    } cases[] = {
        {"in a msgctxt", "msgctxt \"Menu\\004\"\nmsgid \"Quit\"\nmsgstr \"Q\"\n", 4,
         "error: entry of msgctxt \"Menu\\x04\", msgid \"Quit\" left out: its msgctxt holds the byte "
         "\\004, which lookups take for the end of a context"},
        {"in a msgid", "msgid \"Menu\\004Quit\"\nmsgstr \"Q\"\n", 4,
         "error: entry of msgid \"Menu\\x04Quit\" left out: its msgid holds the byte \\004, which "
         "lookups take for the end of a context"},
        {"on a continuation line, which is the line", "msgid \"\"\n\"Menu\"\n\"\\x04Quit\"\nmsgstr \"Q\"\n", 6,
         "error: entry of msgid \"Menu\\x04Quit\" left out: its msgid holds the byte \\004, which "
         "lookups take for the end of a context"},
        {"written raw", "msgid \"Menu\x04Quit\"\nmsgstr \"Q\"\n", 4,
         "error: entry of msgid \"Menu\\x04Quit\" left out: its msgid holds the byte \\004, which "
         "lookups take for the end of a context"},
    };
    bool judge = have_program("msgfmt");
    for (const auto &c : cases) {
        write("x.po", header + c.entry + "\nmsgid \"Open\"\nmsgstr \"Auf\"\n");
        Output r = zocat("import x.po");
        EXPECT_EQ(r.err, "x.po:" + std::to_string(c.line) + ": " + c.err + "\n") << c.what;
        EXPECT_EQ(r.out, "Open=Auf\n") << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        if (!judge)
            continue;
        Output m = msgfmt("x.po");
        EXPECT_NE(m.status, 0) << c.what;
        EXPECT_NE(m.err.find("x.po:" + std::to_string(c.line) + ": context separator"),
                  std::string::npos) << c.what << ": " << m.err;
    }
    if (!judge)
        GTEST_SKIP() << "msgfmt (gettext) not installed: zocat's verdicts checked alone";
}

// Shift_JIS reads the bytes '\\' and '~' as the yen sign and the overline.
// The program spells its keys in ASCII: an ASCII msgid is taken byte for
// byte, so that lookups find it, while its translation is converted; a
// msgid with other characters whose conversion would change '~' is
// refused.  msgfmt keeps the file's bytes and accepts both.
TEST_F(ZocatInputs, AnAsciiMsgidIsTheProgramsBytesInAnyCharset)
{
    if (!have_charset("SHIFT_JIS"))
        GTEST_SKIP() << "no Shift_JIS in iconv here";
    write("sj.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=SHIFT_JIS\\n\"\n\n"
                   "msgid \"a~b\\\\c\"\nmsgstr \"A~B\\\\C\"\n\n"
                   "msgctxt \"~\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
                   "msgid \"\x83\x74~\"\nmsgstr \"z\"\n");
    Output r = zocat("import -o app.ja sj.po");
    EXPECT_EQ(r.out, "sj.po:11: error: entry of msgid \"\xe3\x83\x95\xe2\x80\xbe\" left out: its "
                     "msgid holds \"~\", which the charset SHIFT_JIS reads as another character: "
                     "the program's key would not match (write the file in UTF-8)\n");
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(load("app", "ja"), 0);
    EXPECT_STREQ(zo_getsymbol("a~b\\c"), "A\xe2\x80\xbe" "B\xc2\xa5" "C");
    EXPECT_STREQ(zo_pgetsymbol("~", "x"), "y");
    if (!have_program("msgfmt"))
        GTEST_SKIP() << "msgfmt (gettext) not installed";
    EXPECT_EQ(msgfmt("sj.po").status, 0) << read(".merr");
}

// A PO file is known by what it holds, not by its name: read as the
// template where one is expected, refused where a catalogue is.
TEST_F(ZocatInputs, APoFileIsKnownByItsContent)
{
    write("app.tmpl", header + "msgid \"Open\"\nmsgstr \"\"\n\nmsgid \"Close\"\nmsgstr \"\"\n");
    write("app.de", "Open=Auf\n");
    Output c = zocat("compare app.tmpl app.de");
    EXPECT_NE(c.out.find("no entry for key \"Close\""), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("1 of 2 keys translated"), std::string::npos) << c.out;
    EXPECT_EQ(c.status, 1);
    Output p = zocat("pseudo app.tmpl");
    EXPECT_EQ(p.out, "# A pseudo-locale: every text accented, 30 % longer, in brackets.\n"
                     "Open=[Ôƥéñ ~]\nClose=[Çļöšé ~]\n");
    // A catalogue that happens to be named .po is still a catalogue.
    write("src.po", "Open=Open\n");
    EXPECT_EQ(zocat("pseudo src.po").out,
              "# A pseudo-locale: every text accented, 30 % longer, in brackets.\nOpen=[Ôƥéñ ~]\n");
    write("de.cat", header + "msgid \"Open\"\nmsgstr \"Auf\"\n");
    const std::string refused = "de.cat: error: this looks like a PO file, not a catalogue: "
                                "'zocat import' makes a catalogue of it\n";
    for (const char *args : {"check de.cat", "export de.cat"}) {
        Output r = zocat(args);
        EXPECT_EQ(r.err, refused) << args;
        EXPECT_EQ(r.status, 2) << args;
    }
}

// An entry larger than one arena block does not load.  import leaves it
// out with an error naming it and writes the others, so that the catalogue
// loads; check reports it as an error in a catalogue written by hand.
// msgfmt, whose catalogues have no such limit, accepts the file.
TEST_F(ZocatInputs, AnEntryTooLargeToLoadIsAnErrorAndTheOthersStay)
{
    const std::string big(4300000, 'x');
    const std::string report = "error: entry of msgid \"Big\" left out: its key and value take "
                               "4300003 bytes, more than the 4194226 that the loader holds in one "
                               "entry\n";
    write("big.po", header + "msgid \"Big\"\nmsgstr \"" + big + "\"\n\nmsgid \"Open\"\nmsgstr \"Auf\"\n");
    Output r = zocat("import -o app.de big.po");
    EXPECT_EQ(r.out, "big.po:4: " + report);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read("app.de"), "Open=Auf\n");
    ASSERT_EQ(load("app", "de"), 0);
    EXPECT_STREQ(zo_getsymbol("Open"), "Auf");
    write("big.cat", "#zolocale escapes\nOpen=Auf\nMenu\\x04Big=" + big + "\n");
    Output c = zocat("check big.cat");
    EXPECT_EQ(c.out, "big.cat:3: error: the entry of msgctxt \"Menu\", msgid \"Big\" does not load: its "
                     "key and value take 4300008 bytes, more than the 4194226 that the loader "
                     "holds in one entry\nbig.cat: 2 entries, 0 skipped, 0 duplicates, 1 warning\n");
    EXPECT_EQ(c.status, 1);
    if (!have_program("msgfmt"))
        GTEST_SKIP() << "msgfmt (gettext) not installed";
    EXPECT_EQ(msgfmt("big.po").status, 0) << read(".merr");
}

} // namespace
