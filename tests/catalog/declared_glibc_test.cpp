// SPDX-License-Identifier: MIT
// The four lookups against the C library's gettext, pgettext, ngettext and
// npgettext: each PO fixture (tests/fixtures/declared) made into a .mo
// file by msgfmt, and the declared catalogue written by hand beside it with
// the same entries; every entry, and keys and contexts that neither has,
// looked up in both for n from 0 to 1000 and some large n.  pgettext and
// npgettext are the C library's lookups of "context\x04key" with the
// fallback that gettext's header gives them.  Skipped where msgfmt or the
// C.UTF-8 locale is missing.
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog_dir.h"
#include "tempdir.h"
#include "zolocale.h"

namespace {

struct Lookup {
    const char *context; // null: none
    const char *key;
    const char *plural;  // null: a lookup without a count
};

struct Fixture {
    const char *lang;
    std::vector<Lookup> lookups;
};

const Fixture kFixtures[] = {
    {"pl",
     {{nullptr, "Open", nullptr},
      {"Menu", "Open", nullptr},
      {"File", "Open", nullptr},
      {"Edit", "Open", nullptr},
      {nullptr, "Room: %s\n", nullptr},
      {nullptr, "First line\n\tsecond \"quoted\" line\nit's the third", nullptr},
      {nullptr, "%d file", "%d files"},
      {"Disk", "%d file", "%d files"},
      {"Menu", "%d file", "%d files"},
      {nullptr, "%d new message", "%d new messages"},
      {nullptr, "back\\slash = #1", nullptr},
      {nullptr, "Open", "Opens"},
      {nullptr, "missing", "missings"},
      {"Disk", "missing", "missings"},
      {nullptr, "%d files", nullptr}}},
    {"ru",
     {{nullptr, "%d day", "%d days"},
      {"ago", "%d day", "%d days"},
      {"verb", "Close", nullptr},
      {"adjective", "Close", nullptr},
      {nullptr, "Close", nullptr},
      {"verb", "Close", "Closes"},
      {nullptr, "Tab\there", nullptr},
      {nullptr, " leading space", nullptr},
      {nullptr, "leading space", nullptr},
      {"ago", "%d week", "%d weeks"}}},
    {"ar",
     {{nullptr, "%d hour", "%d hours"},
      {"Menu|Edit", "Copy", nullptr},
      {"Menu", "Copy", nullptr},
      {"long context \"quoted\"", "%d item", "%d items"},
      {"long context", "%d item", "%d items"},
      {nullptr, "#hash", nullptr},
      {nullptr, "%d minute", "%d minutes"}}},
};

// The C library's lookups in one text domain, with gettext's header's
// fallback for a context: the key when "context\x04key" is not found.
class Glibc {
public:
    explicit Glibc(const char *domain) : domain_(domain) {}
    const char *get(const Lookup &l) const
    {
        if (l.context == nullptr)
            return dgettext(domain_, l.key);
        std::string joined = std::string(l.context) + '\x04' + l.key;
        const char *r = dgettext(domain_, joined.c_str());
        return r == joined.c_str() ? l.key : r;
    }
    const char *nget(const Lookup &l, unsigned long n) const
    {
        if (l.context == nullptr)
            return dngettext(domain_, l.key, l.plural, n);
        std::string joined = std::string(l.context) + '\x04' + l.key;
        const char *r = dngettext(domain_, joined.c_str(), l.plural, n);
        return r == joined.c_str() ? l.key : r;
    }

private:
    const char *domain_;
};

class DeclaredGlibc : public ::testing::TestWithParam<Fixture> {
protected:
    void SetUp() override
    {
        if (system("msgfmt --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "msgfmt is not installed";
        if (setlocale(LC_ALL, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "no C.UTF-8 locale";
        setenv("LANGUAGE", "xx", 1);
        mo_.mkdir("xx");
        mo_.mkdir("xx/LC_MESSAGES");
    }
    void TearDown() override
    {
        unsetenv("LANGUAGE");
        setlocale(LC_ALL, "C");
    }
    TempDir mo_;
    CatalogDir cat_;
};

std::string read_fixture(const std::string &name)
{
    std::string path = std::string(ZO_FIXTURES_DIR) + "/" + name, text;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr)
        return text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        text.append(buf, n);
    fclose(fp);
    return text;
}

// A result of ours against the C library's: the same pointer when the C
// library hands back one of the arguments, the same text otherwise.
void expect_same(const char *ours, const char *theirs, const Lookup &l)
{
    if (theirs == l.key || (l.plural != nullptr && theirs == l.plural))
        EXPECT_EQ(ours, theirs);
    else
        EXPECT_STREQ(ours, theirs);
}

TEST_P(DeclaredGlibc, SameResults)
{
    const Fixture &f = GetParam();
    std::string domain = std::string("decl_") + f.lang;
    std::string cmd = "msgfmt -o " + mo_.path() + "/xx/LC_MESSAGES/" + domain + ".mo " +
                      ZO_FIXTURES_DIR + "/" + f.lang + ".po";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    bindtextdomain(domain.c_str(), mo_.path().c_str());
    bind_textdomain_codeset(domain.c_str(), "UTF-8");
    Glibc glibc(domain.c_str());
    // the C library reads the test catalogue here
    ASSERT_NE(glibc.get(f.lookups[0]), f.lookups[0].key);

    std::string text = read_fixture(std::string(f.lang) + ".catalog");
    ASSERT_FALSE(text.empty());
    cat_.write("app", f.lang, text);
    ASSERT_EQ(zo_setlocale("app", f.lang), 0);

    std::vector<unsigned long> ns;
    for (unsigned long n = 0; n <= 1000; n++)
        ns.push_back(n);
    for (unsigned long n : {1001ul, 1011ul, 100000ul, 1000000ul, 1000001ul, 4294967295ul,
                            ~0ul / 2 - 3, ~0ul, ~0ul - 99})
        ns.push_back(n);
    for (const Lookup &l : f.lookups) {
        SCOPED_TRACE(std::string(l.context ? l.context : "(none)") + " / " + l.key);
        const char *ours = l.context ? zo_pgetsymbol(l.context, l.key) : zo_getsymbol(l.key);
        expect_same(ours, glibc.get(l), l);
        if (l.plural == nullptr)
            continue;
        for (unsigned long n : ns) {
            const char *mine = l.context ? zo_npgetsymbol(l.context, l.key, l.plural, n)
                                         : zo_ngetsymbol(l.key, l.plural, n);
            const char *theirs = glibc.nget(l, n);
            expect_same(mine, theirs, l);
            if (::testing::Test::HasFailure())
                FAIL() << "n = " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DeclaredGlibc, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture> &i) {
                             return std::string(i.param.lang);
                         });

} // namespace
