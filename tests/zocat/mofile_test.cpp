// SPDX-License-Identifier: MIT
// zocat on gettext's compiled catalogues: import of a .mo file makes the
// catalogue that import of its PO file makes, export writes its entries
// back (system-dependent strings in their PO spelling), and check says
// what the file is and what the loader leaves out of it.  The files are
// made by msgfmt (skipped without it), except a damaged one.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "charset.h"
#include "zocat_run.h"

namespace {

using zocat_run::Output;

const char kPo[] =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"
    "\"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n\n"
    "msgid \"Open\"\nmsgstr \"Otw\xf3rz\"\n\n"
    "msgctxt \"Menu\"\nmsgid \"Open\"\nmsgstr \"Otw\xf3rz menu\"\n\n"
    "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d plik\"\nmsgstr[1] \"%d pliki\"\nmsgstr[2] \"%d plik\xf3w\"\n\n"
    "msgid \"Line\\nbreak\"\nmsgstr \"Wiersz\\nprzerwany\"\n";

std::vector<std::string> sorted_lines(const std::string &s)
{
    std::vector<std::string> lines;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::sort(lines.begin(), lines.end());
    return lines;
}

class ZocatMo : public zocat_run::ZocatTest {
protected:
    void SetUp() override
    {
        ZocatTest::SetUp();
        if (!zocat_run::have_program("msgfmt"))
            GTEST_SKIP() << "msgfmt is not installed";
        if (!have_charset("ISO-8859-1")) // the fixture's charset
            GTEST_SKIP() << "iconv cannot convert ISO-8859-1 here (emulated targets may lack its modules)";
    }
    // msgfmt of the PO text into name (a .mo file in the scratch directory).
    void msgfmt(const std::string &po, const std::string &name, const char *order = "little")
    {
        write(name + ".po", po);
        std::string cmd = "cd " + zocat_run::sh_quoted(dir) + " && msgfmt --endianness=" + order +
                          " -o " + name + " " + name + ".po";
        ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    }
};

// The same catalogue from the .mo file as from its PO file, in both byte
// orders (entries in another order: msgfmt sorts them).
TEST_F(ZocatMo, ImportMatchesThePoFile)
{
    write("app.po", kPo);
    Output po = zocat("import -o from_po.cat app.po");
    ASSERT_EQ(po.status, 0) << po.err;
    for (const char *order : {"little", "big"}) {
        SCOPED_TRACE(order);
        msgfmt(kPo, "app.mo", order);
        Output mo = zocat("import -o from_mo.cat app.mo");
        ASSERT_EQ(mo.status, 0) << mo.err;
        EXPECT_EQ(mo.err, "");
        EXPECT_EQ(read("from_mo.cat").substr(0, 40), read("from_po.cat").substr(0, 40));
        EXPECT_EQ(sorted_lines(read("from_mo.cat")), sorted_lines(read("from_po.cat")));
    }
}

// export writes every entry; a system-dependent one in its PO spelling,
// whatever platform zocat runs on.
TEST_F(ZocatMo, ExportWritesEntriesInPoSpelling)
{
    msgfmt(std::string(kPo) + "\n#, c-format\nmsgid \"%<PRIu64> bytes\"\nmsgstr \"%<PRIu64> bajt\xf3w\"\n",
           "app.mo");
    Output r = zocat("export app.mo");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char *want : {"msgctxt \"Menu\"\nmsgid \"Open\"\nmsgstr \"Otwórz menu\"\n",
                             "msgid_plural \"%d files\"\nmsgstr[0] \"%d plik\"\n",
                             "msgid \"%<PRIu64> bytes\"\nmsgstr \"%<PRIu64> bajtów\"\n",
                             "msgid \"\"\n\"Line\\n\"\n\"break\"\n"})
        EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
}

// check names the kind of file and counts the entries the loader takes; a
// translation not valid in its charset is a warning, a damaged file an
// error.
TEST_F(ZocatMo, CheckSaysWhatTheFileIs)
{
    msgfmt(kPo, "app.mo");
    Output r = zocat("check app.mo");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "app.mo: note: a compiled gettext catalogue (.mo file)\n"
                     "app.mo: note: the loader takes 4 entries (1 with a context, 1 with plural "
                     "forms), the header left out; plural rule: nplurals=3; plural=(n==1 ? 0 : "
                     "n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"
                     "app.mo: 4 entries, 0 skipped, 0 duplicates, 0 warnings\n");

    std::string mo = read("app.mo");
    std::string ascii = mo;
    size_t cs = ascii.find("charset=ISO-8859-1");
    ASSERT_NE(cs, std::string::npos);
    ascii.replace(cs, 18, "charset=US-ASCII  "); // the same length: the tables still fit
    write("ascii.mo", ascii);
    r = zocat("check ascii.mo");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("warning: entry left out: a translation not valid in the file's charset"),
              std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 entry, 0 skipped, 0 duplicates, 3 warnings"), std::string::npos) << r.out;

    write("cut.mo", mo.substr(0, mo.size() - 2));
    r = zocat("check cut.mo");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cut.mo: error: a .mo file that is damaged"), std::string::npos) << r.err;
    r = zocat("import cut.mo");
    EXPECT_EQ(r.status, 2);
}

} // namespace
