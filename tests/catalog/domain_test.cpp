// SPDX-License-Identifier: MIT
// Catalogues by name, locale lists with per-key fallback, switches and
// zo_collect: each call's arguments, chains with missing files, the
// expansion of locale names, and failed switches that change nothing.
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "catalog_dir.h"
#include "zolocale.h"

namespace {

// Every test starts with no locale list of its own: a list naming nothing.
class CatalogDomain : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(zo_switchlocale(""), 0); }
    void TearDown() override
    {
        zo_setlocale(nullptr, nullptr);
        zo_switchlocale("");
        zo_collect();
    }
    CatalogDir dir_;
};

TEST_F(CatalogDomain, NullArgumentsAndUnboundNames)
{
    static const char key[] = "Open", plural[] = "Opens";
    EXPECT_EQ(zo_bindcatalog(nullptr, nullptr), ZO_EARG);
    EXPECT_EQ(zo_bindcatalog("", nullptr), ZO_EARG);
    EXPECT_EQ(zo_bindcatalog("a/b", nullptr), ZO_EARG);
    EXPECT_EQ(zo_bindcatalog("lib", std::string(4096, 'd').c_str()), ZO_EARG);
    EXPECT_EQ(zo_switchlocale(nullptr), ZO_EARG);

    dir_.write("app", "de", "Open=Öffnen\n");
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    // A null name is the default catalogue; a name never bound falls back.
    EXPECT_STREQ(zo_dgetsymbol(nullptr, key), "Öffnen");
    EXPECT_STREQ(zo_dpgetsymbol(nullptr, nullptr, key), "Öffnen");
    EXPECT_STREQ(zo_dngetsymbol(nullptr, key, plural, 2), "Öffnen");
    EXPECT_EQ(zo_dgetsymbol("never", key), key);
    EXPECT_EQ(zo_dpgetsymbol("never", "ctx", key), key);
    EXPECT_EQ(zo_dngetsymbol("never", key, plural, 1), key);
    EXPECT_EQ(zo_dngetsymbol("never", key, plural, 2), plural);
    EXPECT_EQ(zo_dngetsymbol("never", key, nullptr, 2), key);
    EXPECT_EQ(zo_dnpgetsymbol("never", "ctx", key, plural, 5), plural);
    // Null keys come back as they are, as from the calls without d.
    EXPECT_EQ(zo_dgetsymbol("never", nullptr), nullptr);
    EXPECT_EQ(zo_dpgetsymbol("never", "ctx", nullptr), nullptr);
    EXPECT_EQ(zo_dngetsymbol("never", nullptr, plural, 2), plural);
    EXPECT_EQ(zo_dnpgetsymbol("never", "ctx", nullptr, plural, 2), plural);
}

// One file per line of (locale, contents); a list; what keys give.
struct ChainCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> files;
    const char *list;
    std::vector<std::pair<const char *, const char *>> lookups;
};

const ChainCase chain_cases[] = {
    {"FirstFileWinsEachKeyFallsBack",
     {{"pt_BR", "A=a-br\n"}, {"pt", "A=a-pt\nB=b-pt\n"}},
     "pt_BR:pt",
     {{"A", "a-br"}, {"B", "b-pt"}, {"C", "C"}}},
    {"TerritoryFallsBackToTheLanguage",
     {{"pt_BR", "A=a-br\n"}, {"pt", "A=a-pt\nB=b-pt\n"}},
     "pt_BR",
     {{"A", "a-br"}, {"B", "b-pt"}}},
    {"MissingFilesAreSkipped",
     {{"pt", "A=a-pt\n"}},
     "xx:pt_BR:de",
     {{"A", "a-pt"}}},
    {"ModifierKeptLongest",
     {{"sr@latin", "A=latin\n"}, {"sr", "A=cyr\nB=cyr-b\n"}, {"sr_RS", "C=rs\n"}},
     "sr_RS.UTF-8@latin",
     {{"A", "latin"}, {"B", "cyr-b"}, {"C", "rs"}}},
    {"CodesetAsGivenThenNormalised",
     {{"de_DE.utf8", "A=norm\nB=norm-b\n"}, {"de_DE.UTF-8", "A=given\n"}},
     "de_DE.UTF-8",
     {{"A", "given"}, {"B", "norm-b"}}},
    {"DigitsOnlyCodesetNormalisedWithIso",
     {{"de.iso88591", "A=iso\n"}},
     "de.8859-1",
     {{"A", "iso"}}},
    {"CEndsTheList",
     {{"de", "A=de\n"}, {"fr", "A=fr\nB=fr-b\n"}},
     "de:C:fr",
     {{"A", "de"}, {"B", "B"}}},
    {"SlashAndEmptyElementsSkipped",
     {{"fr", "A=fr\n"}},
     "::../x:fr",
     {{"A", "fr"}}},
    {"EachFileOnce",
     {{"de", "A=de\n"}},
     "de:de_AT:de",
     {{"A", "de"}}},
};

class CatalogDomainChains : public CatalogDomain,
                            public ::testing::WithParamInterface<ChainCase> {};

TEST_P(CatalogDomainChains, LookupsTakeTheFirstFileThatHasTheKey)
{
    for (const auto &f : GetParam().files) {
        dir_.write("app", f.first, f.second);
        dir_.write("lib", f.first, f.second);
    }
    ASSERT_EQ(zo_bindcatalog("lib", nullptr), 0);
    ASSERT_EQ(zo_setlocale("app", GetParam().files[0].first), 0);
    ASSERT_EQ(zo_switchlocale(GetParam().list), 0);
    for (const auto &kv : GetParam().lookups) {
        EXPECT_STREQ(zo_getsymbol(kv.first), kv.second) << kv.first;
        EXPECT_STREQ(zo_dgetsymbol("lib", kv.first), kv.second) << kv.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, CatalogDomainChains, ::testing::ValuesIn(chain_cases),
                         [](const ::testing::TestParamInfo<ChainCase> &i) {
                             return std::string(i.param.name);
                         });

// A plural entry's form is chosen by the rule of the file it came from.
TEST_F(CatalogDomain, EachFileKeepsItsPluralRule)
{
    dir_.write("lib", "pl",
               "#zolocale escapes\n#plural nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
               "(n%100<10 || n%100>=20) ? 1 : 2);\nfile=plik\\|pliki\\|plików\n");
    dir_.write("lib", "fr",
               "#zolocale escapes\n#plural nplurals=2; plural=(n > 1);\n"
               "file=fichier\\|fichiers\nday=jour\\|jours\n");
    ASSERT_EQ(zo_switchlocale("pl:fr"), 0);
    ASSERT_EQ(zo_bindcatalog("lib", nullptr), 0);
    EXPECT_STREQ(zo_dngetsymbol("lib", "file", "files", 0), "plików");
    EXPECT_STREQ(zo_dngetsymbol("lib", "file", "files", 3), "pliki");
    EXPECT_STREQ(zo_dngetsymbol("lib", "day", "days", 0), "jour"); // French: 0 is singular
    EXPECT_STREQ(zo_dngetsymbol("lib", "day", "days", 3), "jours");
}

// A switch reloads the default catalogue of zo_setlocale and every bound
// one; the record then holds the first file of the default chain.
TEST_F(CatalogDomain, SwitchReloadsEveryCatalogueAndTheRecordFollows)
{
    dir_.write("app", "de", "Open=Öffnen\n");
    dir_.write("app", "fr_FR", "Open=Ouvrir\n");
    dir_.write("lib", "de", "Close=Schließen\n");
    dir_.write("lib", "fr_FR", "Close=Fermer\n");
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    ASSERT_EQ(zo_bindcatalog("lib", nullptr), 0); // along zo_setlocale's locale
    EXPECT_STREQ(zo_dgetsymbol("lib", "Close"), "Schließen");
    ASSERT_EQ(zo_switchlocale("fr_FR.UTF-8"), 0);
    EXPECT_STREQ(zo_getsymbol("Open"), "Ouvrir");
    EXPECT_STREQ(zo_dgetsymbol("lib", "Close"), "Fermer");
    EXPECT_STREQ(zo_getlocale(), "fr_FR");
    EXPECT_EQ(zo_getlocale_id(), ((('f' + 'r' * 128 + 'F') * 128) + 'R') * 128);
    ASSERT_NE(gbZOLocale.table, nullptr);
    MsgEntry probe = {"Open", nullptr};
    const void *e = hsFindSym(gbZOLocale.table, &probe);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(static_cast<const MsgEntry *>(e)->value, "Ouvrir");
    // No file of the list: every key falls back, the record holds none.
    ASSERT_EQ(zo_switchlocale("xx"), 0);
    EXPECT_STREQ(zo_getsymbol("Open"), "Open");
    EXPECT_STREQ(zo_dgetsymbol("lib", "Close"), "Close");
    EXPECT_EQ(gbZOLocale.table, nullptr);
    EXPECT_STREQ(zo_getlocale(), "");
    // And back, then zo_setlocale leaves a chain of one file.
    ASSERT_EQ(zo_switchlocale("de"), 0);
    EXPECT_STREQ(zo_getsymbol("Open"), "Öffnen");
    ASSERT_EQ(zo_setlocale("app", "fr_FR"), 0);
    EXPECT_STREQ(zo_getsymbol("Open"), "Ouvrir");
    zo_collect();
}

// A name bound again takes its new directory; NULL follows zo_setlocale_env.
TEST_F(CatalogDomain, BindingFollowsItsDirectory)
{
    TempDir other;
    other.write("lib.de", "Close=anderswo\n");
    dir_.write("lib", "de", "Close=hier\n");
    ASSERT_EQ(zo_switchlocale("de"), 0);
    ASSERT_EQ(zo_bindcatalog("lib", other.path().c_str()), 0);
    EXPECT_STREQ(zo_dgetsymbol("lib", "Close"), "anderswo");
    ASSERT_EQ(zo_bindcatalog("lib", nullptr), 0);
    EXPECT_STREQ(zo_dgetsymbol("lib", "Close"), "hier");
    ASSERT_EQ(zo_setlocale_env(other.path().c_str()), 0);
    ASSERT_EQ(zo_switchlocale("de"), 0);
    EXPECT_STREQ(zo_dgetsymbol("lib", "Close"), "anderswo");
    ASSERT_EQ(zo_setlocale_env(dir_.path().c_str()), 0);
}

// A catalogue that is no regular file is refused at once, never read.
TEST_F(CatalogDomain, OnlyRegularFilesAreRead)
{
    ASSERT_EQ(mkfifo(dir_.file("app", "ff").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir_.file("app", "zz").c_str()), 0);
    ASSERT_EQ(mkdir(dir_.file("app", "dd").c_str(), 0700), 0);
    const struct {
        const char *locale;
        int err;
    } rows[] = {{"ff", EINVAL}, {"zz", EINVAL}, {"dd", EISDIR}};
    for (const auto &r : rows) {
        errno = 0;
        EXPECT_EQ(zo_setlocale("app", r.locale), ZO_EOPEN) << r.locale;
        EXPECT_EQ(errno, r.err) << r.locale;
    }
    dir_.write("app", "de", "A=a\n");
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    ASSERT_EQ(zo_switchlocale("ff:zz:dd:de"), 0); // skipped as missing
    EXPECT_STREQ(zo_getsymbol("A"), "a");
}

// Fail each allocation of a switch in turn: every failure names the
// catalogue and file, and changes nothing; then the switch goes through.
TEST_F(CatalogDomain, AFailedSwitchChangesNothing)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    std::string big;
    for (int i = 0; i < 2000; i++)
        big += "k" + std::to_string(i) + "=new " + std::to_string(i) + "\n";
    dir_.write("app", "de", "k1=old\n");
    dir_.write("lib", "de", "k1=lib old\n");
    dir_.write("app", "fr", big);
    dir_.write("lib", "pt", "k1=lib pt\n");
    dir_.write("lib", "fr", big);
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    ASSERT_EQ(zo_bindcatalog("lib", nullptr), 0);
    const char *old = zo_getsymbol("k1"), *lib_old = zo_dgetsymbol("lib", "k1");
    LocaleState before;
    memcpy(&before, &gbZOLocale, sizeof before);
    bool named_default = false, named_lib = false;
    long n = 1;
    for (;; n++) {
        ArmedAllocs armed(n);
        int32_t status = zo_switchlocale("pt:fr");
        AllocCounts c = armed.stop();
        if (c.failed == 0) {
            ASSERT_EQ(status, 0);
            break;
        }
        ASSERT_EQ(ZO_STATUS_KIND(status), ZO_ENOMEM) << n;
        named_default |= ZO_STATUS_CATALOG(status) == 0 && ZO_STATUS_FILE(status) == 1;
        named_lib |= ZO_STATUS_CATALOG(status) == 1 && ZO_STATUS_FILE(status) == 1;
        ASSERT_EQ(memcmp(&gbZOLocale, &before, sizeof before), 0) << n;
        EXPECT_EQ(zo_getsymbol("k1"), old);
        EXPECT_EQ(zo_dgetsymbol("lib", "k1"), lib_old);
        EXPECT_EQ(c.mallocs, c.frees) << n;
    }
    EXPECT_TRUE(named_default) << "a failure in app.fr names catalogue 0, file 1 (pt, fr)";
    EXPECT_TRUE(named_lib) << "a failure in lib.fr names catalogue 1, file 1";
    EXPECT_STREQ(zo_getsymbol("k1"), "new 1");
    EXPECT_STREQ(zo_dgetsymbol("lib", "k1"), "lib pt");
    EXPECT_STREQ(zo_dgetsymbol("lib", "k1999"), "new 1999");
    // The old texts stay until zo_collect, which gives back all they took.
    EXPECT_STREQ(old, "old");
    EXPECT_STREQ(lib_old, "lib old");
    ArmedAllocs collect;
    zo_collect();
    AllocCounts c = collect.stop();
    EXPECT_EQ(c.mallocs, 0);
    EXPECT_GE(c.frees, 4); // two files' arenas, the two chains, the set
}

// The status of a failed switch or binding names the catalogue and file.
TEST(CatalogDomainStatus, TheStatusMacrosTakeItApart)
{
    const struct {
        int32_t status, kind, catalog, file;
    } rows[] = {
        {0, 0, -1, -1},
        {ZO_EARG, ZO_EARG, -1, -1},
        {ZO_EOPEN, ZO_EOPEN, -1, -1},
        {ZO_ENOMEM - 10 * 1, ZO_ENOMEM, 0, 0},
        {ZO_EOPEN - 10 * 3 - 10000 * 2, ZO_EOPEN, 2, 2},
        {ZO_ENOMEM - 10000 * 2000 - 10 * 999, ZO_ENOMEM, 2000, 998},
        {-30000001, -30000001, -1, -1}, // the arena's own status
    };
    for (const auto &r : rows) {
        EXPECT_EQ(ZO_STATUS_KIND(r.status), r.kind) << r.status;
        EXPECT_EQ(ZO_STATUS_CATALOG(r.status), r.catalog) << r.status;
        EXPECT_EQ(ZO_STATUS_FILE(r.status), r.file) << r.status;
    }
}

} // namespace
