// SPDX-License-Identifier: MIT
// zocat, run as a program on small catalogues: its reports, exit statuses,
// translations and listings, checked against expected text and against
// what the library itself loads from the same files.
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tricky_catalogue.h"
#include "zocat_run.h"

using namespace std::string_literals;
using namespace zocat_run;
namespace fs = std::filesystem;

namespace {

// An empty derived class, so the tests below report under the suite name Zocat while the scratch
// directory, its removal and the helpers come from ZocatTest.
class Zocat : public ZocatTest {};

// A directory path set by the build. It goes through sh_quoted wherever it enters a command line,
// because a build path may hold spaces or quotes.
const std::string fixtures = ZOCAT_FIXTURES;

// ---- check --------------------------------------------------------------

struct CheckCase {
    // Label of the row, shown by SCOPED_TRACE when an expectation fails.
    const char *what;
    // A std::string and not a char pointer, since one row holds NUL bytes that a pointer would end
    // at.
    std::string text; // the file t.cat
    std::string out;  // everything zocat check t.cat prints
    // In this table 0 goes with no warnings and 1 with at least one, even when all entries load.
    int status;
};

// Lengths chosen around the 2046-byte limit: "k=" and x2998 make 3000 bytes, "k=" and y2044 make
// exactly 2046, "b=" and y2100 make 2102. They must stay above check_cases, which copies them
// during start-up; within one source file such objects are initialised in order of definition.
const std::string x2998(2998, 'x'), y2044(2044, 'y'), y2100(2100, 'y');

// Notes do not count as warnings, and a hidden duplicate still counts as an entry: A, B, A, A
// gives 4 entries, 2 duplicates and 2 warnings. One line can give several warnings: of the
// 3000-byte line the first piece loads as k, while the length and the second piece, all x without
// a "=", are both reported. The NUL offset 9 is "Open=" (5), the two bytes of the umlaut and "ff".
// Literals are split after a hex escape, as in "\x96" "ffnen", because the escape would otherwise
// take in the f that follows.
const CheckCase check_cases[] = {
    {"comments, blank lines and a last line without line feed",
     "# comment\nOpen=\xc3\x96" "ffnen\n\n   \t\nClose=Schlie\xc3\x9f" "en",
     "t.cat: 2 entries, 0 skipped, 0 duplicates, 0 warnings\n", 0},
    {"every reason for a skipped line",
     "NoEquals\n=nothing\n'Unclosed=x\n'key' no separator\nk='open value\n",
     "t.cat:1: warning: line skipped: no \"=\" separator\n"
     "t.cat:2: warning: line skipped: empty key\n"
     "t.cat:3: warning: line skipped: unclosed quote in the key\n"
     "t.cat:4: warning: line skipped: no \"=\" after the quoted key\n"
     "t.cat:5: warning: line skipped: unclosed quote in the value\n"
     "t.cat: 0 entries, 5 skipped, 0 duplicates, 5 warnings\n", 1},
    {"duplicates point at the definition they hide",
     "A=1\nB=2\nA=3\n# A=comment\nA=4\n",
     "t.cat:3: warning: key \"A\" defined again; this entry hides the one on line 1\n"
     "t.cat:1: note: the earlier definition of \"A\" is here\n"
     "t.cat:5: warning: key \"A\" defined again; this entry hides the one on line 3\n"
     "t.cat:3: note: the earlier definition of \"A\" is here\n"
     "t.cat: 4 entries, 0 skipped, 2 duplicates, 2 warnings\n", 1},
    {"likely mistakes that still load",
     "Save = Speichern\n  #Help=Hilfe\n'Open' = 'x'\n'Quoted key' ='fine'\nTab=\t\"q\"\n",
     "t.cat:1: warning: white space before \"=\" is part of the key \"Save \"\n"
     "t.cat:2: warning: \"#\" after leading white space starts a key, not a comment\n"
     "t.cat:3: warning: unquoted value starts with white space before a quote; "
     "both are part of the value\n"
     "t.cat:5: warning: unquoted value starts with white space before a quote; "
     "both are part of the value\n"
     "t.cat: 5 entries, 0 skipped, 0 duplicates, 4 warnings\n", 1},
    {"CR LF line ends",
     "Open=\xc3\x96" "ffnen\r\nNoEquals\r\n\r\n'Quoted'='x'\r\n",
     "t.cat:2: warning: line skipped: no \"=\" separator\n"
     "t.cat: 2 entries, 1 skipped, 0 duplicates, 1 warning\n", 1},
    {"a 3000-byte line is read in two pieces",
     "k=" + x2998 + "\nNext=1\nBad\n",
     "t.cat:1: warning: line longer than 2046 bytes: read in 2 pieces, "
     "each parsed as a line of its own\n"
     "t.cat:1: warning: piece 2 of 2: line skipped: no \"=\" separator\n"
     "t.cat:3: warning: line skipped: no \"=\" separator\n"
     "t.cat: 2 entries, 2 skipped, 0 duplicates, 3 warnings\n", 1},
    {"2046 bytes before the line end are read whole",
     "k=" + y2044 + "\nc=" + y2044.substr(1) + "\r\n",
     "t.cat: 2 entries, 0 skipped, 0 duplicates, 0 warnings\n", 0},
    {"a long last line without line feed",
     "a=1\nb=" + y2100,
     "t.cat:2: warning: line longer than 2046 bytes: read in 2 pieces, "
     "each parsed as a line of its own\n"
     "t.cat:2: warning: piece 2 of 2: line skipped: no \"=\" separator\n"
     "t.cat: 2 entries, 1 skipped, 0 duplicates, 2 warnings\n", 1},
    {"a NUL byte cuts a line short",
     "Open=\xc3\x96" "ff\0nen\nX\0=y\nZ=1\n"s,
     "t.cat:1: warning: NUL byte after 9 bytes cuts the line short; the rest of it is ignored\n"
     "t.cat:2: warning: NUL byte after 1 byte cuts the line short; the rest of it is ignored\n"
     "t.cat:2: warning: line skipped: no \"=\" separator\n"
     "t.cat: 2 entries, 1 skipped, 0 duplicates, 3 warnings\n", 1},
    {"an empty file", "", "t.cat: 0 entries, 0 skipped, 0 duplicates, 0 warnings\n", 0},
    {"keys and values that are not UTF-8, at their first fault",
     "caf\xe9=1\nOk=\xc0\xaf\nS=x\xed\xa0\x80\nBig=\xf4\x90\x80\x80\nCut=ab\xe2\x82\n"
     "Both\xff=\x80\xc3\n'\xc3\xa9'='\xe2\x82\xac'\n",
     "t.cat:1: warning: key is not valid UTF-8: a truncated sequence at byte offset 3\n"
     "t.cat:2: warning: value is not valid UTF-8: an overlong encoding at byte offset 0\n"
     "t.cat:3: warning: value is not valid UTF-8: a surrogate (U+D800 to U+DFFF) at byte "
     "offset 1\n"
     "t.cat:4: warning: value is not valid UTF-8: a code point above U+10FFFF at byte offset 0\n"
     "t.cat:5: warning: value is not valid UTF-8: a truncated sequence at byte offset 2\n"
     "t.cat:6: warning: key is not valid UTF-8: a byte that never occurs in UTF-8 at byte "
     "offset 4\n"
     "t.cat:6: warning: value is not valid UTF-8: a continuation byte without a lead byte at "
     "byte offset 0\n"
     "t.cat: 7 entries, 0 skipped, 0 duplicates, 7 warnings\n", 1},
    {"a declared file: bad escapes, the plural rule, duplicates after decoding",
     "#zolocale escapes\n#plural nplurals=3; plural=n==1 ? 0 : 1 +;\n#plural nplurals=2; plural=n!=1;\n"
     "A\\q=b\nB=c\\x0\nC=d\n\\x43=e\n\"x=y\nfile\\|files=a\\|b\nlong=" + std::string(3000, 'v') + "\n",
     "t.cat:2: warning: malformed plural rule \"nplurals=3; plural=n==1 ? 0 : 1 +;\" (the plural "
     "expression is malformed): lookups pick forms by n != 1\n"
     "t.cat:3: warning: a second #plural line, which is a comment: the rule of line 2 counts\n"
     "t.cat:4: warning: line skipped: malformed escape \"\\\\q\" at byte 2\n"
     "t.cat:5: warning: line skipped: malformed escape \"\\\\x0\\n\" at byte 4\n"
     "t.cat:7: warning: key \"C\" defined again; this entry hides the one on line 6\n"
     "t.cat:6: note: the earlier definition of \"C\" is here\n"
     "t.cat:8: warning: line skipped: unclosed quote in the key\n"
     "t.cat: 4 entries, 3 skipped, 1 duplicate, 6 warnings\n", 1},
};

// Two checks per row: the printed report against the expected text, then the entry count in that
// report against the symbol table the library builds from the same file.
TEST_F(Zocat, CheckReportsWhatTheLoaderMakesOfEachLine)
{
    for (const CheckCase &c : check_cases) {
        // Names the row in failures of this iteration, including those of the load further down.
        SCOPED_TRACE(c.what);
        // Overwrites the file of the previous row, so rows cannot affect each other through the
        // directory.
        write("t.cat", c.text);
        Output r = zocat("check t.cat");
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, c.status);
        // The entries counted are the ones the loader makes of the same file.
        unsigned long entries = 0;
        // Warnings read "t.cat:" and a line number, so "t.cat: " with a space finds the summary
        // line. The ASSERT ends the test when no number follows, as the comparison below would
        // then use the initial 0.
        ASSERT_EQ(sscanf(r.out.c_str() + r.out.rfind("t.cat: "), "t.cat: %lu", &entries), 1);
        // The catalogue is the part before the dot and the locale the part after it, so this opens
        // t.cat.
        ASSERT_EQ(load("t", "cat"), 0);
        // nSyms includes entries hidden by a later line, as the report does: the duplicates row
        // has 4 entries for the two keys A and B.
        EXPECT_EQ(entries, static_cast<unsigned long>(gbZOLocale.table->nSyms));
    }
}

TEST_F(Zocat, CheckCannotReadAPath)
{
    // A directory can be opened but not read, which reaches the second message, "cannot read",
    // where the missing file stops at "cannot open".
    fs::create_directory(dir + "/sub");
    write("ok.cat", "A=1\n");
    Output r = zocat("check missing.cat sub ok.cat");
    // The errors go to standard error in operand order. Their endings are the system's own error
    // texts, so they depend on the C library.
    EXPECT_EQ(r.err, "zocat: missing.cat: cannot open: No such file or directory\n"
                     "zocat: sub: cannot read: Is a directory\n");
    // All three operands count as files, though the one entry comes from ok.cat. The unreadable
    // paths do not keep later operands from being checked.
    EXPECT_EQ(r.out, "3 files: 1 entry, 0 skipped, 0 duplicates, 0 warnings\n");
    // Status 2 stands for a path that could not be read, as opposed to 1 for warnings; the good
    // ok.cat does not lower it.
    EXPECT_EQ(r.status, 2);
    // With nothing read there is nothing to sum up: the errors alone.
    r = zocat("check missing.cat sub");
    EXPECT_EQ(r.err, "zocat: missing.cat: cannot open: No such file or directory\n"
                     "zocat: sub: cannot read: Is a directory\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
    // With -q the result is the same: no summary when nothing was read, and the failure still
    // shows in the status.
    r = zocat("check -q missing.cat");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
}

TEST_F(Zocat, CheckSummarisesSeveralFilesAndKeepsTheirKeysApart)
{
    // Both files define A. Were keys shared between files, the second A would be reported as a
    // duplicate.
    write("a.cat", "A=1\nBad\n");
    write("b.cat", "A=2\n");
    Output r = zocat("check a.cat b.cat");
    // With two files the summary is one line for both; neither gets a summary of its own.
    EXPECT_EQ(r.out, "a.cat:2: warning: line skipped: no \"=\" separator\n"
                     "2 files: 2 entries, 1 skipped, 0 duplicates, 1 warning\n");
    EXPECT_EQ(r.status, 1);
    // -q drops the warning but keeps the summary that counts it, and the status stays 1.
    r = zocat("check -q a.cat b.cat");
    EXPECT_EQ(r.out, "2 files: 2 entries, 1 skipped, 0 duplicates, 1 warning\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Zocat, CheckColours)
{
    write("t.cat", "A=1\nA=2\n");
    // Colour covers the location and the word "warning:" or "note:", each followed by a reset. The
    // message and the summary line stay plain.
    EXPECT_EQ(zocat("check --color=always t.cat").out,
              "\033[1mt.cat:2:\033[0m \033[1;35mwarning:\033[0m key \"A\" defined again; "
              "this entry hides the one on line 1\n"
              "\033[1mt.cat:1:\033[0m \033[1;36mnote:\033[0m the earlier definition of \"A\" "
              "is here\n"
              "t.cat: 2 entries, 0 skipped, 1 duplicate, 1 warning\n");
    // Standard output is a pipe here, so auto, which the run without an option matches, gives no
    // escapes. The last case also shows that a later --color overrides an earlier one.
    for (const char *args : {"check --color=never t.cat", "check t.cat",
                             "check --color=always --color=auto t.cat"})
        EXPECT_EQ(zocat(args).out.find('\033'), std::string::npos) << args;
}

// ---- command line -------------------------------------------------------

TEST_F(Zocat, UsageErrorsGiveAOneLineHint)
{
    // The hint names the command once it is known: "zocat --help" for a missing or unknown
    // command, "zocat check --help" after check. Options belong to single commands: -d is refused
    // by check and --sorted by stats, though get takes the one and list the other.
    static const Failure cases[] = {
        {"", "zocat: missing command (try 'zocat --help')\n"},
        {"frob", "zocat: unknown command 'frob' (try 'zocat --help')\n"},
        {"check", "zocat check: missing operand (try 'zocat check --help')\n"},
        {"check -d . t.cat", "zocat check: unknown option '-d' (try 'zocat check --help')\n"},
        {"check --color=blue t.cat",
         "zocat check: unknown option '--color=blue' (try 'zocat check --help')\n"},
        {"get app", "zocat get: missing operand (try 'zocat get --help')\n"},
        {"get app de_DE -d", "zocat get: option '-d' needs a directory (try 'zocat get --help')\n"},
        {"list -x app de_DE", "zocat list: unknown option '-x' (try 'zocat list --help')\n"},
        {"list --sorted a b c", "zocat list: unexpected operand 'c' (try 'zocat list --help')\n"},
        {"stats --sorted a b", "zocat stats: unknown option '--sorted' (try 'zocat stats --help')\n"},
    };
    expect_failures(cases);
}

// The commands that zocat --help lists, in its order.
std::vector<std::string> listed_commands(const std::string &help)
{
    // Reads the lines below the "Commands:" heading that start with two spaces, and takes from
    // each the word up to the next space. The first line indented otherwise ends the list.
    std::vector<std::string> names;
    // The line feed in front makes the heading match at the start of a line. Without the heading,
    // p starts as npos, the loop does not run and the result is empty.
    size_t at = help.find("\nCommands:\n");
    for (size_t p = at == std::string::npos ? at : help.find('\n', at + 1) + 1;
         p < help.size() && help.compare(p, 2, "  ") == 0; p = help.find('\n', p) + 1)
        names.push_back(help.substr(p + 2, help.find(' ', p + 2) - p - 2));
    return names;
}

TEST_F(Zocat, HelpListsEveryCommandAndEachRuns)
{
    Output r = zocat("--help");
    std::vector<std::string> names = listed_commands(r.out);
    // The order counts as well as the names, so a command added to the help, or moved there, needs
    // the same change here.
    EXPECT_EQ(names, (std::vector<std::string>{"check", "get", "list", "stats", "extract",
                                               "import", "export", "compare", "pseudo"}));
    // The names come from the help text itself, so a command that is listed but not accepted by
    // the program fails here.
    for (const std::string &name : names) {
        Output h = zocat(name + " --help");
        // rfind with position 0 tests for a prefix. The space after the name keeps a longer name
        // from passing as this one.
        EXPECT_EQ(h.out.rfind("Usage: zocat " + name + " ", 0), 0u) << name;
        EXPECT_EQ(h.status, 0) << name;
    }
}

TEST_F(Zocat, HelpAndVersionEverywhere)
{
    // Each command carries its trailing space, so the empty one gives plain "zocat -h" and the
    // same expression builds the expected usage line.
    for (const char *cmd : {"", "check ", "get ", "list ", "stats "}) {
        for (const char *opt : {"-h", "--help"}) {
            Output r = zocat(std::string(cmd) + opt);
            EXPECT_EQ(r.out.rfind("Usage: zocat " + std::string(cmd), 0), 0u) << cmd << opt;
            EXPECT_EQ(r.status, 0);
        }
        Output r = zocat(std::string(cmd) + "--version");
        // The macro is a string literal from the library's side, joined at compile time, so the
        // expected text follows the version being built.
        EXPECT_EQ(r.out, "zocat " ZOLOCALE_VERSION "\n") << cmd;
        EXPECT_EQ(r.status, 0);
    }
}

// ---- get ----------------------------------------------------------------

TEST_F(Zocat, GetTranslatesKeysFromArgumentsOrStandardInput)
{
    // A key without a translation comes back as itself, with status 0: Missing is not an error.
    const std::string want = "\xc3\x96" "ffnen\nAbbruch\nMissing\n-x\n";
    // "--" ends the options, so -x is looked up as a key.
    Output r = zocat("get -d " + sh_quoted(fixtures) + " app de_DE Open Cancel Missing -- -x");
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.status, 0);
    // Without keys among the arguments they are read one per line. Here -x needs no "--", and the
    // last line counts although it has no line feed.
    r = zocat("get -d " + sh_quoted(fixtures) + " app de_DE", "Open\nCancel\nMissing\n-x");
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.status, 0);
}

// A declared catalogue: contexts (-c), counts (-n) and the plural (-p)
// for keys it lacks, as the three lookups give them.
const std::string declared_pl =
    "#zolocale escapes\n"
    "#plural nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"
    "Menu\\x04Open=Otw\xc3\xb3rz\nOpen=Otwarte\n"
    "%d file\\|%d files=%d plik\\|%d pliki\\|%d plik\xc3\xb3w\n"
    "Disk\\x04%d file\\|%d files=%d plik na dysku\\|%d pliki na dysku\\|%d plik\xc3\xb3w na dysku\n"
    "Two\\nlines=Dwa\\nwiersze\n";

TEST_F(Zocat, GetTakesAContextAndACount)
{
    write("app.pl", declared_pl);
    static const struct {
        // The options and key are pasted into a shell command, so a key with a space or line feed
        // carries its own single quotes. Under the Polish rule 22 gives form 1 (22%10 is 2 and
        // 22%100 is at least 20), while 112 gives form 2, because 112%100 is 12, neither below 10
        // nor at least 20. An unknown context gives back the key, not the translation without
        // context. For a missing key, -p supplies the text for counts other than 1.
        const char *options, *key, *out;
    } cases[] = {
        {"", "Open", "Otwarte\n"},
        {"-c Menu", "Open", "Otw\xc3\xb3rz\n"},
        {"-c Nowhere", "Open", "Open\n"},
        {"-n 1", "'%d file'", "%d plik\n"},
        {"-n 3", "'%d file'", "%d pliki\n"},
        {"-n 5", "'%d file'", "%d plik\xc3\xb3w\n"},
        {"-n 22", "'%d file'", "%d pliki\n"},
        {"-c Disk -n 112", "'%d file'", "%d plik\xc3\xb3w na dysku\n"},
        {"-n 2", "Missing", "Missing\n"},
        {"-n 2 -p Missings", "Missing", "Missings\n"},
        {"-n 1 -p Missings", "Missing", "Missing\n"},
        {"", "'Two\nlines'", "Dwa\nwiersze\n"},
    };
    for (const auto &c : cases) {
        Output r = zocat(std::string("get -d . ") + c.options + " app pl " + c.key);
        EXPECT_EQ(r.out, c.out) << c.options << " " << c.key;
        EXPECT_EQ(r.status, 0) << c.options << " " << c.key;
    }
    // The whole argument must be a number; the leading 2 is not taken from "2x".
    Output r = zocat("get -d . -n 2x app pl Open");
    EXPECT_EQ(r.err, "zocat: -n wants a count, not \"2x\"\n");
    EXPECT_EQ(r.status, 2);
}

// list writes a declared catalogue as one, and the listing loads to the same.
TEST_F(Zocat, ListOfADeclaredCatalogueLoadsBackTheSame)
{
    write("app.pl", declared_pl);
    Output r = zocat("list --sorted -d . app pl");
    EXPECT_EQ(r.status, 0) << r.err;
    // The header must come first: without it the listing would not load as a declared catalogue,
    // and its escapes would stay undecoded.
    EXPECT_EQ(r.out.rfind("#zolocale escapes\n#plural nplurals=3; ", 0), 0u) << r.out;
    // Stored under another catalogue name with the same locale, so both can be loaded in turn by
    // the loop below.
    write("again.pl", r.out);
    // The original runs through the same expectations first, so a failure for "again" alone points
    // at the listing.
    for (const char *cat : {"app", "again"}) {
        SCOPED_TRACE(cat);
        ASSERT_EQ(load(cat, "pl"), 0);
        EXPECT_STREQ(zo_pgetsymbol("Menu", "Open"), "Otw\xc3\xb3rz");
        EXPECT_STREQ(zo_getsymbol("Two\nlines"), "Dwa\nwiersze");
        EXPECT_STREQ(zo_npgetsymbol("Disk", "%d file", "%d files", 5), "%d plik\xc3\xb3w na dysku");
        // 24 picks form 1, as 24%10 is 4 and 24%100 is at least 20. With the default n != 1 rule
        // the number of forms would not fit; this shows that the plural rule survived the listing.
        EXPECT_STREQ(zo_ngetsymbol("%d file", "%d files", 24), "%d pliki");
        EXPECT_EQ(translations().size(), 5u);
        zo_setlocale(nullptr, nullptr);
    }
}

TEST_F(Zocat, GetNamesThePathAndTheReasonOfAFailedLoad)
{
    // Makes the path exist as a directory, so loading it fails with a different system reason than
    // a missing file.
    fs::create_directory(dir + "/app.xx");
    // The path is directory, "/", catalogue, "." and locale, so the locale "../xx" shows as
    // "./app.../xx". That refusal names the rule and carries no system error text.
    static const Failure cases[] = {
        {"get -d /nonexistent app de_DE Open",
         "zocat: cannot load /nonexistent/app.de_DE: cannot open or read the file "
         "(No such file or directory)\n"},
        {"get -d . app xx Open",
         "zocat: cannot load ./app.xx: cannot open or read the file (Is a directory)\n"},
        {"get -d . app ../xx Open",
         "zocat: cannot load ./app.../xx: a locale holding \"/\" is refused\n"},
    };
    expect_failures(cases);
}

// ---- list ---------------------------------------------------------------

TEST_F(Zocat, ListSortedGivesTheVisibleEntries)
{
    Output r = zocat("list --sorted -d " + sh_quoted(fixtures) + " app de_DE");
    // Five lines for a file of six entries: one is hidden by a later line, as the stats test below
    // counts.
    EXPECT_EQ(r.out, "Cancel=Abbruch\nClose=Schlie\xc3\x9f" "en\nHello=Hallo, Welt\n"
                     "Open=\xc3\x96" "ffnen\nSave=Speichern\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Zocat, ListSortedWorksForMoreEntriesThanOneArenaBlockHoldsPointersTo)
{
    // 600 000 keys in a scrambled order (7 919 is prime to the count), and
    // one of them again at the end, which hides its first entry.
    constexpr unsigned n = 600000;
    // The ull suffix matters: 599999 * 7919 is about 4.75 billion, beyond 32 bits, and a wrapped
    // product would no longer reach each key once. For example, i = 76 gives 601844 % 600000 =
    // 1844.
    auto scrambled = [](unsigned i) { return static_cast<unsigned>(i * 7919ull % n); };
    std::string text;
    char line[64];
    for (unsigned i = 0; i < n; i++) {
        // Six padded digits hold the largest key, 599999, and make byte order the same as number
        // order, which the walk below relies on.
        snprintf(line, sizeof line, "k%06u=v%u\n", scrambled(i), i);
        text += line;
    }
    text += "k000001=last\n";
    write("big.de", text);
    Output r = zocat("list --sorted -d . big de");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // The keys in order, each once, with the value of its last entry.
    std::vector<unsigned> value_of(n);
    // Inverts the scrambling: for key k, value_of[k] is the position at which it was written,
    // which is also its value.
    for (unsigned i = 0; i < n; i++)
        value_of[scrambled(i)] = i;
    size_t at = 0;
    for (unsigned k = 0; k < n && at < r.out.size(); k++) {
        if (k == 1)
            snprintf(line, sizeof line, "k000001=last\n");
        else
            snprintf(line, sizeof line, "k%06u=v%u\n", k, value_of[k]);
        // Compares in place at the current offset. ASSERT stops at the first wrong line, since a
        // shift would make the lines after it fail too.
        ASSERT_EQ(r.out.compare(at, strlen(line), line), 0) << "at key " << k;
        at += strlen(line);
    }
    // Output left over after the last key would leave at short of the size.
    EXPECT_EQ(at, r.out.size());
}

// Keys and values that only load back when quoted, or when left alone.
const std::string tricky = tricky_catalogue +
    "Q3=\"'x'\"\n"
    "K\rX=v\n"
    "Empty=\n"
    "Blank=''\n"
    "eq=a=b\n"
    "trail=x  \n";

TEST_F(Zocat, ListLoadsBackAsTheSameTranslations)
{
    write("rt.src", tricky);
    // The library's own reading of the source is the reference, so the expected values need no
    // second parser in the test.
    ASSERT_EQ(load("rt", "src"), 0);
    std::map<std::string, std::string> want = translations();
    // Guards the comparison below: two empty maps would be equal too. A change to the tricky
    // entries needs this number, and the one in the check summary, changed as well.
    ASSERT_EQ(want.size(), 23u);
    for (const char *opt : {"", "--sorted "}) {
        SCOPED_TRACE(opt);
        Output r = zocat("list " + std::string(opt) + "-d . rt src");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // Same catalogue, other locale: rt.out stands beside rt.src, and the load below replaces
        // the current catalogue.
        write("rt.out", r.out);
        ASSERT_EQ(load("rt", "out"), 0);
        EXPECT_EQ(translations(), want);
        // Nothing in the listing that check would warn about.
        Output c = zocat("check rt.out");
        // 23 entries and no duplicates: the listing has one line per visible translation.
        EXPECT_EQ(c.out, "rt.out: 23 entries, 0 skipped, 0 duplicates, 0 warnings\n");
    }
}

TEST_F(Zocat, ListKeepsALongEntryOnOneLine)
{
    // Quoted, as check would like it, this value would not fit one read.
    const std::string line = "L= '" + std::string(2042, 'v');
    write("long.src", line + "\n");
    Output r = zocat("list -d . long src");
    EXPECT_EQ(r.out, line + "\n");
    EXPECT_EQ(r.status, 0);
}

// ---- stats --------------------------------------------------------------

TEST_F(Zocat, StatsOfASmallCatalogue)
{
    ASSERT_EQ(load(fixtures, "app", "de_DE"), 0);
    // Taken from the library in this process instead of written as a number, because the size
    // depends on how the loader lays out its data.
    unsigned long arena = he_total_size(gbZOLocale.arena);
    Output r = zocat("stats -d " + sh_quoted(fixtures) + " app de_DE");
    // Entries count lines loaded and keys count distinct names, so 6 entries are 5 keys and 1
    // hidden.
    EXPECT_NE(r.out.find("\nentries    6 (5 keys, 1 hidden by a later line)\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\narena      " + std::to_string(arena) + " bytes in 1 block, "),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nchains     211: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0);
}

TEST_F(Zocat, StatsWarnsOfKeysThatShareAChain)
{
    // Keys ending in the same 8 bytes hash alike; key0..key59 go elsewhere.
    std::string text;
    // Two digits keep the names equally long, 00-common-tail to 39-common-tail, and give 40
    // different keys for one chain.
    for (int i = 0; i < 40; i++)
        text += std::to_string(i / 10) + std::to_string(i % 10) + "-common-tail=v\n";
    for (int i = 0; i < 60; i++) {
        std::string key = "key" + std::to_string(i);
        // A key that fell into the shared chain would make it longer than the 40 expected below,
        // so this is checked before the program runs.
        ASSERT_NE(hash_pjw(key.c_str()) % 211, hash_pjw("00-common-tail") % 211) << key;
        text += key + "=v\n";
    }
    write("big.cat", text);
    Output r = zocat("stats -d . big cat");
    EXPECT_NE(r.out.find("\nchains     211: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", longest 40\n"), std::string::npos) << r.out;
    // The keys of the longest chain are listed one per line, in quotes and indented.
    EXPECT_NE(r.out.find("\n  \"39-common-tail\"\n"), std::string::npos) << r.out;
    // The entry loaded first, 00, ends the list, directly before the warning.
    EXPECT_NE(r.out.find("\n  \"00-common-tail\"\nwarning: the longest chain holds 40 entries"),
              std::string::npos) << r.out;
    // Warnings give status 1 here too, as with check, although the catalogue loads.
    EXPECT_EQ(r.status, 1);
}

} // namespace
