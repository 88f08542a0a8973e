// SPDX-License-Identifier: MIT
// zocat import and export, run as a program: the catalogue lines made from
// PO constructs, the reports and their lines, output written whole or not
// at all, PO files made from catalogues, and the round trip through both.
// Where gettext's msgfmt is installed, it judges the exported files.
#include <iconv.h>
#include <stdint.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "po.h"
#include "tricky_catalogue.h"
#include "zocat_run.h"

using namespace std::string_literals;
using namespace zocat_run;

namespace {

const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// ---- import -------------------------------------------------------------

// Whether iconv converts from charset here (emulated targets may lack its modules).
bool have_charset(const char *charset)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

class ZocatImport : public ZocatTest {};

TEST_F(ZocatImport, PoConstructsToCatalogueLines)
{
    const std::string longer(3000, 'x');
    static const struct {
        const char *what;
        std::string po, options, catalogue, reports;
        int status;
    } cases[] = {
        {"translated entries; header, obsolete and fuzzy left out",
         header + "msgid \"Open\"\nmsgstr \"\xc3\x96" "ffnen\"\n\n#, fuzzy\nmsgid \"Close\"\nmsgstr \"Zu\"\n\n"
                  "#~ msgid \"Old\"\n#~ msgstr \"Alt\"\n\nmsgid \"Save\"\nmsgstr \"\"\n\"Spei\"\n\"chern\"\n",
         "", "Open=\xc3\x96" "ffnen\nSave=Speichern\n", "", 0},
        {"--fuzzy takes fuzzy entries, not the fuzzy header",
         "#, fuzzy\n" + header + "#, fuzzy, c-format\nmsgid \"Close %s\"\nmsgstr \"Zu %s\"\n",
         "--fuzzy", "Close %s=Zu %s\n", "", 0},
        {"spellings that load back: quotes where the format needs them",
         header + "msgid \"Save \"\nmsgstr \" lead\"\n\nmsgid \"#Help\"\nmsgstr \"it's\"\n\n"
                  "msgid \"a=b\"\nmsgstr \"'q'\"\n\nmsgid \"tab\"\nmsgstr \"\\tv\\r\"\n",
         "", "'Save '= lead\n'#Help'=it's\n'a=b'=\"'q'\"\ntab='\tv\r'\n", "", 0},
        {"entries a catalogue has no place for, each reported with its line",
         header + "msgid \"Untranslated\"\nmsgstr \"\"\n\n"
                  "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n\n"
                  "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Offen\"\n\n"
                  "msgid \"Two\\nlines\"\nmsgstr \"Zwei\"\n\nmsgid \"Nul\"\nmsgstr \"a\\0b\"\n\n"
                  "msgid \"'both\\\"\"\nmsgstr \"v\"\n\nmsgid \"Long\"\nmsgstr \"" + longer + "\"\n\n"
                  "msgid \"Kept\"\nmsgstr \"k\"\n",
         "", "Kept=k\n",
         "t.po:5: warning: untranslated \"Untranslated\" left out: lookups show the key\n"
         "t.po:8: warning: plural forms of \"%d file\" left out: a catalogue has one text a key\n"
         "t.po:14: warning: entry of \"Open\" with msgctxt \"menu\" left out: a catalogue has no contexts\n"
         "t.po:17: warning: entry of \"Two\\x0alines\" left out: its msgid holds a line end\n"
         "t.po:20: warning: entry of \"Nul\" left out: its msgstr holds a NUL byte\n"
         "t.po:23: warning: entry of \"'both\\\"\" left out: it needs quotes and holds quotes of both kinds\n"
         "t.po:26: warning: entry of \"Long\" left out: its catalogue line would be longer than 2046 bytes\n",
         1},
        {"the declared charset converted to UTF-8",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\nmsgid \"Gr\xfc\xdf\"\nmsgstr \"\xe0\"\n",
         "", "Gr\xc3\xbc\xc3\x9f=\xc3\xa0\n", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.po.find("ISO-8859-1") != std::string::npos && !have_charset("ISO-8859-1")) {
            printf("ISO-8859-1 not available to iconv: \"%s\" not tried\n", c.what);
            continue;
        }
        write("t.po", c.po);
        Output r = zocat("import " + c.options + " t.po");
        EXPECT_EQ(r.out, c.catalogue);
        EXPECT_EQ(r.err, c.reports);
        EXPECT_EQ(r.status, c.status);
        // With -o the catalogue goes to the file and the reports to standard output.
        r = zocat("import " + c.options + " -o out.cat t.po");
        EXPECT_EQ(read("out.cat"), c.catalogue);
        EXPECT_EQ(r.out, c.reports);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, c.status);
    }
}

TEST_F(ZocatImport, TheCatalogueLoadsAsExactlyThePoTexts)
{
    static const std::vector<std::pair<std::string, std::string>> texts = {
        {"Open", "\xc3\x96" "ffnen"}, {"Save ", " Speichern "}, {"#Help", "#Hilfe"},
        {"a=b", "c=d"}, {"'q", "\"dq"}, {"\"x\"", "'y'"}, {"  lead", "\t tab"},
        {"CR\rkey", "CR\rvalue"}, {"mixed '\"", "v"}, {"k", "mixed '\""}, {"=", "="},
        {"k2", std::string(2030, 'v')},
    };
    std::string po = header;
    for (const auto &[key, value] : texts)
        po += "msgid " + zocat::po::quote(key) + "\nmsgstr " + zocat::po::quote(value) + "\n\n";
    write("t.po", po);
    Output r = zocat("import -o app.xx t.po");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(load("app", "xx"), 0);
    const std::map<std::string, std::string> want(texts.begin(), texts.end());
    EXPECT_EQ(translations(), want);
    EXPECT_EQ(zocat("check app.xx").out, "app.xx: 12 entries, 0 skipped, 0 duplicates, 0 warnings\n");
}

TEST_F(ZocatImport, ASyntaxErrorWritesNothing)
{
    write("out.cat", "Old=kept\n");
    write("t.po", header + "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"d\\q\"\n");
    for (const char *out : {"-o out.cat", "-o new.cat", ""}) {
        SCOPED_TRACE(out);
        Output r = zocat("import "s + out + " t.po");
        EXPECT_EQ(r.err, "t.po:9: error: invalid escape '\\q'\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2);
    }
    EXPECT_EQ(read("out.cat"), "Old=kept\n");
    EXPECT_FALSE(exists("new.cat"));
    std::vector<std::string> files; // nothing but the fixtures: no temporary file left
    for (const auto &e : std::filesystem::directory_iterator(dir))
        files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".err", "out.cat", "t.po"}));
}

TEST_F(ZocatImport, Failures)
{
    write("t.po", header);
    static const struct {
        const char *args, *err;
    } cases[] = {
        {"import", "zocat import: missing operand (try 'zocat import --help')\n"},
        {"import a.po b.po", "zocat import: unexpected operand 'b.po' (try 'zocat import --help')\n"},
        {"import t.po -o", "zocat import: option '-o' needs a file (try 'zocat import --help')\n"},
        {"import missing.po", "zocat: missing.po: cannot open: No such file or directory\n"},
        {"import -o no/such/dir/x.cat t.po",
         "zocat: no/such/dir/x.cat: cannot create a file beside it: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        Output r = zocat(c.args);
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.status, 2) << c.args;
    }
}

// ---- export -------------------------------------------------------------

class ZocatExport : public ZocatTest {};

const std::string catalogue =
    "# a comment\n"
    "Open=\xc3\x96" "ffnen\n"
    "Dup=first\n"
    "'Say \"%s\"'=Sag \"%s\"\n"
    "Files %d of %s=%2$s: %1$d Dateien\n"
    "Bad %ld=%d schlecht\n"
    "Empty=\n"
    "Dup=second\n"
    "Tab\t=a\\b\n";

TEST_F(ZocatExport, OneEntryPerVisibleKeyInFileOrder)
{
    write("app.de_DE.UTF-8", catalogue);
    Output r = zocat("export app.de_DE.UTF-8");
    EXPECT_EQ(r.out,
              "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: app\\n\"\n\"Language: de_DE\\n\"\n"
              "\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
              "\"Content-Transfer-Encoding: 8bit\\n\"\n\n"
              "#: app.de_DE.UTF-8:2\nmsgid \"Open\"\nmsgstr \"\xc3\x96" "ffnen\"\n\n"
              "#: app.de_DE.UTF-8:4\n#, c-format\nmsgid \"Say \\\"%s\\\"\"\nmsgstr \"Sag \\\"%s\\\"\"\n\n"
              "#: app.de_DE.UTF-8:5\n#, c-format\nmsgid \"Files %d of %s\"\nmsgstr \"%2$s: %1$d Dateien\"\n\n"
              "#: app.de_DE.UTF-8:6\n#, fuzzy, c-format\nmsgid \"Bad %ld\"\nmsgstr \"%d schlecht\"\n\n"
              "#: app.de_DE.UTF-8:7\nmsgid \"Empty\"\nmsgstr \"\"\n\n"
              "#: app.de_DE.UTF-8:8\nmsgid \"Dup\"\nmsgstr \"second\"\n\n"
              "#: app.de_DE.UTF-8:9\nmsgid \"Tab\\t\"\nmsgstr \"a\\\\b\"\n");
    EXPECT_EQ(r.err, "app.de_DE.UTF-8:6: error: the printf directives of the value of \"Bad %ld\" "
                     "do not fit the key's: written fuzzy\n"
                     "app.de_DE.UTF-8:7: warning: the value of \"Empty\" is empty, which PO cannot "
                     "tell from untranslated: written untranslated\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(ZocatExport, TemplateAndLanguage)
{
    write("app.de_DE", "Open=\xc3\x96" "ffnen\nFiles %d=%d Dateien\nEmpty=\n");
    Output r = zocat("export --template -o app.pot app.de_DE");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    std::vector<zocat::po::Message> pot;
    zocat::po::Error err;
    ASSERT_TRUE(zocat::po::read(read("app.pot"), &pot, &err)) << err.text;
    ASSERT_EQ(pot.size(), 4u);
    EXPECT_TRUE(pot[0].fuzzy());
    EXPECT_EQ(zocat::po::header_field(pot[0].msgstr[0], "Language"), "");
    for (size_t i = 1; i < pot.size(); i++)
        EXPECT_EQ(pot[i].msgstr, std::vector<std::string>{""}) << pot[i].msgid;
    EXPECT_EQ(pot[2].flags, std::vector<std::string>{"c-format"});

    static const struct {
        const char *file, *options, *language;
    } langs[] = {
        {"app.de_DE", "", "de_DE"},
        {"app.sr_RS.UTF-8@latin", "", "sr_RS@latin"},
        {"app.de_DE", "--locale fr_FR", "fr_FR"},
        {"app.de_DE", "--template --locale=pt_BR", "pt_BR"},
        {"app", "", ""},
    };
    for (const auto &l : langs) {
        write(l.file, "k=v\n");
        r = zocat("export "s + l.options + " " + l.file);
        std::vector<zocat::po::Message> v;
        ASSERT_TRUE(zocat::po::read(r.out, &v, &err)) << err.text;
        EXPECT_EQ(zocat::po::header_field(v[0].msgstr[0], "Language"), l.language) << l.file << l.options;
    }
}

TEST_F(ZocatExport, Failures)
{
    Output r = zocat("export missing.de");
    EXPECT_EQ(r.err, "zocat: missing.de: cannot open: No such file or directory\n");
    EXPECT_EQ(r.status, 2);
    r = zocat("export --locale");
    EXPECT_EQ(r.err, "zocat export: option '--locale' needs a locale (try 'zocat export --help')\n");
    EXPECT_EQ(r.status, 2);
}

// ---- round trips and msgfmt as the judge --------------------------------

// Keys and values that only load back when quoted, or when left alone,
// and escapes, controls, directives and long and empty lines.
const std::string tricky = tricky_catalogue +
    "back=a\\nb\\\n"
    "ctl=\x01\x7f\n"
    "Percent %d %%=%d %% \n"
    "Wide %s=" + std::string(200, 'w') + " %s\n"
    "many\nempty\n\nlines=x\n";

// Bytes that are not UTF-8 (the PO file says charset=UTF-8) go out as escapes.
const std::string latin1 = "caf\xe9=Caf\xe9 cr\xe8me\n";
const std::string latin1_reports =
    "rt.src:27: warning: the key \"caf\\xe9\" is not valid UTF-8 (a truncated sequence at byte "
    "offset 3): its bytes are written as octal escapes\n"
    "rt.src:27: warning: the value of \"caf\\xe9\" is not valid UTF-8 (a truncated sequence at "
    "byte offset 3): its bytes are written as octal escapes\n";

TEST_F(ZocatExport, RoundTripGivesTheSameVisibleEntries)
{
    write("rt.src", tricky + latin1);
    ASSERT_EQ(load("rt", "src"), 0);
    std::map<std::string, std::string> want = translations();
    Output r = zocat("export -o rt.po rt.src");
    EXPECT_EQ(r.out, latin1_reports);
    EXPECT_EQ(r.status, 1);
    r = zocat("import -o rt.back rt.po");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(load("rt", "back"), 0);
    EXPECT_EQ(translations(), want);
}

// The translations of a .mo file (the header left out), read from its
// tables: magic, revision, count, then the offsets of the tables of
// msgids and msgstrs, each entry a length and an offset.
std::map<std::string, std::string> read_mo(const std::string &mo)
{
    std::map<std::string, std::string> m;
    auto word = [&](size_t at) {
        uint32_t w = 0;
        if (at + 4 <= mo.size())
            memcpy(&w, mo.data() + at, 4);
        return static_cast<size_t>(w);
    };
    EXPECT_EQ(word(0), 0x950412deu);
    size_t n = word(8), ids = word(12), strs = word(16);
    for (size_t i = 0; i < n; i++) {
        std::string id = mo.substr(word(ids + 8 * i + 4), word(ids + 8 * i));
        if (!id.empty())
            m[id] = mo.substr(word(strs + 8 * i + 4), word(strs + 8 * i));
    }
    return m;
}

TEST_F(ZocatExport, MsgfmtAcceptsTheFileAndTranslatesAsTheCatalogue)
{
    if (!have_program("msgfmt"))
        GTEST_SKIP() << "msgfmt (gettext) not installed";
    write("rt.src", tricky + latin1 + "Bad %s=%d\nEmpty=\n");
    ASSERT_EQ(load("rt", "src"), 0);
    std::map<std::string, std::string> want = translations();
    want.erase("Bad %s"); // fuzzy, so left out: lookups show the key
    want.erase("Empty");  // untranslated, likewise
    const std::map<std::string, std::string> none;
    const std::pair<const char *, const std::map<std::string, std::string> *> runs[] = {
        {"", &want}, {"--template ", &none}};
    for (const auto &[options, expected] : runs) {
        SCOPED_TRACE(options);
        zocat("export "s + options + "-o rt.po rt.src");
        Output m = run_in(dir, "msgfmt -c -o rt.mo rt.po", dir + "/.err");
        EXPECT_EQ(m.status, 0) << m.err;
        EXPECT_EQ(m.err.find("error"), std::string::npos) << m.err;
        EXPECT_EQ(read_mo(read("rt.mo")), *expected);
    }
}

} // namespace
