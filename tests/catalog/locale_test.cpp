// SPDX-License-Identifier: MIT
// The message catalogue, tested through its exported calls and record with
// fixture files in a temporary directory.  The record is process-wide, so
// every test starts with no catalogue and the directory set to its own
// fixture directory.  Cases that need a record no call has touched yet are
// in locale_fresh_test.cpp, loads that run out of memory in
// locale_nomem_test.cpp.
#include <stdio.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "tempdir.h"
#include "zolocale/hash.h"
#include "zolocale/locale.h"

namespace {

// A byte string from a literal that may hold NUL bytes.
template <size_t N>
std::string bytes(const char (&s)[N])
{
    return std::string(s, N - 1);
}

// The record as it stands, to compare byte for byte later.
struct Snapshot {
    unsigned char b[sizeof(LocaleState)];
    Snapshot() { memcpy(b, &gbZOLocale, sizeof b); }
    bool unchanged() const { return memcmp(b, &gbZOLocale, sizeof b) == 0; }
};

class CatalogLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zo_setlocale(nullptr, nullptr), 0);
        ASSERT_EQ(zo_setlocale_env(tmp.path().c_str()), 0);
    }
    void TearDown() override { zo_setlocale(nullptr, nullptr); }

    // Write <dir>/<catalog>.<locale> and load it.
    int32_t load(const char *catalog, const char *locale, const std::string &text)
    {
        tmp.write(std::string(catalog) + "." + locale, text);
        return zo_setlocale(catalog, locale);
    }

    TempDir tmp;
};

// ---------------------------------------------------------------- format

// One fixture file, one row a line: the key looked up after the load and
// the value expected, or nullptr when the line must be ignored (the lookup
// then hands back the key itself).  A row without a line only looks up
// another key; a row without a key looks up nothing.
struct FormatRow {
    const char *line;
    const char *key;
    const char *value;
};

const FormatRow worked_example[] = {
    {"Cancel=Abbrechen", "Cancel", "Abbrechen"},
    {"Delete=L\xc3\xb6schen\r", "Delete", "L\xc3\xb6schen"}, // CR LF: the CR is dropped
    {"#Quit=Beenden", "#Quit", nullptr},                     // comment
    {nullptr, "Quit", nullptr},
    {"  #Help=Hilfe", "#Help", "Hilfe"}, // '#' after white space begins a key
    {nullptr, "Help", nullptr},
    {"Save = Speichern", "Save ", " Speichern"}, // nothing is trimmed
    {nullptr, "Save", nullptr},
    {nullptr, "cancel", nullptr}, // lookups are case-sensitive
    {"Path=a=b", "Path", "a=b"},
    {"'a=b'=x", "a=b", "x"},
    {"\"#c=d\"=y", "#c=d", "y"}, // a quoted key may hold '#' and '='
    {"'Open'='\xc3\x96" "ffnen' trailing text", "Open", "\xc3\x96" "ffnen"},
    {"\"Print\"=\"Drucken\"trailing", "Print", "Drucken"},
    {"'Close' = 'Schlie\xc3\x9f" "en'", "Close", " 'Schlie\xc3\x9f" "en'"}, // unquoted value
    {"\"Copy\" =\"Kopieren\"", "Copy", "Kopieren"}, // space before '=' ignored after a quoted key
    {"'Key' junk=v", "Key", "v"},                   // so is any text there
    {"'it\"s'=\"it's\"", "it\"s", "it's"},          // the other quote is an ordinary byte
    {"Its=it's \"fine\"", "Its", "it's \"fine\""},  // so are quotes in an unquoted value
    {"Pad=\"  two  \"", "Pad", "  two  "},
    {"Ret='a\rb'", "Ret", "a\rb"}, // a quoted value keeps its CR
    {"Empty=", "Empty", ""},
    {"Blank=''", "Blank", ""},
    {"Blank2=\"\"", "Blank2", ""},
    {"=nothing", "", nullptr},  // empty key
    {"''=x", nullptr, nullptr}, // empty quoted key: nothing to look up but ""
    {"NoEquals", "NoEquals", nullptr},
    {"'Unclosed=x", "'Unclosed", nullptr},
    {nullptr, "Unclosed", nullptr},
    {"'NoSep' x", "NoSep", nullptr}, // no '=' after the quoted key
    {"Half='open", "Half", nullptr}, // quoted value without its closing quote
    {"\tTab=x", "Tab", "x"},
    {"\v\f Ws=y", "Ws", "y"},
    {"", nullptr, nullptr},
    {" \t ", nullptr, nullptr},
    {"Last=end", "Last", "end"}, // the last line, without a line feed
};

// The same entries whether the lines end in LF or in CR LF.
TEST_F(CatalogLocale, WorkedExampleLineByLine)
{
    for (const char *eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        std::string text;
        int entries = 0;
        for (const FormatRow &r : worked_example) {
            if (r.line == nullptr)
                continue;
            if (!text.empty())
                text += eol;
            text += r.line;
            entries += r.value != nullptr;
        }
        ASSERT_EQ(load("app", "de_DE", text), 0);

        for (const FormatRow &r : worked_example) {
            if (r.key == nullptr)
                continue;
            SCOPED_TRACE(std::string("line: ") + (r.line ? r.line : "-") + "  key: " + r.key);
            const char *got = zo_getsymbol(r.key);
            if (r.value == nullptr) {
                EXPECT_EQ(got, r.key);
            } else {
                EXPECT_STREQ(got, r.value);
                EXPECT_NE(got, r.key); // an empty value too is a translation
            }
        }
        // Ignored lines leave no entry behind under a key not looked up.
        EXPECT_EQ(gbZOLocale.table->nSyms, entries);
    }
}

TEST_F(CatalogLocale, NulByteEndsTheLine)
{
    const std::string text = bytes("Nul=ab\0cd\n")  // the value ends at the NUL
                             + bytes("Q='ab\0cd'\n") // its closing quote lies beyond
                             + bytes("Key\0=v\n")    // so does the separator
                             + bytes("\0Hidden=x\n") + "After=ok\n";
    ASSERT_EQ(load("app", "de_DE", text), 0);
    EXPECT_STREQ(zo_getsymbol("Nul"), "ab");
    for (const char *key : {"Q", "Key", "Hidden", ""})
        EXPECT_EQ(zo_getsymbol(key), key) << key;
    EXPECT_STREQ(zo_getsymbol("After"), "ok");
    EXPECT_EQ(gbZOLocale.table->nSyms, 2);
}

TEST_F(CatalogLocale, LongLinesAreReadInPiecesOf2046Bytes)
{
    const std::string a(2041, 'a'), b(949, 'b'), c(2040, 'c'), k(2046, 'k');
    const std::string l3000 = "Long=" + a + "Tail=" + b; // pieces of 2046 and 954 bytes
    const std::string l2046 = "Exact=" + c;               // whole; its LF comes alone
    const std::string l2048 = k + "=v";                   // '=' is byte 2047
    ASSERT_EQ(l3000.size(), 3000u);
    ASSERT_EQ(l2046.size(), 2046u);
    ASSERT_EQ(l2048.size(), 2048u);
    ASSERT_EQ(load("app", "de_DE", l3000 + "\n" + l2046 + "\n" + l2048 + "\nAfter=ok\n"), 0);

    const struct {
        std::string key;
        bool found;
        std::string value;
    } rows[] = {
        {"Long", true, a},
        {"Tail", true, b}, // the second piece keeps no LF
        {"Exact", true, c},
        {k, false, ""}, // first piece without '=', second "=v" with an empty key
        {"k", false, ""},
        {"", false, ""},
        {"After", true, "ok"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE("key of " + std::to_string(r.key.size()) + " bytes: " + r.key.substr(0, 8));
        const char *got = zo_getsymbol(r.key.c_str());
        if (!r.found)
            EXPECT_EQ(got, r.key.c_str());
        else
            EXPECT_EQ(std::string(got), r.value);
    }
    EXPECT_EQ(gbZOLocale.table->nSyms, 4);
}

TEST_F(CatalogLocale, LaterDuplicateWins)
{
    ASSERT_EQ(load("app", "de_DE", "Dup=first\nDup=second\nOther=x\nDup=third\n"), 0);
    EXPECT_STREQ(zo_getsymbol("Dup"), "third");
    EXPECT_EQ(gbZOLocale.table->nSyms, 4); // every usable line is an entry
}

TEST_F(CatalogLocale, EmptyCatalogueIsInstalled)
{
    const char *files[] = {"", "# only comments\n\n   \n#Cancel=Abbrechen\n"};
    for (const char *text : files) {
        SCOPED_TRACE(text);
        ASSERT_EQ(load("app", "de_DE", "Cancel=Abbrechen\n"), 0);
        ASSERT_EQ(load("app", "fr", text), 0);
        EXPECT_STREQ(zo_getlocale(), "fr");
        EXPECT_EQ(zo_getlocale_id(), 240746496);
        ASSERT_NE(gbZOLocale.table, nullptr);
        EXPECT_NE(gbZOLocale.arena, nullptr);
        EXPECT_EQ(gbZOLocale.table->nSyms, 0);
        const char *key = "Cancel";
        EXPECT_EQ(zo_getsymbol(key), key);
    }
}

// Visitor of the installed table: both texts stand inside the entry.
int check_entry(void *isym, uintptr_t user)
{
    const MsgEntry *e = static_cast<const MsgEntry *>(isym);
    EXPECT_EQ(e->key, reinterpret_cast<const char *>(e + 1)) << e->key;
    EXPECT_EQ(e->value, e->key + strlen(e->key) + 1) << e->key;
    ++*reinterpret_cast<int *>(user);
    return 0;
}

TEST_F(CatalogLocale, InstalledTable)
{
    ASSERT_EQ(load("app", "de_DE", "Cancel=Abbrechen\nEmpty=\n'a b'=' c '\n"), 0);
    SymTab *tabp = gbZOLocale.table;
    ASSERT_NE(tabp, nullptr);
    EXPECT_EQ(tabp->hp, &gbZOLocale.arena); // never the loader's own variable
    EXPECT_NE(gbZOLocale.arena, nullptr);
    EXPECT_EQ(tabp->nBuckets, 211);
    EXPECT_EQ(tabp->hash_function, &keyhash);
    EXPECT_EQ(tabp->cmp_function, &keycmp);
    int seen = 0;
    EXPECT_EQ(hsPtab(tabp, check_entry, reinterpret_cast<uintptr_t>(&seen), nullptr), 0);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(zo_getsymbol(nullptr), nullptr);
}

// An entry is one piece: its link, the two pointers and both texts with
// their NULs, rounded as the arena rounds.
TEST_F(CatalogLocale, EntryIsOnePieceOfItsOwnSize)
{
    const size_t head = 2 * sizeof(const char *) + 2; // pointers and the two NULs
    for (size_t texts : {HE_ROUNDING * 3 - head % HE_ROUNDING, // fills its piece exactly
                         HE_ROUNDING * 3 - head % HE_ROUNDING + 1}) {
        SCOPED_TRACE(texts);
        const std::string key(texts / 2, 'k'), value(texts - texts / 2, 'v');
        ASSERT_EQ(load("app", "de_DE", ""), 0);
        const uint32_t empty = he_max_free(&gbZOLocale.arena);
        ASSERT_EQ(load("app", "de_DE", key + "=" + value + "\n"), 0);
        const size_t entry = (head + texts + HE_ROUNDING - 1) / HE_ROUNDING * HE_ROUNDING;
        EXPECT_EQ(empty - he_max_free(&gbZOLocale.arena), sizeof(SymLink) + entry);
    }
}

TEST(CatalogLocaleKeys, HashAndCompareReadOnlyTheKey)
{
    MsgEntry a = {"Cancel", nullptr}, b = {"Cancel", "Abbrechen"}, c = {"Cancem", "x"};
    EXPECT_EQ(keyhash(&a), hash_pjw("Cancel"));
    EXPECT_EQ(keyhash(&a), keyhash(&b));
    EXPECT_EQ(keycmp(&a, &b), 0);
    EXPECT_LT(keycmp(&a, &c), 0);
    EXPECT_GT(keycmp(&c, &a), 0);
}

// ------------------------------------------------------- locale numbers

TEST_F(CatalogLocale, NameAndNumber)
{
    const struct {
        const char *arg;
        char name[6]; // as stored, NUL-padded
        int32_t id;
    } rows[] = {
        {"en_US", "en_US", 233744768},
        {"de_DE", "de_DE", 214573696},
        {"fr", "fr", 240746496},
        {"un_ES", "un_ES", 233744768},       // b0 and b3 share a weight
        {"en_US.UTF-8", "en_US", 233744768}, // file of the whole name
        {"\xe5n_US", "\xe5n_US", 233744768}, // top bits cleared
        {"\xff\xff_\xff\xff", "\xff\xff_\xff\xff", 270516096}, // the largest
    };
    const char *name = zo_getlocale();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.arg);
        ASSERT_EQ(load("app", r.arg, std::string("Which=") + r.arg + "\n"), 0);
        EXPECT_STREQ(zo_getsymbol("Which"), r.arg);
        EXPECT_EQ(memcmp(gbZOLocale.name, r.name, sizeof r.name), 0);
        EXPECT_EQ(zo_getlocale(), name);
        EXPECT_STREQ(name, r.name);
        EXPECT_EQ(zo_getlocale_id(), r.id);
        EXPECT_EQ(gbZOLocale.id, r.id);
    }
}

// ------------------------------------------------------------ lifecycle

TEST_F(CatalogLocale, LoadAndUnload)
{
    const char *name = zo_getlocale(); // taken before any load
    EXPECT_EQ(name, gbZOLocale.name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(zo_getlocale_id(), 0);
    const char *key = "Cancel";
    EXPECT_EQ(zo_getsymbol(key), key);

    // A failed load when none is loaded: still none.
    Snapshot none;
    EXPECT_EQ(zo_setlocale("app", "xx_XX"), ZO_EOPEN);
    EXPECT_TRUE(none.unchanged());
    EXPECT_EQ(zo_getsymbol(key), key);

    ASSERT_EQ(load("app", "de_DE", "Cancel=Abbrechen\n"), 0);
    EXPECT_STREQ(name, "de_DE");
    EXPECT_EQ(zo_getlocale_id(), 214573696);
    EXPECT_STREQ(zo_getsymbol(key), "Abbrechen");
    ASSERT_EQ(load("app", "fr_FR", "Cancel=Annuler\n"), 0);
    EXPECT_STREQ(name, "fr_FR");
    EXPECT_STREQ(zo_getsymbol(key), "Annuler");

    EXPECT_EQ(zo_setlocale("ignored", nullptr), 0);
    EXPECT_EQ(memcmp(gbZOLocale.name, "\0\0\0\0\0\0", 6), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(zo_getlocale_id(), 0);
    EXPECT_EQ(gbZOLocale.table, nullptr);
    EXPECT_EQ(gbZOLocale.arena, nullptr);
    EXPECT_EQ(gbZOLocale.magic, ZO_LOCALE_MAGIC);
    EXPECT_EQ(zo_getsymbol(key), key);
    EXPECT_EQ(zo_setlocale(nullptr, nullptr), 0); // twice is harmless

    // The directory survives the unload.
    EXPECT_STREQ(gbZOLocale.dir, tmp.path().c_str());
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    EXPECT_STREQ(zo_getsymbol(key), "Abbrechen");
}

TEST_F(CatalogLocale, FailedLoadChangesNothing)
{
    ASSERT_EQ(load("app", "de_DE", "Cancel=Abbrechen\nOpen=\xc3\x96" "ffnen\n"), 0);
    const char *cancel = zo_getsymbol("Cancel");
    const char *open = zo_getsymbol("Open");

    // A directory opens as a stream but fails on the first read: the load
    // gets as far as making its table before it fails.
    const std::string dirfile = tmp.mkdir("app.di_RS");
    FILE *fp = fopen(dirfile.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    char c[4];
    EXPECT_EQ(fgets(c, sizeof c, fp), nullptr);
    EXPECT_TRUE(ferror(fp));
    fclose(fp);

    // A valid catalogue that a locale with a '/' would reach.
    tmp.mkdir("app.de");
    tmp.write("app.de/DE", "Cancel=Escaped\n");

    const struct {
        const char *catalog, *locale;
        int32_t status;
    } rows[] = {
        {"app", "xx_XX", ZO_EOPEN},   // no such file
        {"app", "di_RS", ZO_EOPEN},   // a read error
        {"app", "de/DE", ZO_EOPEN},   // never opened
        {"app", "../app", ZO_EOPEN},
        {nullptr, "de_DE", ZO_EARG},  // a null catalogue name
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.locale);
        Snapshot before;
        EXPECT_EQ(zo_setlocale(r.catalog, r.locale), r.status);
        EXPECT_TRUE(before.unchanged());
        // The earlier translations are still alive and still current.
        EXPECT_STREQ(cancel, "Abbrechen");
        EXPECT_STREQ(open, "\xc3\x96" "ffnen");
        EXPECT_EQ(zo_getsymbol("Cancel"), cancel);
        EXPECT_EQ(zo_getsymbol("Open"), open);
    }

    Snapshot before;
    EXPECT_EQ(zo_setlocale_env(nullptr), ZO_EARG);
    EXPECT_TRUE(before.unchanged());
}

TEST_F(CatalogLocale, DotsWithoutSlashAreAFileName)
{
    ASSERT_EQ(load("app", "..", "Cancel=Punkte\n"), 0); // the file app...
    EXPECT_STREQ(zo_getsymbol("Cancel"), "Punkte");
    EXPECT_STREQ(zo_getlocale(), "..");
}

// ---------------------------------------------------------------- paths

TEST_F(CatalogLocale, DirectoryKeepsItsFirst127Bytes)
{
    const std::string kept = tmp.path() + "/" + std::string(126 - tmp.path().size(), 'd');
    ASSERT_EQ(kept.size(), 127u);
    const std::string given = kept + std::string(200 - kept.size(), 'x');
    tmp.mkdir(kept);
    tmp.write(kept + "/app.de_DE", "Cancel=Abbrechen\n");

    EXPECT_EQ(zo_setlocale_env(given.c_str()), 0);
    char want[sizeof gbZOLocale.dir] = {};
    memcpy(want, kept.data(), kept.size());
    EXPECT_EQ(memcmp(gbZOLocale.dir, want, sizeof want), 0);
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    EXPECT_STREQ(zo_getsymbol("Cancel"), "Abbrechen");

    // A shorter directory leaves only zero bytes after its end.
    EXPECT_EQ(zo_setlocale_env("/x"), 0);
    char want2[sizeof gbZOLocale.dir] = "/x";
    EXPECT_EQ(memcmp(gbZOLocale.dir, want2, sizeof want2), 0);
}

TEST_F(CatalogLocale, PathIsCutAt255Bytes)
{
    // The path is dir "/" catalog "." locale even when dir ends in a slash;
    // here it is 257 bytes, and the file of its first 255 is opened.
    for (const char *slash : {"", "/"}) {
        SCOPED_TRACE(std::string("directory ends with \"") + slash + "\"");
        const std::string dir = tmp.path() + slash;
        ASSERT_EQ(zo_setlocale_env(dir.c_str()), 0);
        const std::string catalog(250 - dir.size(), 'c');
        const std::string full = dir + "/" + catalog + ".de_DE";
        ASSERT_EQ(full.size(), 257u);
        for (size_t n : {254u, 255u, 256u, 257u})
            tmp.write(full.substr(0, n), "Which=" + std::to_string(n) + "\n");

        ASSERT_EQ(zo_setlocale(catalog.c_str(), "de_DE"), 0);
        EXPECT_STREQ(zo_getsymbol("Which"), "255");
        EXPECT_STREQ(zo_getlocale(), "de_DE");
        EXPECT_EQ(zo_getlocale_id(), 214573696);
    }
}

TEST_F(CatalogLocale, EmptyDirectoryStartsAtTheRoot)
{
    tmp.write("app.de_DE", "Cancel=Abbrechen\n");
    ASSERT_EQ(zo_setlocale_env(""), 0);
    ASSERT_EQ(zo_setlocale((tmp.path().substr(1) + "/app").c_str(), "de_DE"), 0);
    EXPECT_STREQ(zo_getsymbol("Cancel"), "Abbrechen");
}

// ------------------------------------------------------ example catalogue

TEST_F(CatalogLocale, ExampleCatalogue)
{
    ASSERT_EQ(zo_setlocale_env(ZO_EXAMPLES_DIR), 0);
    const struct {
        const char *locale, *key, *value;
    } rows[] = {
        {"en_US", "Quit", "Exit"},
        {"en_US", "Colour", "Color"},
        {"en_US", "Zoom=100%", "Actual Size"},
        {"en_US", "Status", "  Ready  "},
        {"de_DE", "Open", "\xc3\x96" "ffnen"},
        {"de_DE", "Close", "Schlie\xc3\x9f" "en"},
        {"de_DE", "Zoom=100%", "Originalgr\xc3\xb6\xc3\x9f" "e"},
        {"de_DE", "Status", "  Bereit  "},
        {"fr_FR", "Close", "Fermer"},
        {"fr_FR", "Greeting", "Bienvenue dans la d\xc3\xa9mo !"},
        {"fr_FR", "Zoom=100%", "Taille r\xc3\xa9" "elle"},
        {"fr_FR", "Status", "  Pr\xc3\xaat  "},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.locale) + " " + r.key);
        ASSERT_EQ(zo_setlocale("demo", r.locale), 0);
        EXPECT_STREQ(zo_getsymbol(r.key), r.value);
        const char *unknown = "No such key";
        EXPECT_EQ(zo_getsymbol(unknown), unknown);
    }
}

} // namespace
