// SPDX-License-Identifier: MIT
// zocat compare and zocat pseudo, run as a program on small templates and
// catalogues; the pseudo-translation itself from a table.
#include <inttypes.h>
#include <filesystem>
#include <map>
#include <string>

#include <zolocale.h>
#include <zolocale/format.hpp>

#include "po.h"
#include "pseudo.h"
#include "zocat_run.h"

using namespace std::string_literals;
using namespace zocat_run;
namespace fs = std::filesystem;

namespace {

// Runs zocat's compare and pseudo commands as a user would and checks their output, error text and
// exit status, with extract, export, import, list and check joining in where a text must survive a
// whole round trip. Each test writes small templates and catalogues into its own scratch
// directory, runs commands there, and in several cases loads the result into the test process to
// see what lookups give. Later steps read the files that earlier ones wrote, so their order
// matters. Two tests call the pseudo-translation function directly, and where msgfmt is installed
// its verdict is compared with zocat's.
class ZocatWorkflow : public ZocatTest {};

// A PO template as extract writes it, around the given entries.
std::string pot(const std::string &entries)
{
    return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + entries;
}

// ---- compare ------------------------------------------------------------

struct CompareCase {
    // Shown by the test's trace when a row fails.
    const char *what;
    // The extension matters as well as the text: .pot and .po rows hold PO entries, .cat rows hold
    // catalogue lines. The name also appears in the expected messages, as in "t.cat:2".
    const char *tmpl_name; // t.pot or t.cat
    std::string tmpl;
    // A std::string and not a C string, because one row has a NUL byte inside a line and must
    // reach the file whole.
    std::string cat;       // the catalogue c.de
    // Findings tied to a catalogue line come first, in line order, then the missing keys in
    // template order, then the count of unchanged values, and last the summary.
    std::string out;       // all that zocat compare TEMPLATE c.de prints
    // 0 when there is nothing but notes and the summary, 1 once a warning or an error is printed.
    int status;
};

// Line numbers in the expected output refer to this order: "Save" is t.cat:2 and "%d files" is
// t.cat:3.
const std::string src_cat = "Open=Open\nSave=Save\n%d files=%d files\n";

// The summary counts a key as translated once it has an entry, even one equal to the key's text or
// one with a format error: in the printf row all 8 keys count, 6 of them with errors. Shares are
// cut to one decimal, so 2 of 3 gives 66.6, and a template without keys gives 100.0. The warnings
// that import would refuse an entry, and the error about too few plural forms, are not part of the
// format error count.
const CompareCase compare_cases[] = {
    {"a complete translation", "t.cat", src_cat,
     "Save=Speichern\nOpen=\xc3\x96" "ffnen\n%d files=%d Dateien\n",
     "c.de: 3 of 3 keys translated (100.0 %), 0 missing, 0 obsolete, 0 format errors\n", 0},
    {"missing and obsolete keys, a value the same as the key's, a hidden entry",
     "t.cat", src_cat,
     "Old=Alt\nOpen=Open\n# comment\nOpen=Offen\nOpen=Open\n",
     "c.de:1: warning: key \"Old\" is not in the template (obsolete or misspelt)\n"
     "c.de: warning: no entry for key \"Save\" (t.cat:2)\n"
     "c.de: warning: no entry for key \"%d files\" (t.cat:3)\n"
     "c.de: note: 1 value is the same as the key's text (untranslated, or the same in this "
     "language)\n"
     "c.de: 1 of 3 keys translated (33.3 %), 2 missing, 1 obsolete, 0 format errors\n", 1},
    {"read as the loader reads it: pieces of long lines, CR LF, a NUL byte", "t.cat", src_cat,
     "Open=" + std::string(3000, 'x') + "\r\nOld=x\r\nSave=Spei\0chern\r\n"s,
     "c.de:2: warning: key \"Old\" is not in the template (obsolete or misspelt)\n"
     "c.de: warning: no entry for key \"%d files\" (t.cat:3)\n"
     "c.de: 2 of 3 keys translated (66.6 %), 1 missing, 1 obsolete, 0 format errors\n", 1},
    {"white space around the text", "t.cat",
     "'Name: '='Name: '\n' Tab'=' Tab'\nPlain=Plain\n",
     "'Name: '='Name:'\n' Tab'='\tTab'\nPlain=' Schlicht '\n",
     "c.de:1: warning: trailing white space \"\" differs from the key's \" \"\n"
     "c.de:2: warning: leading white space \"\\t\" differs from the key's \" \"\n"
     "c.de:3: warning: leading white space \" \" differs from the key's \"\"\n"
     "c.de:3: warning: trailing white space \" \" differs from the key's \"\"\n"
     "c.de: 3 of 3 keys translated (100.0 %), 0 missing, 0 obsolete, 0 format errors\n", 1},
    {"printf directives against the key's", "t.cat",
     "a %s has %ld=a %s has %ld\nb %d=b %d\nc %s %d=c %s %d\nd %*d=d %*d\ne %d=e %d\n"
     "f %s=f %s\ng %d=g %d\nh %d %s=h %d %s\n",
     "a %s has %ld=%s hat %d\n"                 // a length modifier differs
     "b %d=b %1$d und %1$d\n"                   // one argument read twice: fine
     "c %s %d=c %2$d %1$s\n"                    // reordered: fine
     "d %*d=d %d\n"                             // the width is an argument of its own
     "e %d=e %d %n\n"                           // %n added
     "f %s=f\n"                                 // an argument dropped
     "g %d=g %y\n"                              // malformed
     "h %d %s=h %s %d\n",                       // swapped without numbers
     "c.de:1: error: argument 2 is \"%ld\" in the key but \"%d\" here\n"
     "c.de:4: error: argument 2 (\"%*d\" in the key) is not used here\n"
     "c.de:5: error: \"%n\" here reads argument 2, which the key does not have\n"
     "c.de:6: error: argument 1 (\"%s\" in the key) is not used here\n"
     "c.de:7: error: \"%y\" here is no valid printf directive\n"
     "c.de:8: error: argument 1 is \"%d\" in the key but \"%s\" here\n"
     "c.de: 8 of 8 keys translated (100.0 %), 0 missing, 0 obsolete, 6 format errors\n", 1},
    {"which keys are formats: the template's flags decide, else their directives", "t.pot",
     pot("msgid \"Done.\"\nmsgstr \"\"\n\n"
         "#, c-format\nmsgid \"Quit\"\nmsgstr \"\"\n\n"
         "#, no-c-format\nmsgid \"100% %d\"\nmsgstr \"\"\n\n"
         "#, no-c-format\nmsgid \"Rate\"\nmsgstr \"\"\n\n"
         "msgid \"50%\"\nmsgstr \"\"\n"),
     "Done.=Fertig: %s\nQuit=Ende %s\n100% %d=100 %\nRate=%d pro Stunde\n50%=50 %\n",
     "c.de:1: warning: where the key is used as a printf format, printf can misread its arguments: "
     "\"%s\" here reads argument 1, which the key does not have (import refuses it)\n"
     "c.de:2: error: \"%s\" here reads argument 1, which the key does not have\n"
     "c.de: 5 of 5 keys translated (100.0 %), 0 missing, 0 obsolete, 1 format error\n", 1},
    {"keys that are no valid formats: msgfmt -c judges nothing, printf what it reads", "t.pot",
     pot("msgid \"%b %e %Y\"\nmsgstr \"\"\n\nmsgid \"%Y-%m-%d %H:%M\"\nmsgstr \"\"\n\n"
         "msgid \"%<PRIuMAX> bytes\"\nmsgstr \"\"\n\nmsgid \"100%\"\nmsgstr \"\"\n\n"
         "#, c-format\nmsgid \"%b %Y\"\nmsgstr \"\"\n"),
     "%b %e %Y=%e. %b %Y\n%Y-%m-%d %H:%M=%d.%m.%Y %H:%M\n%<PRIuMAX> bytes=%<PRIuMAX> Bytes\n"
     "100%=100 % %s\n%b %Y=%Y %b\n",
     "c.de:1: warning: where the key is used as a printf format, printf can misread its arguments: "
     "argument 1 is \"%b\" in the key but \"%e\" here (import refuses it)\n"
     "c.de:5: note: the template marks the key c-format, but it is no valid printf format: msgfmt -c "
     "checks nothing then\n"
     "c.de: 5 of 5 keys translated (100.0 %), 0 missing, 0 obsolete, 0 format errors\n", 1},
    {"a translated PO file as the template: fuzzy translations named", "t.po",
     pot("#, fuzzy\nmsgid \"Fuzzy\"\nmsgstr \"Unscharf\"\n\nmsgid \"Untranslated\"\nmsgstr \"\"\n\n"
         "msgid \"Done\"\nmsgstr \"Fertig\"\n"),
     "Done=Fertig\n",
     "c.de: warning: no entry for key \"Fuzzy\" (t.po:6): its translation there is fuzzy, which "
     "import leaves out\n"
     "c.de: warning: no entry for key \"Untranslated\" (t.po:9)\n"
     "c.de: 1 of 3 keys translated (33.3 %), 2 missing, 0 obsolete, 0 format errors\n", 1},
    {"contexts, plural forms and line ends are keys like any other, missing when not there", "t.pot",
     pot("#: a.c:1\nmsgid \"Open\"\nmsgstr \"\"\n\n"
         "msgctxt \"menu\"\nmsgid \"File\"\nmsgstr \"\"\n\n"
         "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
         "msgid \"Two\\nlines\"\nmsgstr \"\"\n\n"
         "#~ msgid \"Gone\"\n#~ msgstr \"Weg\"\n"),
     "Open=Offen\n",
     "c.de: warning: no entry for key msgctxt \"menu\", msgid \"File\" (t.pot:10)\n"
     "c.de: warning: no entry for key \"%d file\" (t.pot:13)\n"
     "c.de: warning: no entry for key \"Two\\nlines\" (t.pot:18)\n"
     "c.de: 1 of 4 keys translated (25.0 %), 3 missing, 0 obsolete, 0 format errors\n", 1},
    {"a declared catalogue: each form against msgid_plural, the forms against nplurals", "t.pot",
     pot("msgctxt \"menu\"\nmsgid \"File\"\nmsgstr \"\"\n\n"
         "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
         "#, c-format\nmsgid \"%d dir\"\nmsgid_plural \"%d dirs\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n"),
     "#zolocale escapes\n#plural nplurals=2; plural=(n != 1);\nmenu\\x04File=Datei\n"
     "%d file\\|%d files=eine Datei\\|%s Dateien\n%d dir\\|%d dirs=%d Ordner\n",
     "c.de:4: error: form 1: argument 1 is \"%d\" in the key but \"%s\" here\n"
     "c.de:5: error: 1 plural form, and the plural rule declares nplurals = 2: the missing ones show "
     "the first\n"
     "c.de: 3 of 3 keys translated (100.0 %), 0 missing, 0 obsolete, 1 format error\n", 1},
    {"the share is rounded down: never 100 % with a key missing", "t.cat",
     [] {
         std::string t;
         for (int i = 0; i < 2000; i++)
             t += "k" + std::to_string(i) + "=x\n";
         return t;
     }(),
     [] {
         // Starting at 1 leaves out just k0. The share is then 99.95 %, which rounding to the
         // nearest tenth could show as 100.0 although a key is missing; cutting it gives 99.9.
         std::string t;
         for (int i = 1; i < 2000; i++)
             t += "k" + std::to_string(i) + "=y\n";
         return t;
     }(),
     "c.de: warning: no entry for key \"k0\" (t.cat:1)\n"
     "c.de: 1999 of 2000 keys translated (99.9 %), 1 missing, 0 obsolete, 0 format errors\n", 1},
    {"an empty template", "t.cat", "# nothing\n", "",
     "c.de: 0 of 0 keys translated (100.0 %), 0 missing, 0 obsolete, 0 format errors\n", 0},
};

// The rows share one scratch directory and overwrite each other's files; each command names just
// the two files its own row has written, so leftovers of earlier rows play no part.
TEST_F(ZocatWorkflow, CompareReportsEachFinding)
{
    for (const CompareCase &c : compare_cases) {
        SCOPED_TRACE(c.what);
        write(c.tmpl_name, c.tmpl);
        write("c.de", c.cat);
        Output r = zocat("compare "s + c.tmpl_name + " c.de");
        // The whole output is compared, so an extra, missing or reordered finding fails the row.
        // Findings belong on standard output, and standard error must stay empty even when the
        // status is 1.
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, c.status);
    }
}

// Each plural form's directives as msgfmt -c judges them: every form
// against msgid_plural, a form the rule picks for fewer than five counts
// of 0 to 1000 allowed to leave arguments out.  compare finds a format error exactly where
// msgfmt -c refuses the same forms (where msgfmt is installed: it judges).
TEST_F(ZocatWorkflow, ComparePluralFormsAsMsgfmtChecksThem)
{
    // Form 0 is picked for the count 1 alone, so it may leave the number out. Forms 1 and 2 serve
    // many counts and may not: 22 picks form 1, while 12 fails the n%100 condition and picks form
    // 2.
    const std::string polish = "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                               "(n%100<10 || n%100>=20) ? 1 : 2);";
    // Form 0 covers the two counts 0 and 1, still fewer than five, and form 1 the other 999 up to
    // 1000.
    const std::string french = "nplurals=2; plural=(n > 1);";
    // The msgid of a row is not what its forms are judged against: "one file" has no directive,
    // yet forms with %d are right because msgid_plural has one. The allowance for rare forms
    // covers leaving arguments out, not changing their type or adding more, so "%s plik" and "plik
    // %d" are errors even in form 0.
    static const struct {
        const char *what, *msgid, *plural;
        std::vector<std::string> forms;
        // polish selects the rule, and with it how many forms the row needs: three, or two for the
        // French rule. error is the verdict expected of both zocat and msgfmt.
        bool polish, error;
    } cases[] = {
        {"all forms alike", "%d file", "%d files", {"%d plik", "%d pliki", "%d plikow"}, true, false},
        {"a key without the number", "one file", "%d files", {"jeden plik", "%d pliki", "%d plikow"}, true, false},
        {"the form for 1 only leaves the number out", "%d file", "%d files", {"plik", "%d pliki", "%d plikow"}, true, false},
        {"a type changed in form 1", "%d file", "%d files", {"%d plik", "%s pliki", "%d plikow"}, true, true},
        {"a type changed in form 0", "%d file", "%d files", {"%s plik", "%d pliki", "%d plikow"}, true, true},
        {"form 1 leaves the number out", "%d file", "%d files", {"%d plik", "pliki", "%d plikow"}, true, true},
        {"an argument more in form 0", "file", "files", {"plik %d", "pliki", "plikow"}, true, true},
        {"an argument more in form 2", "%d file", "%d files", {"%d plik", "%d pliki", "%d %d plikow"}, true, true},
        {"French: form 0, for 0 and 1 only, may leave the number out", "%d file", "%d files", {"fichier", "%d fichiers"}, false, false},
        {"French: form 1, for most counts, may not", "%d file", "%d files", {"%d fichier", "fichiers"}, false, true},
        {"French: both forms with the number", "%d file", "%d files", {"%d fichier", "%d fichiers"}, false, false},
    };
    // Looked up once, before the loop; without msgfmt the rows still check zocat against the
    // table.
    bool msgfmt = have_program("msgfmt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string &rule = c.polish ? polish : french;
        // The c-format flag is needed for the row with "file" and "files": neither text has a
        // directive, so without the flag they would not count as formats and the added %d would
        // not be an error.
        write("t.pot", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n#, c-format\n"
                       "msgid \"" + std::string(c.msgid) + "\"\nmsgid_plural \"" + c.plural +
                       "\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n");
        // A plural entry is a single catalogue line, with \| between msgid and msgid_plural and
        // again between the forms. The first row becomes "%d file\|%d files=%d plik\|%d pliki\|%d
        // plikow". The same loop collects the msgstr[j] lines for msgfmt, so both tools get
        // identical forms.
        std::string line = std::string(c.msgid) + "\\|" + c.plural + "=", po;
        for (size_t j = 0; j < c.forms.size(); j++) {
            line += (j == 0 ? "" : "\\|") + c.forms[j];
            po += "msgstr[" + std::to_string(j) + "] \"" + c.forms[j] + "\"\n";
        }
        // The escapes line must be there for \| to separate forms, and the #plural line supplies
        // the rule that tells which forms are rare.
        write("c.pl", "#zolocale escapes\n#plural " + rule + "\n" + line + "\n");
        Output r = zocat("compare t.pot c.pl");
        // Looks for a complaint about a particular form and not at the exit status, which other
        // findings could raise too.
        EXPECT_EQ(r.out.find(": error: form ") != std::string::npos, c.error) << r.out;
        if (!msgfmt)
            continue;
        // This PO file carries the rule in its Plural-Forms header, where msgfmt looks for it.
        write("t.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                      "\"Plural-Forms: " + rule + "\\n\"\n\n#, c-format\nmsgid \"" + c.msgid +
                      "\"\nmsgid_plural \"" + c.plural + "\"\n" + po);
        // msgfmt's messages go to a file of their own and the compiled catalogue is thrown away;
        // the exit status is what counts.
        Output m = run_in(dir, "msgfmt -c -o /dev/null t.po", dir + "/.merr");
        EXPECT_EQ(m.status != 0, c.error) << m.err;
    }
}

// A catalogue that cannot be opened does not stop the run: "de", named after "missing", is still
// reported. The status is then 2, which outranks the 1 that the missing key in "de" would give.
TEST_F(ZocatWorkflow, CompareSeveralCataloguesAndFilesItCannotRead)
{
    write("t.cat", "A=A\nB=B\n");
    write("fr", "A=a\nB=b\n");
    write("de", "A=a\n");
    write("bad.pot", "msgid \"A\"\nmsgstr \"x\" y\n");
    // A directory as the template gives a reading error, unlike a missing file, which already
    // fails to open.
    fs::create_directory(dir + "/sub");
    Output r = zocat("compare t.cat fr missing de");
    EXPECT_EQ(r.out, "fr: 2 of 2 keys translated (100.0 %), 0 missing, 0 obsolete, 0 format errors\n"
                     "de: warning: no entry for key \"B\" (t.cat:2)\n"
                     "de: 1 of 2 keys translated (50.0 %), 1 missing, 0 obsolete, 0 format errors\n");
    EXPECT_EQ(r.err, "zocat: missing: cannot open: No such file or directory\n");
    EXPECT_EQ(r.status, 2);
    // When the template cannot be read there is nothing to compare with, so these commands print
    // no summary; expect_failures checks the empty output as well as status 2.
    static const Failure failures[] = {
        {"compare missing.cat fr", "zocat: missing.cat: cannot open: No such file or directory\n"},
        {"compare sub fr", "zocat: sub: cannot read: Is a directory\n"},
        {"compare t.cat", "zocat compare: missing operand (try 'zocat compare --help')\n"},
    };
    expect_failures(failures);
    r = zocat("compare bad.pot fr");
    EXPECT_EQ(r.out, "");
    // The test fixes the place of the syntax error and leaves the wording after it open.
    EXPECT_NE(r.err.find("bad.pot:2: error: "), std::string::npos) << r.err;
    EXPECT_EQ(r.status, 2);
}

// Recognition has to work on varied beginnings: a comment line, a blank line, a msgctxt without a
// header entry. It must not be triggered by a catalogue that merely has the key "msgid".
TEST_F(ZocatWorkflow, CompareSaysWhenAPoFileStandsWhereACatalogueBelongs)
{
    // Inside this test the name hides the function pot() above.
    const std::string pot = "# the template\nmsgid \"\"\nmsgstr \"\"\n\nmsgid \"Open\"\nmsgstr \"\"\n";
    write("app.pot", pot);
    // Cutting after the first newline drops the comment line, and the added "\n" puts a blank line
    // in its place. The last entry has no msgstr, so recognition may not depend on the file being
    // a complete PO file.
    write("de.po", "\n" + pot.substr(pot.find('\n') + 1) + "msgctxt \"menu\"\nmsgid \"Quit\"\n");
    // No header entry here: the file opens directly with a context.
    write("ctx.po", "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"\xc3\x96" "ffnen\"\n");
    write("app.de_DE", "Open=\xc3\x96" "ffnen\n");
    write("msgid.de", "msgid=Nachrichten-ID\n"); // a key that is only the keyword's name
    // The message appears on standard output like a finding, but with status 2, because no
    // comparison took place. For swapped operands it speaks of a template and of the right order;
    // for the .po files it points to import.
    struct {
        const char *args, *out;
        int status;
    } cases[] = {
        {"compare app.pot de.po",
         "de.po: error: this looks like a PO file, not a catalogue: 'zocat import' makes a "
         "catalogue of it\n", 2},
        {"compare app.pot ctx.po",
         "ctx.po: error: this looks like a PO file, not a catalogue: 'zocat import' makes a "
         "catalogue of it\n", 2},
        {"compare app.de_DE app.pot", // the two swapped
         "app.pot: error: this looks like a PO template, not a catalogue: the template comes "
         "first\n", 2},
        {"compare app.pot app.de_DE",
         "app.de_DE: 1 of 1 key translated (100.0 %), 0 missing, 0 obsolete, 0 format errors\n", 0},
        {"compare app.de_DE msgid.de",
         "msgid.de:1: warning: key \"msgid\" is not in the template (obsolete or misspelt)\n"
         "msgid.de: warning: no entry for key \"Open\" (app.de_DE:1)\n"
         "msgid.de: 0 of 1 key translated (0.0 %), 1 missing, 1 obsolete, 0 format errors\n", 1},
    };
    for (const auto &c : cases) {
        Output r = zocat(c.args);
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, "") << c.args;
        EXPECT_EQ(r.status, c.status) << c.args;
    }
}

// With -v the line of each unchanged value is named, and the total is still printed after it.
TEST_F(ZocatWorkflow, CompareNotesEachSameValueWhenAsked)
{
    // "OK" is the typical text that stays the same in another language, which is why an equal
    // value is a note and leaves the status at 0.
    write("t.cat", "OK=OK\nMenu=Menu\n");
    write("c.de", "OK=OK\nMenu=Men\xc3\xbc\n");
    Output r = zocat("compare -v t.cat c.de");
    EXPECT_EQ(r.out, "c.de:1: note: the value is the same as the key's text\n"
                     "c.de: note: 1 value is the same as the key's text (untranslated, or the "
                     "same in this language)\n"
                     "c.de: 2 of 2 keys translated (100.0 %), 0 missing, 0 obsolete, 0 format "
                     "errors\n");
    EXPECT_EQ(r.status, 0) << "same values are no finding";
}

// Keys that are no printf formats (strftime's, a percent sign) through
// every command (gettext's macro strings are formats: the next test):
// extract marks none c-format and
// export writes none fuzzy, since msgfmt -c judges none of them; import
// takes every translation that printf, given what the key reads, cannot
// misread, and refuses the others ("%e" reads a double where the key's
// "%b" reads an unsigned int); compare warns about those.
TEST_F(ZocatWorkflow, KeysThatAreNoFormatsThroughEveryCommand)
{
    // safe says whether import takes the value. In the last row "%%" is a literal percent sign, so
    // the key reads no argument, while the value's "%d" would read one: not safe.
    static const struct {
        const char *key, *value;
        bool safe;
    } texts[] = {
        {"%b %e %Y", "%e. %b %Y", false},
        {"%Y-%m-%d %H:%M", "%d.%m.%Y %H:%M", true},
        {"%a, %d %b %Y", "%a, %d. %b %Y", true},
        {"100%", "100 %", true},
        {"%%d is 5%", "%d ist 5 %", false},
    };
    std::string source, catalogue;
    for (const auto &t : texts) {
        source += "_(" + zocat::po::quote(t.key) + ");\n";
        catalogue += std::string(t.key) + "=" + t.value + "\n";
    }
    write("s.c", source);
    write("app.de_DE", catalogue);
    Output r = zocat("extract -k _ -o app.pot s.c");
    EXPECT_EQ(r.status, 0) << r.out;
    // This search also finds "no-c-format", so it shows that neither flag was written.
    EXPECT_EQ(read("app.pot").find("c-format"), std::string::npos) << read("app.pot");
    r = zocat("export -o de.po app.de_DE");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    // No flag line of any kind: neither fuzzy nor a format flag.
    EXPECT_EQ(read("de.po").find("#,"), std::string::npos) << read("de.po");
    r = zocat("compare app.pot app.de_DE");
    // Warnings alone are enough for status 1, while the format error count further down stays at
    // 0.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("app.de_DE:1: warning: where the key is used as a printf format"), std::string::npos);
    EXPECT_NE(r.out.find("app.de_DE:5: warning: where the key is used as a printf format"), std::string::npos);
    EXPECT_NE(r.out.find("0 format errors"), std::string::npos) << r.out;
    r = zocat("import -o app.back de.po");
    // Two entries are left out, which import reports with status 1; it still writes the other
    // three.
    EXPECT_EQ(r.status, 1);
    // Without a loaded catalogue the lookups below would say nothing about import, so the test
    // stops here on failure.
    ASSERT_EQ(load("app", "back"), 0);
    for (const auto &t : texts) {
        // A key with no entry is expected to come back as its own text, so t.key shows that the
        // unsafe translation did not get in.
        EXPECT_STREQ(zo_getsymbol(t.key), t.safe ? t.value : t.key) << t.key;
        // The report has to name an entry as left out exactly when it is unsafe, so nothing is
        // dropped silently.
        EXPECT_EQ(r.out.find("entry of msgid " + zocat::po::quote(t.key) + " left out") == std::string::npos, t.safe)
            << r.out;
    }
    // The two refused entries are now plainly missing, and 3 of 5 gives 60.0 %.
    r = zocat("compare app.pot app.back");
    EXPECT_NE(r.out.find("3 of 5 keys translated (60.0 %), 2 missing, 0 obsolete, 0 format errors"),
              std::string::npos) << r.out;
}

// gettext's <inttypes.h> macros through every command: extract writes
// "%" PRIuMAX as %<PRIuMAX>, c-format (as xgettext does); a declared
// catalogue that has the loader expand them exports c-format and imports
// back as itself, and its lookups take the program's expanded keys; in a
// catalogue without that line the same text is text, and travels
// no-c-format.  compare and export judge the macros by name, as msgfmt -c.
TEST_F(ZocatWorkflow, InttypesMacrosThroughEveryCommand)
{
    // In C source the macro stands between string literals, so extract has to join "%", the macro
    // and " bytes" into one key.
    write("s.c", "_(\"%\" PRIuMAX \" bytes\");\n_(\"%\" PRIu64 \" of %s\");\n");
    const std::string cat = "#zolocale escapes\n#zolocale inttypes\n"
                            "%<PRIuMAX> bytes=%<PRIuMAX> Bytes\n%<PRIu64> of %s=%<PRIu64> von %s\n";
    write("app.de", cat);
    Output r = zocat("extract -k _ -o app.pot s.c");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(read("app.pot").find("#, c-format\nmsgid \"%<PRIuMAX> bytes\""), std::string::npos)
        << read("app.pot");
    r = zocat("export -o de.po app.de");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    // The flag must be the line directly above the msgid and stand alone in it.
    EXPECT_NE(read("de.po").find("#, c-format\nmsgid \"%<PRIuMAX> bytes\"\nmsgstr \"%<PRIuMAX> Bytes\""),
              std::string::npos) << read("de.po");
    EXPECT_EQ(read("de.po").find("fuzzy"), std::string::npos) << read("de.po");
    r = zocat("import -o app.back de.po");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    // Equal byte for byte, so import has to restore both declaration lines as well as the entries.
    EXPECT_EQ(read("app.back"), cat);
    ASSERT_EQ(load("app", "back"), 0);
    // Here PRIuMAX is expanded by the compiler for the target, as in a real program: where it is
    // "lu", the lookup is for "%lu bytes" although the file says %<PRIuMAX>.
    EXPECT_EQ(std::string(zo_getsymbol("%" PRIuMAX " bytes")), "%" PRIuMAX " Bytes");
    r = zocat("list -d " + dir + " app back"); // the loaded entries, written as the file has them
    EXPECT_EQ(r.out, cat);
    EXPECT_EQ(r.status, 0) << r.err;
    r = zocat("compare app.pot app.back");
    EXPECT_EQ(r.out, "app.back: 2 of 2 keys translated (100.0 %), 0 missing, 0 obsolete, 0 format errors\n");
    EXPECT_EQ(r.status, 0);

    // another macro (alike here, not on every target), and one left out
    write("app.bad", "#zolocale escapes\n#zolocale inttypes\n"
                     "%<PRIuMAX> bytes=%<PRIuPTR> Bytes\n%<PRIu64> of %s=%s\n");
    // Macros are compared by name, so PRIuPTR in place of PRIuMAX is an error even where both
    // expand to the same letters.
    r = zocat("compare app.pot app.bad");
    EXPECT_NE(r.out.find("app.bad:3: error: argument 1 is \"%<PRIuMAX>\" in the key but \"%<PRIuPTR>\" here"),
              std::string::npos) << r.out;
    // With the macro left out, "%s" moves up to be the first argument, where the key has the
    // number.
    EXPECT_NE(r.out.find("app.bad:4: error: argument 1 is \"%<PRIu64>\" in the key but \"%s\" here"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 format errors"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
    r = zocat("export -o bad.po app.bad");
    EXPECT_EQ(read("bad.po").find("#, c-format\nmsgid"), std::string::npos) << "both fuzzy";

    // without the line: text, no-c-format, and back as text
    write("app.pl", "%<PRIuMAX> bytes=%<PRIuMAX> bajty\n");
    r = zocat("export -o pl.po app.pl");
    EXPECT_EQ(r.status, 0) << r.out;
    // The flag keeps PO tools from reading the text as a format, since without the inttypes line
    // the loader does not expand it.
    EXPECT_NE(read("pl.po").find("#, no-c-format\nmsgid \"%<PRIuMAX> bytes\""), std::string::npos)
        << read("pl.po");
    r = zocat("import -o app.plback pl.po");
    EXPECT_EQ(r.status, 0) << r.out;
    // No declaration line may appear on the way back: it would turn the plain text into a macro.
    EXPECT_EQ(read("app.plback"), "%<PRIuMAX> bytes=%<PRIuMAX> bajty\n");
    if (have_program("msgfmt")) { // msgfmt -c takes what export writes, and judges the fuzzy ones as compare does
        EXPECT_EQ(run_in(dir, "msgfmt -c -o de.mo de.po", dir + "/.err").status, 0) << read(".err");
        EXPECT_EQ(run_in(dir, "msgfmt -c -o pl.mo pl.po", dir + "/.err").status, 0) << read(".err");
        // --use-fuzzy is needed because msgfmt leaves fuzzy entries out by default, and then has
        // nothing to refuse.
        EXPECT_NE(run_in(dir, "msgfmt -c --use-fuzzy -o bad.mo bad.po", dir + "/.err").status, 0) << read(".err");
    }
}

// ---- pseudo -------------------------------------------------------------

TEST(ZocatPseudoText, Table)
{
    // Padding is percent of the text's characters, rounded up, and its first character is a space
    // when there is room for more than one. "ab" at 1000 needs 20: a space and 19 tildes.
    // Directives count towards the length, outer white space does not: "%d files" has 8
    // characters, 2.4 rounded up to 3, while "  Name: \t" counts just the 5 of "Name:".
    static const struct {
        std::string text;
        unsigned percent;
        std::string want;
    } rows[] = {
        {"Open", 30, "[Ôƥéñ ~]"}, // 4 characters: 1.2 rounded up to 2
        {"", 30, "[]"},
        {"x", 0, "[ẋ]"},
        {"abc", 30, "[åƀç~]"}, // one character of padding: a tilde alone
        {"ab", 1000, "[åƀ " + std::string(19, '~') + "]"},
        {"The quick brown fox jumps over the lazy dog", 0,
         "[Ţĥé ʠûîçķ ƀŕöŵñ ƒöẋ ĵûɱƥš öṽéŕ ţĥé ļåžý ðöĝ]"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, "[ÅƁÇÐÉƑĜĤÎĴĶĻṀÑÔƤǪŔŠŢÛṼŴẊÝŽ]"},
        {"  Name: \t", 30, "  [Ñåɱé: ~] \t"}, // white space outside
        {" \t ", 30, " \t []"},               // a blank text is all margin
        {"%d files", 30, "[%d ƒîļéš ~~]"},
        {"%-5ld of %2$s%%", 0, "[%-5ld öƒ %2$s%%]"},
        {"%lld%hhn%Lf%zu%jd%td%ls%C%S%m%p", 0, "[%lld%hhn%Lf%zu%jd%td%ls%C%S%m%p]"},
        {"%y is %", 0, "[%y îš %]"}, // malformed directives copied as they are
        {"\xc3\x9c" "ber 'a' = \"b\" # c", 0, "[\xc3\x9c" "ƀéŕ 'å' = \"ƀ\" # ç]"},
        {"\xc3\xa9t\xc3\xa9", 100, "[éţé ~~]"}, // characters, not bytes, are counted
        // gettext's <inttypes.h> macros stay whole in their directives, nowhere else
        {"%<PRIu64> of %-8<PRIxPTR> <PRId32> %%<PRIu8>", 0,
         "[%<PRIu64> öƒ %-8<PRIxPTR> <ƤŔÎð32> %%<ƤŔÎû8>]"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(zocat::pseudo_text(r.text, r.percent), r.want) << r.text << " " << r.percent;
}

// Several texts end in an unfinished directive such as "%5" or "%.", so whatever is added behind
// them, padding or bracket, could complete it by accident. In "50% off" the danger is the other
// way round: printf reads "% o" as a directive, so that letter has to stay unaccented.
TEST(ZocatPseudoText, KeepsEveryKeysFormat)
{
    // Whatever the text, the result reads the same arguments, and has
    // directives only where the text has.
    static const char *const texts[] = {
        "%s has %ld files", "%2$s %1$*3$d", "100%", "50% off", "%", "%l", "%5", "%.",
        "%*", "%1$", "a %-", "%%", "x %y", "%'I5.3f%%", " %d ", "%hhd%", "%10000$d",
    };
    // 0 adds no padding, 1 still adds a single character because of the rounding up, and 200 adds
    // a long tail, so different characters come to stand after the text.
    for (const char *t : texts)
        for (unsigned percent : {0u, 1u, 30u, 200u}) {
            std::string p = zocat::pseudo_text(t, percent);
            EXPECT_EQ(zo::format::has_directives(p), zo::format::has_directives(t)) << t << " " << p;
            // Arguments can be compared only where the text is a valid format; for the others the
            // directive check above has to do.
            if (zo::format::shape(t).ok) {
                EXPECT_TRUE(zo::format::compatible(t, p)) << t << " " << p;
            }
        }
}

// A template with keys that are hard to keep: quotes, "#", "=", white
// space, directives, long texts.
const std::string hard_cat =
    "Open=Open\n"
    "'# not a comment'='# not a comment'\n"
    "'a=b'='a=b'\n"
    "\"it's\"=\"it's\"\n"
    "'Say \"hi\"'='Say \"hi\"'\n"
    "' Name: '=' Name: '\n"
    "%s has %ld files=%s has %ld files\n"
    "100%=100%\n"
    "50% off=50% off\n"
    "'\tTab'='\tTab'\n";

// Every step reads the previous one's output: what pseudo writes must load, pass compare against
// its own template and pass check. A key that pseudo quoted wrongly would show up as a missing and
// an obsolete key.
TEST_F(ZocatWorkflow, PseudoLoadsAndComparesClean)
{
    // The second text has both kinds of quotes and the third is quoted itself, so the writer must
    // protect quotes that belong to the text.
    const std::string pot_text =
        pot("#, c-format\nmsgid \"%d of %d\"\nmsgstr \"\"\n\n"
            "msgid \"Quote ' and \\\" both\"\nmsgstr \"\"\n\n"
            "msgid \"'quoted'\"\nmsgstr \"\"\n");
    const struct {
        const char *name;
        std::string text;
        // How many entries the template has, without a PO header entry; hard_cat has one on each
        // of its 10 lines.
        size_t keys;
    } templates[] = {{"t.cat", hard_cat, 10}, {"t.pot", pot_text, 3}};
    for (const auto &t : templates) {
        SCOPED_TRACE(t.name);
        write(t.name, t.text);
        // No option means the default padding. The trailing space in the others separates them
        // from -o when the command is put together.
        for (const char *expand : {"", "--expand 0 ", "--expand 250 "}) {
            Output r = zocat("pseudo "s + expand + "-o app.xx_XX " + t.name);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.status, 0) << r.err;
            // It loads, with an entry for every key.
            ASSERT_EQ(load("app", "xx_XX"), 0);
            // The table's own count is used, so a key written twice or split in two would be
            // noticed even if every lookup worked.
            EXPECT_EQ(static_cast<size_t>(gbZOLocale.table->nSyms), t.keys);
            // And compare against its template finds nothing.
            r = zocat("compare "s + t.name + " app.xx_XX");
            EXPECT_EQ(r.out, "app.xx_XX: " + std::to_string(t.keys) + " of " +
                                 std::to_string(t.keys) + " keys translated (100.0 %), 0 missing, "
                                 "0 obsolete, 0 format errors\n")
                << expand;
            EXPECT_EQ(r.status, 0);
            // check judges the catalogue alone, without the template.
            r = zocat("check app.xx_XX");
            EXPECT_EQ(r.status, 0) << r.out;
        }
    }
}

TEST_F(ZocatWorkflow, PseudoEntriesAreThePseudoTextOfTheSource)
{
    // The one entry whose key differs from its text, as with symbolic identifiers; it shows which
    // of the two gets translated.
    write("t.cat", hard_cat + "ID_SAVE=Save all\n");
    // Without -o the catalogue goes to standard output, and the test stores it itself to load it.
    Output r = zocat("pseudo t.cat");
    EXPECT_EQ(r.status, 0) << r.err;
    write("app.xx", r.out);
    ASSERT_EQ(load("app", "xx"), 0);
    // These values follow from a default of 30 %: "a=b" has 3 characters, 0.9 rounded up to a
    // single tilde. The white space of " Name: " stays outside the brackets, where the program
    // expects it.
    const std::map<std::string, std::string> want = {
        {"Open", "[Ôƥéñ ~]"},
        {"# not a comment", "[# ñöţ å çöɱɱéñţ ~~~~]"},
        {"a=b", "[å=ƀ~]"},
        {"it's", "[îţ'š ~]"},
        {"Say \"hi\"", "[Šåý \"ĥî\" ~~]"},
        {" Name: ", " [Ñåɱé: ~] "},
        {"100%", "[100% ~]"},
        {"\tTab", "\t[Ţåƀ~]"},
        {"ID_SAVE", "[Šåṽé åļļ ~~]"}, // the source text, not the key
    };
    for (const auto &w : want)
        EXPECT_EQ(zo_getsymbol(w.first.c_str()), w.second) << w.first;
}

TEST_F(ZocatWorkflow, PseudoFailures)
{
    write("t.cat", "A=A\n");
    // Each k becomes a two-byte letter, so the long value grows to 2000 bytes, plus 300 of padding
    // and the two brackets. With the key and "=" the line has 3303 bytes, where the source line
    // had 2001.
    write("long.cat", std::string(1000, 'k') + "=" + std::string(1000, 'k') + "\nB=B\n");
    const struct {
        const char *args;
        const char *err;
        int status;
    } rows[] = {
        {"pseudo --expand 1001 t.cat",
         "zocat pseudo: option '--expand' needs a number from 0 to 1000 (try 'zocat pseudo "
         "--help')\n", 2},
        {"pseudo --expand -1 t.cat",
         "zocat pseudo: option '--expand' needs a number from 0 to 1000 (try 'zocat pseudo "
         "--help')\n", 2},
        {"pseudo --expand 5x t.cat",
         "zocat pseudo: option '--expand' needs a number from 0 to 1000 (try 'zocat pseudo "
         "--help')\n", 2},
        {"pseudo missing.cat", "zocat: missing.cat: cannot open: No such file or directory\n", 2},
        {"pseudo -o nodir/x t.cat",
         "zocat: nodir/x: cannot create a file beside it: No such file or directory\n", 2},
    };
    for (const auto &f : rows) {
        Output r = zocat(f.args);
        EXPECT_EQ(r.err, f.err) << f.args;
        EXPECT_EQ(r.out, "") << f.args;
        EXPECT_EQ(r.status, f.status) << f.args;
    }
    // The failed -o must not have created the directory either.
    EXPECT_FALSE(fs::exists(dir + "/nodir"));
    // A key whose pseudo-translation no longer fits a plain line makes a
    // declared catalogue, which reads lines whole.
    Output r = zocat("pseudo -o out.xx long.cat");
    // Switching to a declared catalogue is no failure: no message and status 0.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // rfind with start 0 tests for a prefix, so the declaration has to be the very first line.
    EXPECT_EQ(slurp(dir + "/out.xx").rfind("#zolocale escapes\n", 0), 0u);
    // The short entry stays a plain line. One character at 30 % is 0.3, rounded up to one tilde.
    EXPECT_NE(slurp(dir + "/out.xx").find("\nB=[Ɓ~]\n"), std::string::npos);
    ASSERT_EQ(load("out", "xx"), 0);
    // Both keys must be visible to lookups, the long one included; had its line been read in
    // pieces, its value would have been cut.
    EXPECT_EQ(translations().size(), 2u);
    // Counts the names that contain "out.xx": the output itself makes one, and a leftover named
    // after it would make two.
    size_t files = 0;
    for (const auto &e : fs::directory_iterator(dir))
        files += e.path().filename().string().find("out.xx") != std::string::npos;
    EXPECT_EQ(files, 1u) << "no temporary file left behind";
}

} // namespace
