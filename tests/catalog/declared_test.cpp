// SPDX-License-Identifier: MIT
// Declared catalogue files: the line reader of the parser unit (escapes,
// quotes, plural spans, the declaration and plural lines), then files
// loaded through the library and read back with the four lookups, on a
// small catalogue (its chains answer) and on the same entries among enough
// others for an index.
#include <inttypes.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "catalog_dir.h"
#include "catindex.h"
#include "catparse/catparse.h"
#include "zolocale.h"

namespace {

// A byte string from a literal that may hold NUL bytes.
template <size_t N>
std::string bytes(const char (&s)[N])
{
    return std::string(s, N - 1);
}

// ------------------------------------------------------------- the reader

std::string decode(const char *span, size_t len, size_t size)
{
    std::string out(len, '?');
    size_t n = zo_decode_span(&out[0], span, len);
    EXPECT_EQ(n, size) << std::string(span, len);
    out.resize(n);
    return out;
}

struct DeclRow {
    std::string line;
    ZoLineKind kind;
    std::string key, plural, value; // decoded, for entries
    size_t forms;
    long where; // the bad escape's offset, for ZO_LINE_BAD_ESCAPE
};

TEST(DeclaredReader, LinesAndEscapes)
{
    const DeclRow rows[] = {
        {"a=b", ZO_LINE_ENTRY, "a", "", "b", 1, -1},
        {"a=b\n", ZO_LINE_ENTRY, "a", "", "b", 1, -1},
        {"a=b\r\n", ZO_LINE_ENTRY, "a", "", "b", 1, -1},
        {"  lead=x", ZO_LINE_ENTRY, "lead", "", "x", 1, -1},
        // each escape, in keys and in values
        {"k\\n=v\\n", ZO_LINE_ENTRY, "k\n", "", "v\n", 1, -1},
        {"k\\t=v\\t", ZO_LINE_ENTRY, "k\t", "", "v\t", 1, -1},
        {"k\\\\=v\\\\", ZO_LINE_ENTRY, "k\\", "", "v\\", 1, -1},
        {"k\\\"=v\\\"", ZO_LINE_ENTRY, "k\"", "", "v\"", 1, -1},
        {"k\\x41=\\xc3\\xb6\\x7F", ZO_LINE_ENTRY, "kA", "", "\xc3\xb6\x7f", 1, -1},
        {"k=\\x41BC", ZO_LINE_ENTRY, "k", "", "ABC", 1, -1}, // two digits exactly
        {"Menu\\x04Open=Ouvrir", ZO_LINE_ENTRY, "Menu\x04Open", "", "Ouvrir", 1, -1},
        // plural entries: the key up to its first boundary, forms NUL-separated
        {"one\\|many=a\\|b\\|c", ZO_LINE_ENTRY, "one", "many", bytes("a\0b\0c"), 3, -1},
        {"one\\|many=\\|\\|", ZO_LINE_ENTRY, "one", "many", bytes("\0\0"), 3, -1},
        {"one\\|=x", ZO_LINE_ENTRY, "one", "", "x", 1, -1},
        {"c\\x04one\\|many\\|more=x\\|", ZO_LINE_ENTRY, "c\x04one", bytes("many\0more"),
         bytes("x\0"), 2, -1},
        // quotes: a backslash and its byte never close one
        {"\"a\\\"=b\"=\"v\\\"w\" rest", ZO_LINE_ENTRY, "a\"=b", "", "v\"w", 1, -1},
        {"'q'='it''s'", ZO_LINE_ENTRY, "q", "", "it", 1, -1},
        {"\"k\\\\\"=v", ZO_LINE_ENTRY, "k\\", "", "v", 1, -1},
        {"\"k\" junk =\"v\"", ZO_LINE_ENTRY, "k", "", "v", 1, -1},
        {"k = v", ZO_LINE_ENTRY, "k ", "", " v", 1, -1},
        {"k=\"v\r\"", ZO_LINE_ENTRY, "k", "", "v\r", 1, -1},
        {"k=v\rw", ZO_LINE_ENTRY, "k", "", "v", 1, -1},
        {bytes("k=v\0w"), ZO_LINE_ENTRY, "k", "", "v", 1, -1}, // a NUL ends the text
        {bytes("k=\"v\r\0\"\n"), ZO_LINE_VALUE_UNCLOSED, "", "", "", 0, -1},
        {"k=\"v\r\"", ZO_LINE_ENTRY, "k", "", "v\r", 1, -1},
        {"k=", ZO_LINE_ENTRY, "k", "", "", 1, -1},
        {"k=\\\\|", ZO_LINE_ENTRY, "k", "", "\\|", 1, -1},
        // not entries
        {"#k=v", ZO_LINE_COMMENT, "", "", "", 0, -1},
        {"#zolocale escapes", ZO_LINE_COMMENT, "", "", "", 0, -1},
        {" \t\r\n", ZO_LINE_BLANK, "", "", "", 0, -1},
        {"", ZO_LINE_BLANK, "", "", "", 0, -1},
        {"novalue", ZO_LINE_NO_SEPARATOR, "", "", "", 0, -1},
        {"=v", ZO_LINE_EMPTY_KEY, "", "", "", 0, -1},
        {"\"\"=v", ZO_LINE_EMPTY_KEY, "", "", "", 0, -1},
        {"\\|many=v", ZO_LINE_EMPTY_KEY, "", "", "", 0, -1},
        {"\"k\\\"=v", ZO_LINE_KEY_UNCLOSED, "", "", "", 0, -1},
        {"\"k\\", ZO_LINE_KEY_UNCLOSED, "", "", "", 0, -1},
        {"\"k\" v", ZO_LINE_NO_SEPARATOR_AFTER_KEY, "", "", "", 0, -1},
        {"k=\"v\\\"", ZO_LINE_VALUE_UNCLOSED, "", "", "", 0, -1},
        {"k=\"v\n", ZO_LINE_VALUE_UNCLOSED, "", "", "", 0, -1},
        // malformed escapes, with their offsets
        {"k\\q=v", ZO_LINE_BAD_ESCAPE, "", "", "", 0, 1},
        {"k=v\\x4", ZO_LINE_BAD_ESCAPE, "", "", "", 0, 3},
        {"k=v\\xg1", ZO_LINE_BAD_ESCAPE, "", "", "", 0, 3},
        {"k=v\\x00", ZO_LINE_BAD_ESCAPE, "", "", "", 0, 3},
        {"k=v\\", ZO_LINE_BAD_ESCAPE, "", "", "", 0, 3},
        {"k=v\\\r\n", ZO_LINE_BAD_ESCAPE, "", "", "", 0, 3},
        {"  \"k\"=\"a\\0\"", ZO_LINE_BAD_ESCAPE, "", "", "", 0, 8},
        {"'k\\''=v", ZO_LINE_BAD_ESCAPE, "", "", "", 0, 2},
    };
    for (const DeclRow &r : rows) {
        SCOPED_TRACE("line: " + r.line);
        ZoDeclLine dl;
        memset(&dl, 0x5a, sizeof dl);
        size_t where = 12345;
        ASSERT_EQ(zo_parse_declared(r.line.data(), r.line.size(), &dl, &where), r.kind);
        if (r.kind == ZO_LINE_BAD_ESCAPE)
            EXPECT_EQ(where, size_t(r.where));
        else
            EXPECT_EQ(where, 12345u);
        if (r.kind != ZO_LINE_ENTRY)
            continue;
        EXPECT_EQ(decode(dl.key, dl.keylen, dl.keysize), r.key);
        if (dl.plural != nullptr)
            EXPECT_EQ(decode(dl.plural, dl.plurallen, dl.pluralsize), r.plural);
        else
            EXPECT_TRUE(r.plural.empty() && dl.plurallen == 0 && dl.pluralsize == 0);
        EXPECT_EQ(decode(dl.value, dl.valuelen, dl.valuesize), r.value);
        EXPECT_EQ(dl.forms, r.forms);
    }
}

// A boundary right after the key's opening gives an empty msgid_plural,
// not a missing one; the spans point into the line itself.
TEST(DeclaredReader, SpansPointIntoTheLine)
{
    std::string line = "\"a\\|\"=\"x\"";
    ZoDeclLine dl;
    ASSERT_EQ(zo_parse_declared(line.data(), line.size(), &dl, nullptr), ZO_LINE_ENTRY);
    EXPECT_EQ(dl.key, line.data() + 1);
    ASSERT_NE(dl.plural, nullptr);
    EXPECT_EQ(dl.plurallen, 0u);
    EXPECT_EQ(dl.value, line.data() + 7);
    // decoding in place
    std::string v = "a\\tb\\|c";
    EXPECT_EQ(zo_decode_span(&v[0], v.data(), v.size()), 5u);
    EXPECT_EQ(v.substr(0, 5), bytes("a\tb\0c"));
}

TEST(DeclaredReader, HeadLines)
{
    struct Row {
        std::string line;
        ZoHeadKind kind;
        std::string rule;
    } rows[] = {
        {"#zolocale escapes", ZO_HEAD_DECLARATION, ""},
        {"#zolocale escapes\n", ZO_HEAD_DECLARATION, ""},
        {"#zolocale escapes\r\n", ZO_HEAD_DECLARATION, ""},
        {"#zolocale escapes \n", ZO_HEAD_OTHER, ""},
        {"#zolocale escapesx\n", ZO_HEAD_OTHER, ""},
        {" #zolocale escapes\n", ZO_HEAD_OTHER, ""},
        {"#zolocale\n", ZO_HEAD_OTHER, ""},
        {bytes("#zolocale escapes\0\n"), ZO_HEAD_OTHER, ""},
        {bytes("#plural n\0junk\n"), ZO_HEAD_PLURAL, "n"},
        // a CR is dropped only before the LF, not before a NUL or the end
        {bytes("#plural n\r\0junk\n"), ZO_HEAD_PLURAL, "n\r"},
        {"#plural n\r", ZO_HEAD_PLURAL, "n\r"},
        {"#zolocale escapes\r", ZO_HEAD_OTHER, ""},
        {"#plural nplurals=1; plural=0;\r\n", ZO_HEAD_PLURAL, "nplurals=1; plural=0;"},
        {"#plural \n", ZO_HEAD_PLURAL, ""},
        {"#plural\n", ZO_HEAD_OTHER, ""},
        {"#plurals x\n", ZO_HEAD_OTHER, ""},
        {"k=v\n", ZO_HEAD_OTHER, ""},
        {"#zolocale inttypes", ZO_HEAD_INTTYPES, ""},
        {"#zolocale inttypes\r\n", ZO_HEAD_INTTYPES, ""},
        {"#zolocale inttypes \n", ZO_HEAD_OTHER, ""},
        {bytes("#zolocale inttypes\0\n"), ZO_HEAD_OTHER, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("line: " + r.line);
        const char *rule = nullptr;
        size_t len = 99;
        ASSERT_EQ(zo_head_line(r.line.data(), r.line.size(), &rule, &len), r.kind);
        if (r.kind == ZO_HEAD_PLURAL) {
            EXPECT_EQ(std::string(rule, len), r.rule);
        }
        EXPECT_EQ(zo_head_line(r.line.data(), r.line.size(), nullptr, nullptr), r.kind);
    }
}

// --------------------------------------------------------------- lookups

// Polish: one, few, many.
unsigned long polish(unsigned long n)
{
    return n == 1 ? 0 : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1 : 2;
}

const char kPolishRule[] =
    "#plural nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n";

// The test file, CR LF and LF mixed.
std::string polish_catalogue()
{
    return std::string("#zolocale escapes\r\n") + kPolishRule +
           "#plural nplurals=1; plural=0;\n" // only the first rule counts
           "Open=Otw\\xf3rz\r\n"
           "Menu\\x04Open=Otw\\xf3rz menu\n"
           "File\\x04Open=Otw\\xf3rz plik\n"
           "\"Room: %s\\n\"=\"Pok\\xf3j: %s\\n\"\n"
           "\"%d file\\|%d files\"=\"%d plik\\|%d pliki\\|%d plik\\xf3w\"\r\n"
           "Disk\\x04%d file\\|%d files=%d plik dysku\\|%d pliki dysku\\|%d plik\\xf3w dysku\n"
           "two\\|twos=dwa\\|dwie\n"            // fewer forms than the rule
           "empty\\|empties=\\|\\|\n"           // every form empty
           "gap\\|gaps=jeden\\|\\|wiele\n"      // the middle form empty
           "plain=zwyk\\xb3y\n"                 // no plural entry: every n
           "bad=\\q\n"                          // skipped: a bad escape
           "Tab\\tKey=\"\\t\"\n";
}

// Whether zo_getsymbol(key) answers without the key's chain: only the
// index can then find it.
bool answered_by_index(const char *key)
{
    SymLink **head = &gbZOLocale.table->bucket[hash_pjw(key) % 211u];
    SymLink *was = *head;
    *head = nullptr;
    bool found = zo_getsymbol(key) != key;
    *head = was;
    return found;
}

class DeclaredLookups : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        std::string text = polish_catalogue();
        if (GetParam()) // enough entries for an index
            for (int i = 0; i < 2 * ZO_INDEX_MIN_ENTRIES; i++)
                text += "fill" + std::to_string(i) + "\\|fills=x\\|y\n";
        dir.write("app", "pl_PL", text);
        ASSERT_EQ(zo_setlocale("app", "pl_PL"), 0);
        ASSERT_EQ(answered_by_index("Open"), GetParam());
    }
    CatalogDir dir;
};

TEST_P(DeclaredLookups, GetAndContext)
{
    EXPECT_STREQ(zo_getsymbol("Open"), "Otw\xf3rz");
    EXPECT_STREQ(zo_getsymbol("Room: %s\n"), "Pok\xf3j: %s\n");
    EXPECT_STREQ(zo_getsymbol("Tab\tKey"), "\t");
    EXPECT_STREQ(zo_getsymbol("%d file"), "%d plik"); // form 0
    EXPECT_STREQ(zo_getsymbol("%d file\x7c%d files"), "%d file\x7c%d files");
    const char *bad = "bad";
    EXPECT_EQ(zo_getsymbol(bad), bad);
    EXPECT_STREQ(zo_pgetsymbol("Menu", "Open"), "Otw\xf3rz menu");
    EXPECT_STREQ(zo_pgetsymbol("File", "Open"), "Otw\xf3rz plik");
    EXPECT_STREQ(zo_getsymbol("Menu\x04Open"), "Otw\xf3rz menu");
    // contexts that are prefixes, extensions or missing give the key
    const char *key = "Open";
    for (const char *ctx : {"Men", "Menu ", "", "MenuX", "Menu\x04"})
        EXPECT_EQ(zo_pgetsymbol(ctx, key), key) << ctx;
    const char *ope = "Ope";
    EXPECT_EQ(zo_pgetsymbol("Menu", ope), ope);
    // a null context is no context; a null key is returned as is
    EXPECT_STREQ(zo_pgetsymbol(nullptr, "Open"), "Otw\xf3rz");
    EXPECT_EQ(zo_pgetsymbol("Menu", nullptr), nullptr);
    EXPECT_EQ(zo_pgetsymbol(nullptr, nullptr), nullptr);
}

TEST_P(DeclaredLookups, PluralForms)
{
    const char *one = "%d file", *many = "%d files";
    const char *forms[] = {"%d plik", "%d pliki", "%d plik\xf3w"};
    const char *disk[] = {"%d plik dysku", "%d pliki dysku", "%d plik\xf3w dysku"};
    std::vector<unsigned long> ns;
    for (unsigned long n = 0; n <= 1000; n++)
        ns.push_back(n);
    for (unsigned long n : {1000000ul, 4294967295ul, ~0ul / 2 + 3, ~0ul, ~0ul - 8})
        ns.push_back(n);
    for (unsigned long n : ns) {
        SCOPED_TRACE(n);
        unsigned long k = polish(n);
        EXPECT_STREQ(zo_ngetsymbol(one, many, n), forms[k]);
        EXPECT_STREQ(zo_npgetsymbol("Disk", one, many, n), disk[k]);
        EXPECT_STREQ(zo_npgetsymbol(nullptr, one, many, n), forms[k]);
        // fewer forms than the rule: form 0 past them
        EXPECT_STREQ(zo_ngetsymbol("two", "twos", n), k < 2 ? (k == 0 ? "dwa" : "dwie") : "dwa");
        EXPECT_STREQ(zo_ngetsymbol("empty", "empties", n), "");
        EXPECT_STREQ(zo_ngetsymbol("gap", "gaps", n), k == 0 ? "jeden" : k == 1 ? "" : "wiele");
        EXPECT_STREQ(zo_ngetsymbol("plain", "plains", n), "zwyk\xb3y");
        // no entry: key for 1, key_plural otherwise; a null key_plural is key
        const char *k1 = "none", *k2 = "nones";
        EXPECT_EQ(zo_ngetsymbol(k1, k2, n), n == 1 ? k1 : k2);
        EXPECT_EQ(zo_npgetsymbol("Menu", k1, k2, n), n == 1 ? k1 : k2);
        EXPECT_EQ(zo_npgetsymbol("Nowhere", one, many, n), n == 1 ? one : many);
        EXPECT_EQ(zo_ngetsymbol(k1, nullptr, n), k1);
        EXPECT_EQ(zo_ngetsymbol(nullptr, k2, n), n == 1 ? nullptr : k2);
        EXPECT_EQ(zo_npgetsymbol("Disk", nullptr, k2, n), n == 1 ? nullptr : k2);
        EXPECT_EQ(zo_ngetsymbol(nullptr, nullptr, n), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(ChainsAndIndex, DeclaredLookups, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "Indexed" : "Chains");
                         });

class DeclaredFiles : public ::testing::Test {
protected:
    CatalogDir dir;
};

// Without a catalogue, and with a plain one, the calls fall back and take
// contexts as key bytes.
TEST_F(DeclaredFiles, NoCatalogueAndPlainFiles)
{
    const char *k = "file", *p = "files";
    EXPECT_EQ(zo_ngetsymbol(k, p, 1), k);
    EXPECT_EQ(zo_ngetsymbol(k, p, 0), p);
    EXPECT_EQ(zo_npgetsymbol("c", k, p, 2), p);
    EXPECT_EQ(zo_pgetsymbol("c", k), k);
    EXPECT_EQ(zo_pgetsymbol(nullptr, k), k);
    dir.write("app", "de", "file=Datei\nc\x04" "file=Kontextdatei\nx=\\n\n");
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    EXPECT_STREQ(zo_pgetsymbol("c", k), "Kontextdatei");
    EXPECT_STREQ(zo_getsymbol("x"), "\\n"); // no escapes in plain files
    for (unsigned long n : {0ul, 1ul, 2ul, 5ul})
        EXPECT_STREQ(zo_ngetsymbol(k, p, n), "Datei");
}

// Without a rule, or with a malformed one, n != 1 with two forms; a file
// is declared only by its very first line.
TEST_F(DeclaredFiles, RulesAndDeclaration)
{
    struct Row {
        const char *name;
        std::string text;
        const char *form[3]; // for n = 0, 1, 2; null: read as a plain file
    } rows[] = {
        {"norule", "#zolocale escapes\nf\\|fs=a\\|b\\|c\n", {"b", "a", "b"}},
        {"malformed", "#zolocale escapes\n#plural nplurals=3; plural=n %;\nf\\|fs=a\\|b\\|c\n",
         {"b", "a", "b"}},
        {"badcount", "#zolocale escapes\n#plural nplurals=0; plural=0;\nf\\|fs=a\\|b\n",
         {"b", "a", "b"}},
        {"oneform", "#zolocale escapes\n#plural nplurals=1; plural=0;\nf\\|fs=a\\|b\n",
         {"a", "a", "a"}},
        {"later", "#zolocale escapes\nf\\|fs=a\\|b\\|c\n#plural nplurals=3; plural=n>1?2:n;\n",
         {"a", "b", "c"}},
        {"crlf", "#zolocale escapes\r\n#plural nplurals=3; plural=n>1?2:n;\r\nf\\|fs=a\\|b\\|c\r\n",
         {"a", "b", "c"}},
        {"second", "\n#zolocale escapes\nf\\|fs=a\\|b\n", {nullptr, nullptr, nullptr}},
        {"spaced", "#zolocale escapes \nf\\|fs=a\\|b\n", {nullptr, nullptr, nullptr}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        dir.write("app", r.name, r.text);
        ASSERT_EQ(zo_setlocale("app", r.name), 0);
        if (r.form[0] == nullptr) { // the plain reading: backslashes are bytes
            EXPECT_STREQ(zo_getsymbol("f\\|fs"), "a\\|b");
            const char *f = "f";
            EXPECT_EQ(zo_getsymbol(f), f);
            continue;
        }
        for (unsigned long n = 0; n < 3; n++)
            EXPECT_STREQ(zo_ngetsymbol("f", "fs", n), r.form[n]) << n;
    }
}

// A failed load keeps the previous catalogue and its rule; an unload goes
// back to n != 1.
TEST_F(DeclaredFiles, FailedLoadKeepsTheRule)
{
    dir.write("app", "ar", "#zolocale escapes\n#plural nplurals=3; plural=n==0 ? 2 : n==1 ? 0 : 1;\n"
                           "f\\|fs=one\\|other\\|zero\n");
    ASSERT_EQ(zo_setlocale("app", "ar"), 0);
    EXPECT_STREQ(zo_ngetsymbol("f", "fs", 0), "zero");
    EXPECT_EQ(zo_setlocale("app", "missing"), ZO_EOPEN);
    EXPECT_STREQ(zo_ngetsymbol("f", "fs", 0), "zero");
    EXPECT_STREQ(zo_ngetsymbol("f", "fs", 5), "other");
    dir.write("app", "plain", "f=x\n");
    ASSERT_EQ(zo_setlocale("app", "plain"), 0);
    // the plain file's rule is n != 1 again: no trace of the Arabic one
    dir.write("app", "two", "#zolocale escapes\nf\\|fs=one\\|other\\|zero\n");
    ASSERT_EQ(zo_setlocale("app", "two"), 0);
    EXPECT_STREQ(zo_ngetsymbol("f", "fs", 0), "other");
    ASSERT_EQ(zo_setlocale("app", "ar"), 0);
    ASSERT_EQ(zo_setlocale(nullptr, nullptr), 0);
    dir.write("app", "three", "#zolocale escapes\nf\\|fs=one\\|other\\|zero\n");
    ASSERT_EQ(zo_setlocale("app", "three"), 0);
    EXPECT_STREQ(zo_ngetsymbol("f", "fs", 0), "other");
}

// Lines are read whole whatever their length: keys and values of 100 KB,
// a line longer than the reader's chunk at the very start and at the end
// without a line feed, escapes across the chunk's edges.
TEST_F(DeclaredFiles, LongLines)
{
    std::string big(100000, 'v'), bigkey(70000, 'k');
    std::string esc;
    for (int i = 0; i < 30000; i++)
        esc += "\\x41\\n";
    std::string decoded;
    for (int i = 0; i < 30000; i++)
        decoded += "A\n";
    std::string text = "#zolocale escapes\n" + bigkey + "=" + big + "\r\nshort=s\n" + "esc=" +
                       esc + "\nctx\\x04" + bigkey + "=\"" + big + "\\|" + big + "\"\n" +
                       "f\\|" + bigkey + "=" + big + "\\|two\nlast=" + big;
    dir.write("app", "long", text);
    ASSERT_EQ(zo_setlocale("app", "long"), 0);
    EXPECT_EQ(zo_getsymbol(bigkey.c_str()), big);
    EXPECT_STREQ(zo_getsymbol("short"), "s");
    EXPECT_EQ(zo_getsymbol("esc"), decoded);
    EXPECT_EQ(zo_pgetsymbol("ctx", bigkey.c_str()), big);
    EXPECT_EQ(zo_npgetsymbol("ctx", bigkey.c_str(), "x", 2), big);
    EXPECT_EQ(zo_ngetsymbol("f", "fs", 1), big);
    EXPECT_STREQ(zo_ngetsymbol("f", "fs", 2), "two");
    EXPECT_EQ(zo_getsymbol("last"), big);
}

// An entry too large for any arena block (a value of 5 MiB) is left out
// like a malformed line: the other entries of the file still load.
TEST_F(DeclaredFiles, AnEntryTooLargeForABlockCostsNoOtherEntry)
{
    std::string huge(5u << 20, 'h');
    dir.write("app", "huge",
              "#zolocale escapes\nbefore=b\nhuge=" + huge + "\nafter=a\nctx\\x04k=" + huge + "\n");
    ASSERT_EQ(zo_setlocale("app", "huge"), 0);
    EXPECT_STREQ(zo_getsymbol("before"), "b");
    EXPECT_STREQ(zo_getsymbol("after"), "a");
    EXPECT_STREQ(zo_getsymbol("huge"), "huge");
    EXPECT_STREQ(zo_pgetsymbol("ctx", "k"), "k");
}

// The four lookups from several threads at once, on chains and on an
// index: every answer right, and (under helgrind) nothing shared written.
TEST(DeclaredThreads, ConcurrentLookups)
{
    for (bool indexed : {false, true}) {
        CatalogDir dir;
        std::string text = polish_catalogue();
        int fill = indexed ? 2 * ZO_INDEX_MIN_ENTRIES : 50;
        for (int i = 0; i < fill; i++) {
            std::string n = std::to_string(i);
            text += "c" + n + "\\x04k" + n + "\\|ks=a" + n + "\\|b" + n + "\\|c" + n + "\n";
        }
        dir.write("app", "pl", text);
        ASSERT_EQ(zo_setlocale("app", "pl"), 0);
        long wrong[4] = {0, 0, 0, 0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; t++)
            threads.emplace_back([t, fill, &wrong] {
                const char *forms[] = {"a", "b", "c"};
                for (int i = t; i < fill; i++) {
                    std::string n = std::to_string(i), c = "c" + n, k = "k" + n;
                    unsigned long count = static_cast<unsigned long>(i);
                    std::string want = forms[polish(count)] + n;
                    if (zo_npgetsymbol(c.c_str(), k.c_str(), "ks", count) != want)
                        wrong[t]++;
                    if (zo_pgetsymbol(c.c_str(), k.c_str()) != "a" + n)
                        wrong[t]++;
                    if (strcmp(zo_ngetsymbol("%d file", "%d files", count),
                               polish(count) == 0 ? "%d plik" : polish(count) == 1 ? "%d pliki"
                                                                                 : "%d plik\xf3w") != 0)
                        wrong[t]++;
                    const char *miss = "missing";
                    if (zo_pgetsymbol(k.c_str(), miss) != miss || zo_getsymbol(miss) != miss)
                        wrong[t]++;
                }
            });
        for (std::thread &th : threads)
            th.join();
        for (long w : wrong)
            EXPECT_EQ(w, 0) << (indexed ? "indexed" : "chains");
    }
}


// ------------------------------------------------- <inttypes.h> macros

// A declared file whose second line is #zolocale inttypes has its entries'
// %<PRI...> macros expanded as this platform's <inttypes.h> spells them,
// in keys and values alike; a file without that line (or with it anywhere
// else) keeps them as text.  The expected texts come from <inttypes.h>
// itself, so that the test holds on 32- and 64-bit targets alike.
class DeclaredInttypes : public ::testing::TestWithParam<bool> {
protected:
    CatalogDir dir;

    // The file: its head, then the entries, among many others when indexed.
    void load(const std::string &head, const std::string &entries)
    {
        std::string text = head + entries;
        if (GetParam())
            for (int i = 0; i < 3000; i++)
                text += "filler " + std::to_string(i) + "=f\n";
        dir.write("app", "pl", text);
        ASSERT_EQ(zo_setlocale("app", "pl"), 0);
    }
};

const char kMacroEntries[] =
    "%<PRIu64> bytes free\\n=%<PRIu64> bajt\\xf3w wolnych\\n\n"
    "at %#010<PRIx64>=pod %#010<PRIx64>\n"
    "%1$-8<PRIdMAX> %2$.*3$<PRIxPTR>=%2$.*3$<PRIxPTR> %1$-8<PRIdMAX>\n"
    "%<PRIuLEAST32> %<PRIoFAST16> %<PRIXFAST64> %<PRIi8>=%<PRIi8>!\n"
    "%%<PRIu64> %<PRIu128> <PRIu64> %<PRIu64=same\n"
    "Disk\\x04%<PRIu64> file\\|%<PRIu64> files=%<PRIu64> plik\\|%<PRIu64> pliki\n"
    "short=%<PRIu8>\n"
    "nested=%-8<P%<PRIu64>\n"; // a directive inside brackets that name no macro

TEST_P(DeclaredInttypes, ExpandedForThePlatform)
{
    load("#zolocale escapes\n#zolocale inttypes\n", kMacroEntries);
    const std::string u64 = "%" PRIu64, x64 = "%#010" PRIx64;
    EXPECT_EQ(std::string(zo_getsymbol((u64 + " bytes free\n").c_str())),
              u64 + " bajt\xf3w wolnych\n");
    EXPECT_EQ(std::string(zo_getsymbol(("at " + x64).c_str())), "pod " + x64);
    std::string k = "%1$-8" PRIdMAX " %2$.*3$" PRIxPTR, v = "%2$.*3$" PRIxPTR " %1$-8" PRIdMAX;
    EXPECT_EQ(std::string(zo_getsymbol(k.c_str())), v);
    k = "%" PRIuLEAST32 " %" PRIoFAST16 " %" PRIXFAST64 " %" PRIi8;
    EXPECT_EQ(std::string(zo_getsymbol(k.c_str())), "%" PRIi8 "!");
    // a percent sign, a name <inttypes.h> lacks, no directive, no closing bracket: text
    EXPECT_STREQ(zo_getsymbol("%%<PRIu64> %<PRIu128> <PRIu64> %<PRIu64"), "same");
    EXPECT_EQ(std::string(zo_npgetsymbol("Disk", (u64 + " file").c_str(), "x", 2)), u64 + " pliki");
    EXPECT_EQ(std::string(zo_npgetsymbol("Disk", (u64 + " file").c_str(), "x", 1)), u64 + " plik");
    EXPECT_EQ(std::string(zo_getsymbol("short")), "%" PRIu8);
    EXPECT_EQ(std::string(zo_getsymbol("nested")), "%-8<P" + u64);
    const char *po = "%<PRIu64> bytes free\n";
    EXPECT_EQ(zo_getsymbol(po), po); // only the expanded key is there
    if (GetParam()) {
        EXPECT_STREQ(zo_getsymbol("filler 2999"), "f");
    }
}

TEST_P(DeclaredInttypes, TextWithoutTheLine)
{
    struct Row {
        const char *head;
        bool declared;
    } rows[] = {{"#zolocale escapes\n", true},
                {"#zolocale escapes\n# c\n#zolocale inttypes\n", true}, // not the second line
                {"#zolocale inttypes\n#zolocale escapes\n", false}};    // not declared
    for (const Row &r : rows) {
        SCOPED_TRACE(r.head);
        load(r.head, kMacroEntries);
        if (r.declared)
            EXPECT_STREQ(zo_getsymbol("%<PRIu64> bytes free\n"), "%<PRIu64> bajt\xf3w wolnych\n");
        else
            EXPECT_STREQ(zo_getsymbol("%<PRIu64> bytes free\\n"), "%<PRIu64> bajt\\xf3w wolnych\\n");
        EXPECT_STREQ(zo_getsymbol("short"), "%<PRIu8>");
    }
    // plain files are never expanded
    dir.write("app", "pl", "#zolocale inttypes\n%<PRIu64> B=%<PRIu64> b\n");
    ASSERT_EQ(zo_setlocale("app", "pl"), 0);
    EXPECT_STREQ(zo_getsymbol("%<PRIu64> B"), "%<PRIu64> b");
}

INSTANTIATE_TEST_SUITE_P(ChainsAndIndex, DeclaredInttypes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "Indexed" : "Chains");
                         });

} // namespace
