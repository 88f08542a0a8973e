// SPDX-License-Identifier: MIT
// zocat on .mo files where the library finds them: list, get and stats
// of a catalogue in gettext's layout (DIR/LL/LC_MESSAGES/NAME.mo, taken
// only where the own file DIR/NAME.LL does not exist), compare of a .mo
// file, and check saying what the loader does with a .mo file: what it
// takes, or that it refuses the file and why.  The files are written by
// the tests' own .mo writer (no msgfmt needed).
#include <inttypes.h>
#include <sys/stat.h>

#include <string>

#include "mo_writer.h"
#include "zocat_run.h"

namespace {

using zocat_run::Output;

template <size_t N>
std::string lit(const char (&s)[N])
{
    return std::string(s, N - 1);
}

std::string sample_mo(bool big = false)
{
    MoWriter w;
    w.big = big;
    w.revision = 1;
    w.entries = {{"", "Content-Type: text/plain; charset=UTF-8\n"
                      "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                      "(n%100<10 || n%100>=20) ? 1 : 2);\n"},
                 {"Open", "Otwórz"},
                 {lit("Menu\x04Open"), "Otwórz menu"},
                 {lit("%d file\0%d files"), lit("%d plik\0%d pliki\0%d plików")}};
    w.sysdeps = {{"%<PRIu64> bytes", "%<PRIu64> bajtów"}};
    return w.build();
}

class ZocatMoLayout : public zocat_run::ZocatTest {
protected:
    void SetUp() override
    {
        ZocatTest::SetUp();
        for (const char *d : {"/pl", "/pl/LC_MESSAGES"})
            ASSERT_EQ(mkdir((dir + d).c_str(), 0700), 0);
    }
};

// list, get and stats load the .mo file of the layout as the library does:
// the listing loads back to the same translations, system-dependent keys
// expanded for this platform.
TEST_F(ZocatMoLayout, ListGetStatsReadTheLayout)
{
    write("pl/LC_MESSAGES/app.mo", sample_mo(true));
    Output l = zocat("list -d . --sorted app pl");
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(l.err, "");
    std::string bytes = std::string("%") + PRIu64 + " bytes";
    EXPECT_NE(l.out.find(bytes + "=%" + PRIu64 + " bajtów\n"), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("#plural nplurals=3;"), std::string::npos) << l.out;
    write("back.pl", l.out);
    ASSERT_EQ(load("back", "pl"), 0);
    EXPECT_STREQ(zo_getsymbol("Open"), "Otwórz");
    EXPECT_STREQ(zo_pgetsymbol("Menu", "Open"), "Otwórz menu");
    EXPECT_STREQ(zo_ngetsymbol("%d file", "%d files", 22), "%d pliki");
    EXPECT_STREQ(zo_ngetsymbol("%d file", "%d files", 25), "%d plików");
    EXPECT_STREQ(zo_getsymbol(bytes.c_str()), (std::string("%") + PRIu64 + " bajtów").c_str());

    Output g = zocat("get -d . app pl Open Close");
    EXPECT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.out, "Otwórz\nClose\n");
    g = zocat("get -d . -c Menu app pl Open");
    EXPECT_EQ(g.out, "Otwórz menu\n");
    g = zocat("get -d . -n 5 app pl '%d file'");
    EXPECT_EQ(g.out, "%d plików\n");

    Output s = zocat("stats -d . app pl");
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("catalogue  ./pl/LC_MESSAGES/app.mo\n"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("entries    4 (4 keys"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("declared   1 with a context, 1 with plural forms"), std::string::npos)
        << s.out;
}

// The own file first: where both exist, list, get and stats read the own
// file, as the library does.
TEST_F(ZocatMoLayout, OwnFileBeforeTheLayout)
{
    write("pl/LC_MESSAGES/app.mo", sample_mo());
    write("app.pl", "Open=own\n");
    Output g = zocat("get -d . app pl Open");
    EXPECT_EQ(g.out, "own\n");
    Output l = zocat("list -d . app pl");
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(l.out, "Open=own\n");
    Output s = zocat("stats -d . app pl");
    EXPECT_NE(s.out.find("catalogue  ./app.pl\n"), std::string::npos) << s.out;
}

// compare judges a .mo file like the catalogue it loads as.
TEST_F(ZocatMoLayout, CompareReadsAMoFile)
{
    write("app.mo", sample_mo());
    Output c = zocat("compare app.mo app.mo");
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_NE(c.out.find("4 of 4 keys translated"), std::string::npos) << c.out;
}

// check of a .mo file: what the loader takes, or that it refuses the file,
// why, and that the previous catalogue stays; get of a refused file says
// the same reason.
TEST_F(ZocatMoLayout, CheckSaysWhatTheLoaderDoes)
{
    write("good.mo", sample_mo());
    Output r = zocat("check good.mo");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("good.mo: note: the loader takes 4 entries (1 with a context, 1 with "
                         "plural forms), the header left out; plural rule: nplurals=3;"),
              std::string::npos)
        << r.out;

    MoWriter plain;
    plain.entries = {{"a", "b"}};
    write("norule.mo", plain.build());
    r = zocat("check norule.mo");
    EXPECT_NE(r.out.find("the loader takes 1 entry (0 with a context, 0 with plural forms), the "
                         "header left out; plural rule: none (n != 1)"),
              std::string::npos)
        << r.out;

    std::string good = sample_mo();
    MoWriter charset;
    charset.entries = {{"", "Content-Type: text/plain; charset=X-NO-SUCH-CHARSET\n"}, {"a", "b"}};
    const struct {
        const char *file;
        std::string bytes;
        const char *why, *status;
    } refused[] = {
        {"cut.mo", good.substr(0, good.size() / 2), "a .mo file that is damaged", "ZO_EOPEN"},
        {"magic.mo", good.substr(0, 4), "a .mo file that is damaged", "ZO_EOPEN"},
        {"charset.mo", charset.build(), "a .mo file whose charset cannot be converted to UTF-8",
         "ZO_ECHARSET"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.file);
        write(c.file, c.bytes);
        r = zocat(std::string("check ") + c.file);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string(c.file) + ": error: " + c.why), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string(c.file) + ": note: the loader refuses the file (" +
                             c.status + ") and keeps the catalogue it had"),
                  std::string::npos)
            << r.err;
        write("pl/LC_MESSAGES/bad.mo", c.bytes);
        Output g = zocat("get -d . bad pl Open");
        EXPECT_EQ(g.status, 2);
        EXPECT_NE(g.err.find("cannot load ./pl/LC_MESSAGES/bad.mo"), std::string::npos) << g.err;
    }
    Output g = zocat("get -d . bad pl Open");
    EXPECT_NE(g.err.find("a .mo file whose charset cannot be converted to UTF-8"), std::string::npos)
        << g.err;
}

} // namespace
