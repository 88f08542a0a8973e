// SPDX-License-Identifier: MIT
// .mo files loaded as catalogues, through zo_setlocale, zo_switchlocale
// and zo_bindcatalog: both byte orders and every revision, the layout's
// search order (the own file first, the .mo file only where the own file
// does not exist), hostile and truncated files and charsets refused with
// the previous catalogue kept, a converted charset, plural entries with
// the header's rule, contexts, and every allocation of a load failed in
// turn.
#include <errno.h>
#include <inttypes.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "catalog_dir.h"
#include "charset.h"
#include "mo_writer.h"
#include "zolocale.h"
#include "zolocale/env.h"

namespace {

// A literal's bytes, inner NULs included.
template <size_t N>
std::string lit(const char (&s)[N])
{
    return std::string(s, N - 1);
}

const char kHeader[] = "Project-Id-Version: t\nContent-Type: text/plain; charset=UTF-8\n"
                       "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                       "(n%100<10 || n%100>=20) ? 1 : 2);\n";

// A Polish catalogue: a plain entry, a context, a three-form plural, a
// plural entry of one form, and (revision 1) system-dependent entries.
MoWriter sample(bool big, uint32_t revision, const std::string &tag = "")
{
    MoWriter w;
    w.big = big;
    w.revision = revision;
    w.entries = {{"", kHeader},
                 {"Open", "Otwórz" + tag},
                 {std::string("Menu\x04Open"), "Otwórz menu"},
                 {lit("%d file\0%d files"),
                  lit("%d plik\0%d pliki\0%d plików")},
                 {lit("%d egg\0%d eggs"), "%d jajek"},
                 {lit("Disk\x04%d file\0%d files"),
                  lit("%d plik dysku\0%d pliki dysku\0%d plików dysku")}};
    if (revision & 0xffff)
        w.sysdeps = {{"%<PRIu64> bytes", "%<PRIu64> bajtów"},
                     {lit("%<PRId32> day\0%<PRId32> days"),
                      lit("%<PRId32> dzień\0%<PRId32> dni\0%<PRId32> dni!")}};
    return w;
}

// A directory that may exist already.
void make_dir(const std::string &p)
{
    ASSERT_TRUE(::mkdir(p.c_str(), 0700) == 0 || errno == EEXIST) << p;
}

class CatalogMoLoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(zo_switchlocale(""), 0); }
    void TearDown() override
    {
        zo_setlocale(nullptr, nullptr);
        zo_switchlocale("");
        zo_collect();
    }
    // gettext's place for catalogue name in locale: dir/locale/LC_MESSAGES/name.mo
    std::string mo_path(const std::string &name, const std::string &locale) const
    {
        return dir_.path() + "/" + locale + "/LC_MESSAGES/" + name + ".mo";
    }
    void write_mo(const std::string &name, const std::string &locale, const std::string &bytes)
    {
        make_dir(dir_.path() + "/" + locale);
        make_dir(dir_.path() + "/" + locale + "/LC_MESSAGES");
        dir_.write_name(locale + "/LC_MESSAGES/" + name + ".mo", bytes);
    }
    CatalogDir dir_;
};

// What the sample gives through the lookups of catalogue name (null: the
// default one).
void expect_sample(const char *name, bool sysdep, const std::string &tag = "")
{
    EXPECT_EQ(zo_dgetsymbol(name, "Open"), "Otwórz" + tag);
    EXPECT_STREQ(zo_dpgetsymbol(name, "Menu", "Open"), "Otwórz menu");
    // the header is no entry, a key the file lacks falls back
    static const char empty[] = "", missing[] = "Close";
    EXPECT_EQ(zo_dgetsymbol(name, empty), empty);
    EXPECT_EQ(zo_dgetsymbol(name, missing), missing);
    EXPECT_EQ(zo_dpgetsymbol(name, "Nowhere", missing), missing);
    // the header's rule picks the form
    const struct {
        unsigned long n;
        const char *form, *disk;
    } counts[] = {{1, "%d plik", "%d plik dysku"},        {2, "%d pliki", "%d pliki dysku"},
                  {4, "%d pliki", "%d pliki dysku"},      {5, "%d plików", "%d plików dysku"},
                  {12, "%d plików", "%d plików dysku"},   {22, "%d pliki", "%d pliki dysku"},
                  {0, "%d plików", "%d plików dysku"},    {101, "%d plików", "%d plików dysku"}};
    for (const auto &c : counts) {
        EXPECT_STREQ(zo_dngetsymbol(name, "%d file", "%d files", c.n), c.form) << c.n;
        EXPECT_STREQ(zo_dnpgetsymbol(name, "Disk", "%d file", "%d files", c.n), c.disk) << c.n;
        // one form is no plural entry: its value for every count
        EXPECT_STREQ(zo_dngetsymbol(name, "%d egg", "%d eggs", c.n), "%d jajek") << c.n;
    }
    static const char k[] = "%d apple", kp[] = "%d apples";
    EXPECT_EQ(zo_dngetsymbol(name, k, kp, 1), k);
    EXPECT_EQ(zo_dngetsymbol(name, k, kp, 2), kp);
    EXPECT_EQ(zo_dnpgetsymbol(name, "Nowhere", "%d file", kp, 5), kp);
    std::string bytes = std::string("%") + PRIu64 + " bytes";
    std::string day = std::string("%") + PRId32 + " day";
    std::string days = std::string("%") + PRId32 + " days";
    if (sysdep) {
        EXPECT_EQ(zo_dgetsymbol(name, bytes.c_str()), std::string("%") + PRIu64 + " bajtów");
        EXPECT_EQ(zo_dngetsymbol(name, day.c_str(), days.c_str(), 1),
                  std::string("%") + PRId32 + " dzień");
        EXPECT_EQ(zo_dngetsymbol(name, day.c_str(), days.c_str(), 3),
                  std::string("%") + PRId32 + " dni");
        EXPECT_EQ(zo_dngetsymbol(name, day.c_str(), days.c_str(), 5),
                  std::string("%") + PRId32 + " dni!");
    } else {
        EXPECT_EQ(zo_dgetsymbol(name, bytes.c_str()), bytes);
    }
    // the key as the file spells it is no key
    EXPECT_STREQ(zo_dgetsymbol(name, "%<PRIu64> bytes"), "%<PRIu64> bytes");
}

struct FormatCase {
    const char *name;
    bool big;
    uint32_t revision;
};

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

const FormatCase kFormats[] = {
    {"little_0", false, 0},           {"big_0", true, 0},
    {"little_1", false, 1},           {"big_1", true, 1},
    {"little_major1", false, 0x10001}, {"big_major1", true, 0x10001},
    {"big_major1_minor0", true, 0x10000},
};

class CatalogMoLoadFormats : public CatalogMoLoad,
                             public ::testing::WithParamInterface<FormatCase> {};

// zo_setlocale: the file in gettext's layout becomes the default
// catalogue, its locale the record's.
TEST_P(CatalogMoLoadFormats, SetLocale)
{
    const FormatCase &fc = GetParam();
    write_mo("app", "pl", sample(fc.big, fc.revision).build());
    ASSERT_EQ(zo_setlocale("app", "pl"), 0);
    EXPECT_STREQ(zo_getlocale(), "pl");
    EXPECT_STREQ(zo_getsymbol("Open"), "Otwórz");
    EXPECT_STREQ(zo_npgetsymbol("Disk", "%d file", "%d files", 3), "%d pliki dysku");
    expect_sample(nullptr, (fc.revision & 0xffff) != 0);
}

// zo_switchlocale: the default catalogue, loaded from an own file, is
// reloaded from the .mo file of the new list, beside a bound one.
TEST_P(CatalogMoLoadFormats, SwitchLocale)
{
    const FormatCase &fc = GetParam();
    dir_.write("app", "de", "Open=Öffnen\n");
    write_mo("app", "pl", sample(fc.big, fc.revision).build());
    write_mo("lib", "pl", sample(!fc.big, fc.revision, " (lib)").build());
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    ASSERT_EQ(zo_bindcatalog("lib", nullptr), 0);
    ASSERT_STREQ(zo_getsymbol("Open"), "Öffnen");
    ASSERT_EQ(zo_switchlocale("pl_PL.UTF-8"), 0);
    EXPECT_STREQ(zo_getlocale(), "pl");
    expect_sample(nullptr, (fc.revision & 0xffff) != 0);
    expect_sample("lib", (fc.revision & 0xffff) != 0, " (lib)");
    ASSERT_EQ(zo_switchlocale("de"), 0);
    EXPECT_STREQ(zo_getsymbol("Open"), "Öffnen");
    EXPECT_STREQ(zo_dgetsymbol("lib", "Open"), "Open");
}

// zo_bindcatalog: a catalogue bound to its own directory loads its .mo
// file along the current list.
TEST_P(CatalogMoLoadFormats, BindCatalog)
{
    const FormatCase &fc = GetParam();
    TempDir other;
    other.mkdir("pl");
    other.mkdir("pl/LC_MESSAGES");
    other.write("pl/LC_MESSAGES/lib.mo", sample(fc.big, fc.revision).build());
    ASSERT_EQ(zo_switchlocale("pl"), 0);
    ASSERT_EQ(zo_bindcatalog("lib", other.path().c_str()), 0);
    expect_sample("lib", (fc.revision & 0xffff) != 0);
    EXPECT_STREQ(zo_getsymbol("Open"), "Open"); // the default catalogue has none
}

INSTANTIATE_TEST_SUITE_P(Revisions, CatalogMoLoadFormats, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase> &i) {
                             return std::string(i.param.name);
                         });

// ---------------------------------------------------------------------
// The search order.  For each locale, the own file dir/app.LL is tried
// first, and gettext's dir/LL/LC_MESSAGES/app.mo only when the own file
// does not exist: anything else at the own path (a directory, a FIFO)
// is that locale's file, and not passed over.

enum OwnKind { NO_OWN, OWN_PLAIN, OWN_MO, OWN_DIR, OWN_FIFO };

struct OrderCase {
    const char *name;
    OwnKind own;
    bool mo;
    const char *open; // what "Open" gives; null: the load fails with ZO_EOPEN
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

const OrderCase kOrders[] = {
    {"OwnFileOnly", OWN_PLAIN, false, "own"},
    {"OwnFileBeforeMo", OWN_PLAIN, true, "own"},
    {"MoWhereNoOwnFile", NO_OWN, true, "mo"},
    {"OwnFileHoldingMoBytes", OWN_MO, true, "own mo"},
    {"DirectoryAtOwnPathIsNotPassedOver", OWN_DIR, true, nullptr},
    {"FifoAtOwnPathIsNotPassedOver", OWN_FIFO, true, nullptr},
    {"Neither", NO_OWN, false, nullptr},
};

class CatalogMoLoadOrder : public CatalogMoLoad,
                           public ::testing::WithParamInterface<OrderCase> {
protected:
    void SetUp() override
    {
        CatalogMoLoad::SetUp();
        const OrderCase &oc = GetParam();
        MoWriter own = sample(false, 0);
        own.entries[1].second = "own mo";
        switch (oc.own) {
        case NO_OWN:
            break;
        case OWN_PLAIN:
            dir_.write("app", "pl", "Open=own\n");
            break;
        case OWN_MO:
            dir_.write("app", "pl", own.build());
            break;
        case OWN_DIR:
            make_dir(dir_.file("app", "pl"));
            break;
        case OWN_FIFO:
            ASSERT_EQ(mkfifo(dir_.file("app", "pl").c_str(), 0600), 0);
            break;
        }
        if (oc.mo) {
            MoWriter mo = sample(true, 1);
            mo.entries[1].second = "mo";
            write_mo("app", "pl", mo.build());
        }
        // the previous catalogue, which a failed load keeps
        dir_.write("app", "de", "Open=Öffnen\nClose=Schließen\n");
    }
};

TEST_P(CatalogMoLoadOrder, SetLocale)
{
    const OrderCase &oc = GetParam();
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    const char *old = zo_getsymbol("Close");
    int32_t status = zo_setlocale("app", "pl");
    if (oc.open == nullptr) {
        EXPECT_EQ(status, ZO_EOPEN);
        EXPECT_STREQ(zo_getlocale(), "de");
        EXPECT_EQ(zo_getsymbol("Close"), old);
        return;
    }
    ASSERT_EQ(status, 0);
    EXPECT_STREQ(zo_getsymbol("Open"), oc.open);
    EXPECT_STREQ(zo_getsymbol("Close"), "Close");
}

// Along a list: a locale whose own path holds something else gives no
// file of the chain, and the next locale's files answer.
TEST_P(CatalogMoLoadOrder, Chain)
{
    const OrderCase &oc = GetParam();
    ASSERT_EQ(zo_switchlocale("pl:de"), 0);
    ASSERT_EQ(zo_bindcatalog("app", nullptr), 0);
    EXPECT_STREQ(zo_dgetsymbol("app", "Open"), oc.open != nullptr ? oc.open : "Öffnen");
    EXPECT_STREQ(zo_dgetsymbol("app", "Close"), "Schließen");
    // the .mo file's plural entry comes with its own rule, where it is taken
    bool mo_taken = oc.open != nullptr && strstr(oc.open, "mo") != nullptr;
    EXPECT_STREQ(zo_dngetsymbol("app", "%d file", "%d files", 22), mo_taken ? "%d pliki" : "%d files");
}

INSTANTIATE_TEST_SUITE_P(Layouts, CatalogMoLoadOrder, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<OrderCase> &i) {
                             return std::string(i.param.name);
                         });

// Each name of the expanded list is looked for in both places before the
// next: pl_PL's .mo file answers before pl's own file, and pl's own file
// before pl's .mo file; a key falls back along all of them.
TEST_F(CatalogMoLoad, ExpandedListTriesBothPlacesForEachName)
{
    MoWriter pl_pl;
    pl_pl.entries = {{"A", "a from pl_PL.mo"}};
    write_mo("app", "pl_PL", pl_pl.build());
    dir_.write("app", "pl", "A=a from app.pl\nB=b from app.pl\n");
    MoWriter pl;
    pl.entries = {{"A", "a from pl.mo"}, {"B", "b from pl.mo"}, {"C", "c from pl.mo"}};
    write_mo("app", "pl", pl.build());
    MoWriter de;
    de.entries = {{"D", "d from de.mo"}};
    write_mo("app", "de", de.build());
    ASSERT_EQ(zo_switchlocale("pl_PL.UTF-8:de"), 0);
    ASSERT_EQ(zo_bindcatalog("app", nullptr), 0);
    EXPECT_STREQ(zo_dgetsymbol("app", "A"), "a from pl_PL.mo");
    EXPECT_STREQ(zo_dgetsymbol("app", "B"), "b from app.pl");
    EXPECT_STREQ(zo_dgetsymbol("app", "C"), "C") << "pl's .mo file is hidden by pl's own";
    EXPECT_STREQ(zo_dgetsymbol("app", "D"), "d from de.mo");
}

// A program moved from gettext by its start-up call alone: the locale
// from the environment, the .mo files where gettext installed them, and
// the chain along LANGUAGE.
TEST_F(CatalogMoLoad, FromTheEnvironment)
{
    MoWriter pl = sample(false, 1);
    write_mo("app", "pl", pl.build());
    MoWriter de;
    de.entries = {{"Open", "Öffnen"}, {"Close", "Schließen"}};
    write_mo("app", "de", de.build());
    struct Saved {
        const char *name;
        std::string value;
        bool set;
    } saved[] = {{"LC_ALL", "", false}, {"LC_MESSAGES", "", false}, {"LANG", "", false},
                 {"LANGUAGE", "", false}};
    for (Saved &v : saved) {
        const char *e = getenv(v.name);
        v.set = e != nullptr;
        v.value = e != nullptr ? e : "";
        unsetenv(v.name);
    }
    setenv("LANG", "pl_PL.UTF-8", 1);
    EXPECT_EQ(zo_setlocale_from_environment("app"), 0);
    EXPECT_STREQ(zo_getsymbol("Open"), "Otwórz");
    EXPECT_STREQ(zo_ngetsymbol("%d file", "%d files", 3), "%d pliki");
    std::string bytes = std::string("%") + PRIu64 + " bytes";
    EXPECT_EQ(std::string(zo_getsymbol(bytes.c_str())), std::string("%") + PRIu64 + " bajtów");
    setenv("LANGUAGE", "pl:de", 1);
    EXPECT_EQ(zo_setlocale_from_environment("app"), 0);
    EXPECT_STREQ(zo_getsymbol("Open"), "Otwórz");
    EXPECT_STREQ(zo_getsymbol("Close"), "Schließen") << "from de's .mo file, along the list";
    for (const Saved &v : saved)
        if (v.set)
            setenv(v.name, v.value.c_str(), 1);
        else
            unsetenv(v.name);
}

// ---------------------------------------------------------------------
// Files refused: a .mo file that does not hold together, and charsets.
// Each fails zo_setlocale, zo_switchlocale and zo_bindcatalog with its
// status, and every catalogue stays as it was.

struct RefusedCase {
    const char *name;
    std::function<std::string()> bytes;
    int32_t status;
    const char *charset; // skipped where iconv cannot convert it
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

// The sample with one field spoilt.
std::string spoilt(const std::function<void(MoWriter &, std::string &)> &spoil)
{
    MoWriter w = sample(false, 1);
    std::string b = w.build();
    spoil(w, b);
    return b;
}

std::string with_charset(const char *charset)
{
    MoWriter w;
    w.entries = {{"", std::string("Content-Type: text/plain; charset=") + charset + "\n"},
                 {"Open", "Otw\xf3rz"}};
    return w.build();
}

const RefusedCase kRefused[] = {
    {"MagicOnly", [] { return sample(false, 0).build().substr(0, 4); }, ZO_EOPEN, nullptr},
    {"TruncatedHeader", [] { return sample(true, 1).build().substr(0, 20); }, ZO_EOPEN, nullptr},
    {"TruncatedStrings",
     [] {
         std::string b = sample(false, 1).build();
         return b.substr(0, b.size() / 2);
     },
     ZO_EOPEN, nullptr},
    {"LastNulCut",
     [] {
         std::string b = sample(false, 0).build();
         return b.substr(0, b.size() - 1);
     },
     ZO_EOPEN, nullptr},
    {"CountBeyondTheFile", [] { return spoilt([](MoWriter &w, std::string &b) { w.put(b, 8, 0x10000000); }); },
     ZO_EOPEN, nullptr},
    {"KeyOffsetOutOfRange",
     [] { return spoilt([](MoWriter &w, std::string &b) { w.put(b, w.keys_at + 4, uint32_t(b.size())); }); },
     ZO_EOPEN, nullptr},
    {"ValueLengthOutOfRange",
     [] { return spoilt([](MoWriter &w, std::string &b) { w.put(b, w.values_at + 8, 0xfffffff0u); }); },
     ZO_EOPEN, nullptr},
    {"MissingNul",
     [] {
         return spoilt([](MoWriter &w, std::string &b) { b[w.value_string_at[1] + strlen("Otwórz")] = 'x'; });
     },
     ZO_EOPEN, nullptr},
    {"SegmentOutOfRange",
     [] { return spoilt([](MoWriter &w, std::string &b) { w.put(b, w.segtab_at + 4, 0xffffff00u); }); },
     ZO_EOPEN, nullptr},
    {"UnknownCharset", [] { return with_charset("X-NO-SUCH-CHARSET"); }, ZO_ECHARSET, nullptr},
    {"ConvertedCharset", [] { return with_charset("ISO-8859-1"); }, 0, "ISO-8859-1"},
};

class CatalogMoLoadRefused : public CatalogMoLoad,
                             public ::testing::WithParamInterface<RefusedCase> {
protected:
    void SetUp() override
    {
        CatalogMoLoad::SetUp();
        const RefusedCase &rc = GetParam();
        if (rc.charset != nullptr && !have_charset(rc.charset))
            GTEST_SKIP() << "iconv cannot convert " << rc.charset << " here";
        write_mo("app", "pl", rc.bytes());
        write_mo("lib", "pl", rc.bytes());
        dir_.write("app", "de", "Open=Öffnen\n");
        dir_.write("lib", "de", "Open=Öffnen (lib)\n");
    }
    // The previous catalogues are all there, at the same places.
    void expect_kept(const char *app_open, const char *lib_open)
    {
        EXPECT_STREQ(zo_getlocale(), "de");
        EXPECT_EQ(zo_getsymbol("Open"), app_open);
        EXPECT_STREQ(app_open, "Öffnen");
        EXPECT_EQ(zo_dgetsymbol("lib", "Open"), lib_open);
        EXPECT_STREQ(lib_open, "Öffnen (lib)");
    }
};

TEST_P(CatalogMoLoadRefused, EveryLoadKeepsThePreviousCatalogues)
{
    const RefusedCase &rc = GetParam();
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    ASSERT_EQ(zo_bindcatalog("lib", nullptr), 0);
    const char *app_open = zo_getsymbol("Open"), *lib_open = zo_dgetsymbol("lib", "Open");
    LocaleState before;
    memcpy(&before, &gbZOLocale, sizeof before);

    EXPECT_EQ(zo_setlocale("app", "pl"), rc.status);
    if (rc.status == 0) {
        EXPECT_STREQ(zo_getsymbol("Open"), "Otwórz") << "converted to UTF-8";
        return;
    }
    EXPECT_EQ(memcmp(&gbZOLocale, &before, sizeof before), 0);
    expect_kept(app_open, lib_open);

    int32_t status = zo_switchlocale("pl:de");
    EXPECT_EQ(ZO_STATUS_KIND(status), rc.status) << status;
    EXPECT_EQ(ZO_STATUS_FILE(status), 0) << "pl, the list's first name";
    EXPECT_EQ(memcmp(&gbZOLocale, &before, sizeof before), 0);
    expect_kept(app_open, lib_open);

    // a second binding of the same catalogue to a directory with the file
    TempDir other;
    other.mkdir("de");
    other.mkdir("de/LC_MESSAGES");
    other.write("de/LC_MESSAGES/lib.mo", rc.bytes());
    EXPECT_EQ(ZO_STATUS_KIND(zo_bindcatalog("lib", other.path().c_str())), rc.status);
    expect_kept(app_open, lib_open);
    zo_collect();
    expect_kept(app_open, lib_open);
}

INSTANTIATE_TEST_SUITE_P(Files, CatalogMoLoadRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase> &i) {
                             return std::string(i.param.name);
                         });

// A converted charset: translations come in UTF-8, keys as the file holds
// them (a program's keys are compared byte by byte), plural forms too.
TEST_F(CatalogMoLoad, Latin1TranslationsConverted)
{
    if (!have_charset("ISO-8859-1"))
        GTEST_SKIP() << "iconv cannot convert ISO-8859-1 here";
    MoWriter w;
    w.big = true;
    w.entries = {{"", "Content-Type: text/plain; charset=ISO-8859-1\nPlural-Forms: nplurals=2; plural=n>1;\n"},
                 {"cafe", "caf\xe9"},
                 {"caf\xe9 key", "\xe9t\xe9"},
                 {std::string("Pays\x04" "cafe"), "caf\xe9 du pays"},
                 {lit("%d egg\0%d eggs"), lit("%d \x9cuf \xe0\0%d \x9cufs \xe8")}};
    write_mo("app", "fr", w.build());
    ASSERT_EQ(zo_setlocale("app", "fr"), 0);
    EXPECT_STREQ(zo_getsymbol("cafe"), "café");
    EXPECT_STREQ(zo_getsymbol("caf\xe9 key"), "été");
    EXPECT_STREQ(zo_getsymbol("café key"), "café key");
    EXPECT_STREQ(zo_pgetsymbol("Pays", "cafe"), "café du pays");
    EXPECT_STREQ(zo_ngetsymbol("%d egg", "%d eggs", 1), "%d \xc2\x9cuf à");
    EXPECT_STREQ(zo_ngetsymbol("%d egg", "%d eggs", 0), "%d \xc2\x9cuf à");
    EXPECT_STREQ(zo_ngetsymbol("%d egg", "%d eggs", 2), "%d \xc2\x9cufs è");
}

// Without Plural-Forms, or with a malformed one, the rule is n != 1.
TEST_F(CatalogMoLoad, RuleWithoutOrWithMalformedPluralForms)
{
    for (const char *header : {"Content-Type: text/plain; charset=UTF-8\n",
                               "Plural-Forms: nplurals=2; plural=n>>;\n"}) {
        SCOPED_TRACE(header);
        MoWriter w;
        w.entries = {{"", header}, {lit("%d egg\0%d eggs"), lit("one\0other")}};
        write_mo("app", "pl", w.build());
        ASSERT_EQ(zo_setlocale("app", "pl"), 0);
        EXPECT_STREQ(zo_ngetsymbol("%d egg", "%d eggs", 0), "other");
        EXPECT_STREQ(zo_ngetsymbol("%d egg", "%d eggs", 1), "one");
        EXPECT_STREQ(zo_ngetsymbol("%d egg", "%d eggs", 2), "other");
    }
}

// ---------------------------------------------------------------------
// Every allocation of a .mo load failed in turn (the file's mapping
// among them): each failed load returns ZO_ENOMEM, gives back all it
// took, and leaves the previous catalogue as it was.

// A file that needs several arena blocks, a conversion and expansions.
std::string heavy_mo(bool convert)
{
    MoWriter w;
    w.revision = 1;
    w.entries = {{"", convert ? "Content-Type: text/plain; charset=ISO-8859-1\n"
                              "Plural-Forms: nplurals=2; plural=n!=1;\n"
                              : "Content-Type: text/plain; charset=UTF-8\n"
                                "Plural-Forms: nplurals=2; plural=n!=1;\n"},
                 {"long", std::string(300000, convert ? '\xe8' : 'l')}};
    for (int i = 0; i < 800; i++)
        w.entries.push_back({"key" + std::to_string(i), "value number " + std::to_string(i)});
    w.entries.push_back({lit("%d egg\0%d eggs"), lit("%d oeuf\0%d oeufs")});
    w.sysdeps = {{"%<PRIu64> " + std::string(20000, 'k'), "%<PRIu64> " + std::string(50000, 'v')},
                 {"%<PRId8> bytes", "%<PRId8> octets"}};
    return w.build();
}

struct AllocCase {
    const char *name;
    bool convert;
    bool switched; // through zo_switchlocale rather than zo_setlocale
};

void PrintTo(const AllocCase &c, std::ostream *os)
{
    *os << c.name;
}

class CatalogMoLoadAllocations : public CatalogMoLoad,
                                 public ::testing::WithParamInterface<AllocCase> {};

TEST_P(CatalogMoLoadAllocations, EveryAllocationFailsCleanly)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    const AllocCase &ac = GetParam();
    if (ac.convert && !have_charset("ISO-8859-1"))
        GTEST_SKIP() << "iconv cannot convert ISO-8859-1 here";
    write_mo("app", "fr", heavy_mo(ac.convert));
    dir_.write("app", "de", "key7=alt\n");
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    ASSERT_EQ(zo_switchlocale("de"), 0);
    zo_collect();
    const char *old = zo_getsymbol("key7");
    ASSERT_STREQ(old, "alt");
    LocaleState before;
    memcpy(&before, &gbZOLocale, sizeof before);
    uint32_t old_size = he_total_size(gbZOLocale.arena);

    std::string bytes = std::string("%") + PRId8 + " bytes";
    long n = 1;
    for (;; n++) {
        ArmedAllocs armed(n);
        int32_t status = ac.switched ? zo_switchlocale("fr") : zo_setlocale("app", "fr");
        AllocCounts c = armed.stop();
        if (c.failed == 0) {
            ASSERT_EQ(status, 0) << "after " << n << " allocations";
            break;
        }
        ASSERT_EQ(ZO_STATUS_KIND(status), ZO_ENOMEM) << "failing allocation " << n;
        EXPECT_EQ(c.mallocs, c.frees) << "failing allocation " << n;
        EXPECT_EQ(c.maps, c.unmaps) << "failing allocation " << n;
        ASSERT_EQ(memcmp(&gbZOLocale, &before, sizeof before), 0) << "failing allocation " << n;
        EXPECT_EQ(he_total_size(gbZOLocale.arena), old_size);
        EXPECT_EQ(zo_getsymbol("key7"), old);
        ASSERT_LT(n, 1000) << "the load never gets through";
    }
    EXPECT_GT(n, 3) << "the load was meant to allocate several times";
    EXPECT_STREQ(zo_getsymbol("key7"), "value number 7");
    EXPECT_STREQ(zo_ngetsymbol("%d egg", "%d eggs", 2), "%d oeufs");
    EXPECT_STREQ(zo_getsymbol(bytes.c_str()), (std::string("%") + PRId8 + " octets").c_str());
    EXPECT_EQ(strlen(zo_getsymbol("long")), ac.convert ? 600000u : 300000u);
    zo_collect();
}

// The file's mapping fails: ZO_ENOMEM, and nothing changes.
TEST_P(CatalogMoLoadAllocations, MappingFails)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    const AllocCase &ac = GetParam();
    if (ac.convert && !have_charset("ISO-8859-1"))
        GTEST_SKIP() << "iconv cannot convert ISO-8859-1 here";
    write_mo("app", "fr", heavy_mo(ac.convert));
    dir_.write("app", "de", "key7=alt\n");
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    const char *old = zo_getsymbol("key7");
    LocaleState before;
    memcpy(&before, &gbZOLocale, sizeof before);
    AllocCounts c;
    int32_t status;
    {
        ArmedAllocs armed;
        alloc_fail_maps(true);
        status = ac.switched ? zo_switchlocale("fr") : zo_setlocale("app", "fr");
        alloc_fail_maps(false);
        c = armed.stop();
    }
    EXPECT_EQ(ZO_STATUS_KIND(status), ZO_ENOMEM);
    EXPECT_EQ(c.mallocs, c.frees);
    EXPECT_EQ(memcmp(&gbZOLocale, &before, sizeof before), 0);
    EXPECT_EQ(zo_getsymbol("key7"), old);
}

INSTANTIATE_TEST_SUITE_P(Loads, CatalogMoLoadAllocations,
                         ::testing::Values(AllocCase{"SetLocale", false, false},
                                           AllocCase{"SetLocaleConverted", true, false},
                                           AllocCase{"SwitchConverted", true, true}),
                         [](const ::testing::TestParamInfo<AllocCase> &i) {
                             return std::string(i.param.name);
                         });

} // namespace
