// SPDX-License-Identifier: MIT
// zolocale.hpp's context and plural calls on a catalogue that declares a
// three-form rule (Polish), and the formatting calls with a count: a form
// is used only when it can be printed with the plural's arguments.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "catalog_dir.h"
#include "zolocale.hpp"

namespace {

const char *const g_polish =
    "#zolocale escapes\n"
    "#plural nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"
    "\"%lu file\\|%lu files\"=\"%lu plik\\|%lu pliki\\|%lu plików\"\n"
    "\"Menu\\x04Open\"=\"Otwórz\"\n"
    "\"Dialog\\x04Open\"=\"Otwórz plik\"\n"
    "\"Inbox\\x04%lu new message\\|%lu new messages\"="
    "\"%lu nowa wiadomość\\|%lu nowe wiadomości\\|%lu nowych wiadomości\"\n"
    "\"one day\\|%lu days\"=\"jeden dzień\\|%lu dni\\|%lu dni\"\n"       // form 0 leaves the count out
    "\"%lu seat\\|%lu seats\"=\"%s miejsce\\|%lu miejsca\\|%lu miejsc\"\n" // form 0 reads another type
    "\"%lu byte in %s\\|%lu bytes in %s\"=\"%lu bajt w %s\\|%lu bajty w %s %s\\|%lu bajtów\"\n"
    "\"Menu\\x04%s: %d\"=\"%2$d: %1$s\"\n"
    "\"Menu\\x04%d left\"=\"%s zostało\"\n"
    "\"Only one form\"=\"Tylko jedna forma\"\n";

class HppPlural : public testing::Test {
protected:
    void SetUp() override
    {
        dir.write("app", "pl_PL", g_polish);
        ASSERT_FALSE(zo::set_locale("app", "pl_PL"));
    }
    void TearDown() override { zo::unload(); }
    CatalogDir dir;
};

// The look-ups: the catalogue's entry in its context, the form the rule
// picks, and the caller's own texts where the catalogue has nothing.
TEST_F(HppPlural, LookUps)
{
    const char *open = "Open", *one = "%lu file", *many = "%lu files";
    EXPECT_STREQ(zo::tr_ctx("Menu", open), "Otwórz");
    EXPECT_STREQ(zo::tr_ctx("Dialog", open), "Otwórz plik");
    EXPECT_EQ(zo::tr_ctx("Toolbar", open), open);
    EXPECT_EQ(zo::tr(open), open) << "a context's entry is no entry without it";
    const struct {
        unsigned long n;
        const char *want;
    } forms[] = {{1, "%lu plik"}, {2, "%lu pliki"}, {4, "%lu pliki"}, {5, "%lu plików"}, {0, "%lu plików"},
                 {12, "%lu plików"}, {22, "%lu pliki"}, {1000000, "%lu plików"}};
    for (const auto &f : forms) {
        EXPECT_STREQ(zo::tr_n(one, many, f.n), f.want) << f.n;
        EXPECT_STREQ(zo::tr_format_n(one, many, f.n), f.want) << f.n;
    }
    EXPECT_STREQ(zo::tr_nctx("Inbox", "%lu new message", "%lu new messages", 3), "%lu nowe wiadomości");
    EXPECT_STREQ(zo::tr_format_nctx("Inbox", "%lu new message", "%lu new messages", 25),
                 "%lu nowych wiadomości");
    EXPECT_STREQ(zo::tr_n("Only one form", "Only forms", 7), "Tylko jedna forma");
    const char *key = "%lu dog", *plural = "%lu dogs";
    EXPECT_EQ(zo::tr_n(key, plural, 1), key);
    EXPECT_EQ(zo::tr_n(key, plural, 2), plural);
    EXPECT_EQ(zo::tr_nctx("Menu", one, many, 0), many) << "no entry in that context";
    EXPECT_EQ(zo::tr_format_nctx("Menu", one, many, 1), one);
}

// A form is printed only when it reads the plural's arguments, or only the
// first of them; otherwise the untranslated text for n is.
TEST_F(HppPlural, FormatsWithACount)
{
    char buf[128];
    auto print = [&](const char *key, const char *plural, unsigned long n, const char *where) {
        EXPECT_GE(zo::tr_snprintf_n(buf, sizeof buf, key, plural, n, n, where), 0);
        return std::string(buf);
    };
    const struct {
        std::string got, want;
    } rows[] = {
        {print("%lu file", "%lu files", 1, ""), "1 plik"},
        {print("%lu file", "%lu files", 3, ""), "3 pliki"},
        {print("%lu file", "%lu files", 11, ""), "11 plików"},
        {print("one day", "%lu days", 1, ""), "jeden dzień"}, // reads none of the arguments: fine
        {print("one day", "%lu days", 2, ""), "2 dni"},
        {print("%lu seat", "%lu seats", 1, ""), "1 seat"}, // %s for %lu: the key instead
        {print("%lu seat", "%lu seats", 2, ""), "2 miejsca"},
        {print("%lu byte in %s", "%lu bytes in %s", 1, "RAM"), "1 bajt w RAM"},
        {print("%lu byte in %s", "%lu bytes in %s", 2, "RAM"), "2 bytes in RAM"}, // reads one more
        {print("%lu byte in %s", "%lu bytes in %s", 5, "RAM"), "5 bajtów"},       // leaves the last out
        {print("%lu bird", "%lu birds", 1, ""), "1 bird"},
        {print("%lu bird", "%lu birds", 2, ""), "2 birds"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(r.got, r.want);
    EXPECT_STREQ(zo::tr_format_ctx("Menu", "%s: %d"), "%2$d: %1$s");
    const char *left = "%d left";
    EXPECT_EQ(zo::tr_format_ctx("Menu", left), left);
    EXPECT_STREQ(zo::tr_ctx("Menu", left), "%s zostało") << "the plain look-up does not check";
    char small[4];
    EXPECT_EQ(zo::tr_snprintf_n(small, sizeof small, "%lu file", "%lu files", 5, 5ul),
              int(std::strlen("5 plików")));
    EXPECT_STREQ(small, "5 p");
}

// Without a catalogue every call gives the caller's texts.
TEST(HppPluralUnloaded, GivesTheTexts)
{
    zo::unload();
    const char *one = "%lu file", *many = "%lu files", *key = "Open";
    EXPECT_EQ(zo::tr_n(one, many, 1), one);
    EXPECT_EQ(zo::tr_n(one, many, 0), many);
    EXPECT_EQ(zo::tr_nctx("Menu", one, many, 1), one);
    EXPECT_EQ(zo::tr_format_n(one, many, 2), many);
    EXPECT_EQ(zo::tr_ctx("Menu", key), key);
    char buf[32];
    EXPECT_EQ(zo::tr_snprintf_n(buf, sizeof buf, "one file", "%lu files", 1, 1ul), 8);
    EXPECT_STREQ(buf, "one file");
}

} // namespace
