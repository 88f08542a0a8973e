// SPDX-License-Identifier: MIT
// The .mo reader: files written here by a small writer of our own (both
// byte orders, every revision, every system-dependent segment, hostile
// tables), charsets iconv converts and one it does not, the allocation
// failures of a read, and the entries of files made by msgfmt (and of
// this machine's own .mo files) against what the C library's gettext
// finds in them.
#include <fcntl.h>
#include <inttypes.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "charset.h"
#include "machine_files.h"
#include "mo.h"
#include "mo_writer.h"
#include "plural.h"
#include "tempdir.h"

namespace {

// ---------------------------------------------------------------------
// A buffer that ends where the address space stops being readable: a
// read past the file's last byte faults in every build.

class Guarded {
public:
    explicit Guarded(const std::string &bytes)
    {
        long page = sysconf(_SC_PAGESIZE);
        size_t span = (bytes.size() + size_t(page) - 1) / size_t(page) * size_t(page);
        total_ = span + size_t(page);
        base_ = static_cast<char *>(
            mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (base_ == MAP_FAILED)
            abort();
        mprotect(base_ + span, size_t(page), PROT_NONE);
        data_ = base_ + span - bytes.size();
        memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    ~Guarded() { munmap(base_, total_); }
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;
    const char *data() const { return data_; }
    size_t size() const { return size_; }

private:
    char *base_, *data_;
    size_t size_, total_;
};

// ---------------------------------------------------------------------
// A sink that keeps what it is handed.

struct Got {
    std::string key, plural, value;
    uint32_t forms, flags;
    bool has_plural;
};

struct Collect {
    bool info_seen = false;
    uint32_t revision = 0, entries_declared = 0;
    bool swapped = false, converts = false;
    std::string header, charset, plural;
    std::vector<Got> got;
    std::vector<std::pair<uint32_t, int>> skipped;
    long fail_at = 0; // an entry hook that fails at this entry (1 for the first)

    ZoMoSink sink() { return {this, on_info, on_entry, on_skip}; }
    static int32_t on_info(void *ctx, const ZoMoInfo *i)
    {
        Collect *c = static_cast<Collect *>(ctx);
        c->info_seen = true;
        c->revision = i->revision;
        c->entries_declared = i->entries;
        c->swapped = i->swapped;
        c->converts = i->converts;
        if (i->header)
            c->header.assign(i->header, i->header_len);
        if (i->charset)
            c->charset.assign(i->charset, i->charset_len);
        if (i->plural)
            c->plural.assign(i->plural, i->plural_len);
        return 0;
    }
    static int32_t on_entry(void *ctx, const ZoMoEntry *e)
    {
        Collect *c = static_cast<Collect *>(ctx);
        EXPECT_EQ(e->key[e->key_len], '\0');
        EXPECT_EQ(e->value[e->value_len], '\0');
        if (e->plural) {
            EXPECT_EQ(e->plural[e->plural_len], '\0');
        }
        c->got.push_back({std::string(e->key, e->key_len),
                          e->plural ? std::string(e->plural, e->plural_len) : std::string(),
                          std::string(e->value, e->value_len), e->forms, e->flags,
                          e->plural != nullptr});
        if (c->fail_at != 0 && long(c->got.size()) == c->fail_at)
            return ZO_ENOMEM;
        return 0;
    }
    static int32_t on_skip(void *ctx, uint32_t index, int why)
    {
        static_cast<Collect *>(ctx)->skipped.push_back({index, why});
        return 0;
    }
    const Got *find(const std::string &key) const
    {
        for (const Got &g : got)
            if (g.key == key)
                return &g;
        return nullptr;
    }
};

#define SKIP_WITHOUT_CHARSET(cs)                                                 \
    do {                                                                       \
        if (!have_charset(cs))                                                 \
            GTEST_SKIP() << "iconv cannot convert " << (cs) << " here";         \
    } while (0)

int32_t read_into(const std::string &file, Collect *c, unsigned flags = 0)
{
    Guarded g(file);
    ZoMoSink s = c->sink();
    return zo_mo_read(g.data(), g.size(), flags, &s);
}

const char kHeader[] = "Project-Id-Version: t\nContent-Type: text/plain; charset=UTF-8\n"
                       "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                       "(n%100<10 || n%100>=20) ? 1 : 2);\n";

MoWriter sample(bool big, uint32_t revision)
{
    MoWriter w;
    w.big = big;
    w.revision = revision;
    w.entries = {{"", kHeader},
                 {"Open", "Otwórz"},
                 {std::string("Menu\x04Open"), "Otwórz menu"},
                 {std::string("%d file\0%d files", 16), std::string("%d plik\0%d pliki\0%d plików", 26)}};
    if (revision & 0xffff)
        w.sysdeps = {{"%<PRIu64> bytes", "%<PRIu64> bajtów"},
                     {std::string("%<PRId32> day\0%<PRId32> days", 28),
                      std::string("%<PRId32> dzień\0%<PRId32> dni\0%<PRId32> dni", 44)}};
    return w;
}

// ---------------------------------------------------------------------

struct FormatCase {
    const char *name;
    bool big;
    uint32_t revision;
};

class CatalogMoFormats : public ::testing::TestWithParam<FormatCase> {};

// Every revision the C library reads, in both byte orders: the header's
// fields, plain, context and plural entries, and (revision 1) the
// system-dependent ones expanded; a major revision 1 without a minor one
// has no system-dependent tables to read.
TEST_P(CatalogMoFormats, EntriesAsWritten)
{
    const FormatCase &fc = GetParam();
    MoWriter w = sample(fc.big, fc.revision);
    Collect c;
    ASSERT_EQ(read_into(w.build(), &c), 0);
    EXPECT_TRUE(c.info_seen);
    EXPECT_EQ(c.revision, fc.revision);
    EXPECT_EQ(c.swapped, fc.big == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__));
    EXPECT_EQ(c.header, kHeader);
    EXPECT_EQ(c.charset, "UTF-8");
    EXPECT_FALSE(c.converts);
    EXPECT_EQ(c.plural.rfind("nplurals=3; plural=(n==1", 0), 0u) << c.plural;
    bool sysdep = (fc.revision & 0xffff) != 0;
    ASSERT_EQ(c.got.size(), sysdep ? 6u : 4u);
    EXPECT_EQ(c.entries_declared, c.got.size());
    EXPECT_TRUE(c.skipped.empty());

    EXPECT_EQ(c.got[0].key, "");
    EXPECT_EQ(c.got[1].key, "Open");
    EXPECT_EQ(c.got[1].value, "Otwórz");
    EXPECT_FALSE(c.got[1].has_plural);
    EXPECT_EQ(c.got[1].forms, 1u);
    EXPECT_EQ(c.got[1].flags, unsigned(ZO_MO_KEY_IN_FILE | ZO_MO_VALUE_IN_FILE));
    EXPECT_EQ(c.got[2].key, "Menu\x04Open");
    EXPECT_EQ(c.got[3].key, "%d file");
    EXPECT_EQ(c.got[3].plural, "%d files");
    EXPECT_EQ(c.got[3].value, std::string("%d plik\0%d pliki\0%d plików", 26));
    EXPECT_EQ(c.got[3].forms, 3u);
    if (!sysdep)
        return;
    EXPECT_EQ(c.got[4].key, std::string("%") + PRIu64 + " bytes");
    EXPECT_EQ(c.got[4].value, std::string("%") + PRIu64 + " bajtów");
    EXPECT_EQ(c.got[4].flags, unsigned(ZO_MO_SYSDEP));
    EXPECT_EQ(c.got[5].key, std::string("%") + PRId32 + " day");
    // the plural key is expanded like the key (msgfmt writes it unexpanded)
    EXPECT_EQ(c.got[5].plural, std::string("%") + PRId32 + " days");
    std::string d = std::string("%") + PRId32;
    EXPECT_EQ(c.got[5].value, d + " dzień" + '\0' + d + " dni" + '\0' + d + " dni");
    EXPECT_EQ(c.got[5].forms, 3u);
}

const FormatCase kFormats[] = {
    {"little_0", false, 0},          {"big_0", true, 0},
    {"little_1", false, 1},          {"big_1", true, 1},
    {"little_major1", false, 0x10001}, {"big_major1", true, 0x10001},
    {"little_major1_minor0", false, 0x10000}, {"little_minor2", false, 2},
};

INSTANTIATE_TEST_SUITE_P(Revisions, CatalogMoFormats, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase> &i) {
                             return std::string(i.param.name);
                         });

// A revision 0 file whose header also holds revision 1's fields: they are
// not read, the system-dependent entries are not there.
TEST(CatalogMo, MinorRevisionZeroIgnoresSysdepTables)
{
    MoWriter w = sample(false, 1);
    std::string file = w.build();
    w.put(file, 4, 0);
    Collect c;
    ASSERT_EQ(read_into(file, &c), 0);
    EXPECT_EQ(c.got.size(), 4u);
}

// ---------------------------------------------------------------------
// Each system-dependent segment the C library expands, with the text this
// platform's <inttypes.h> gives it, and the PO spelling of ZO_MO_PO_FORM.

#define ROW(c, w) {"PRI" #c #w, PRI##c##w}
#define ROWS(c)                                                                            \
    ROW(c, 8), ROW(c, 16), ROW(c, 32), ROW(c, 64), ROW(c, LEAST8), ROW(c, LEAST16),         \
        ROW(c, LEAST32), ROW(c, LEAST64), ROW(c, FAST8), ROW(c, FAST16), ROW(c, FAST32),    \
        ROW(c, FAST64), ROW(c, MAX), ROW(c, PTR)
const struct {
    const char *name, *text;
} kMacros[] = {ROWS(d), ROWS(i), ROWS(o), ROWS(u), ROWS(x), ROWS(X)};
#undef ROWS
#undef ROW

TEST(CatalogMoSegments, EveryInttypesMacro)
{
    EXPECT_EQ(sizeof kMacros / sizeof kMacros[0], 84u);
    MoWriter w;
    w.revision = 1;
    for (const auto &m : kMacros)
        w.sysdeps.push_back({std::string("[%<") + m.name + ">]", std::string("(%<") + m.name + ">)"});
    std::string file = w.build();
    Collect c, po;
    ASSERT_EQ(read_into(file, &c), 0);
    ASSERT_EQ(read_into(file, &po, ZO_MO_PO_FORM), 0);
    ASSERT_EQ(c.got.size(), 84u);
    ASSERT_EQ(po.got.size(), 84u);
    for (size_t i = 0; i < 84; i++) {
        SCOPED_TRACE(kMacros[i].name);
        EXPECT_EQ(c.got[i].key, std::string("[%") + kMacros[i].text + "]");
        EXPECT_EQ(c.got[i].value, std::string("(%") + kMacros[i].text + ")");
        EXPECT_EQ(po.got[i].key, std::string("[%<") + kMacros[i].name + ">]");
        EXPECT_EQ(po.got[i].value, std::string("(%<") + kMacros[i].name + ">)");
    }
    // the widths this build was made for
    if (sizeof(long) == 8)
        EXPECT_EQ(c.got[3].key, "[%ld]"); // PRId64 on LP64
    else
        EXPECT_EQ(c.got[3].key, "[%lld]"); // PRId64 on ILP32
}

// The 'I' flag (the locale's digits), as the C library's gettext has it:
// kept where the C library's printf knows the flag.
TEST(CatalogMoSegments, FlagI)
{
    MoWriter w;
    w.revision = 0x10001;
    w.sysdeps = {{"%Id items", "%<I>d rzeczy"}, {"%<I>d of %<PRIu64>", "%<I>d z %<I><PRIu64>"}};
    Collect c, po;
    std::string file = w.build();
    ASSERT_EQ(read_into(file, &c), 0);
    ASSERT_EQ(read_into(file, &po, ZO_MO_PO_FORM), 0);
    ASSERT_EQ(c.got.size(), 2u);
#if defined(__GLIBC__)
    const std::string flag = "I";
#else
    const std::string flag = "";
#endif
    EXPECT_EQ(c.got[0].key, "%Id items");
    EXPECT_EQ(c.got[0].value, "%" + flag + "d rzeczy");
    EXPECT_EQ(c.got[1].key, "%" + flag + "d of %" + PRIu64);
    EXPECT_EQ(c.got[1].value, "%" + flag + "d z %" + flag + PRIu64);
    EXPECT_EQ(po.got[0].value, "%Id rzeczy");
    EXPECT_EQ(po.got[1].value, "%Id z %I<PRIu64>");
}

// Names the C library's gettext does not expand: the entry is not there
// (its lookups give the key), the others are, and the skip hook hears of
// it by its place.  The scanf macros are among them: the C library has no
// expansion for them.
TEST(CatalogMoSegments, UnknownNamesSkipTheEntry)
{
    const char *unknown[] = {"SCNu64", "SCNd32", "PRIq64", "PRId128", "PRIdLEAST", "PRId",
                             "PRI", "pRIu64", "PRIu64 ", "II", "i", "", "PRIdLEAST64x",
                             "PRIbLEAST8", "PRIu64 and a tail longer than any name that expands"};
    for (const char *name : unknown) {
        SCOPED_TRACE(name);
        MoWriter w;
        w.revision = 1;
        w.entries = {{"plain", "zwykły"}};
        w.sysdeps = {{"%<PRIu64>", "%<PRIu64>"}, {std::string("%<") + name + ">", "x"},
                     {"ok %<PRIx32>", "dobrze %<" + std::string(name) + ">"}};
        Collect c, po;
        std::string file = w.build();
        ASSERT_EQ(read_into(file, &c), 0);
        ASSERT_EQ(c.got.size(), 2u);
        EXPECT_EQ(c.got[1].key, std::string("%") + PRIu64);
        EXPECT_EQ(c.skipped, (std::vector<std::pair<uint32_t, int>>{{2, ZO_MO_SKIP_SEGMENT},
                                                                   {3, ZO_MO_SKIP_SEGMENT}}));
        ASSERT_EQ(read_into(file, &po, ZO_MO_PO_FORM), 0);
        EXPECT_EQ(po.got.size(), 2u);
    }
}

// ---------------------------------------------------------------------
// Hostile files: each is refused with ZO_EOPEN before the sink sees
// anything, and nothing past the last byte is read (the guard page).

struct Hostile {
    const char *name;
    std::function<std::string(MoWriter &)> make;
};

std::string spoil(MoWriter &w, size_t at, uint32_t value)
{
    std::string f = w.build();
    w.put(f, at, value);
    return f;
}

MoWriter hostile_base()
{
    MoWriter w = sample(false, 1);
    return w;
}

const Hostile kHostile[] = {
    {"empty", [](MoWriter &) { return std::string(); }},
    {"magic_only", [](MoWriter &w) { return w.build().substr(0, 4); }},
    {"header_cut", [](MoWriter &w) { return w.build().substr(0, 27); }},
    {"rev1_header_cut", [](MoWriter &w) { return w.build().substr(0, 47); }},
    {"file_cut", [](MoWriter &w) { std::string f = w.build(); return f.substr(0, f.size() - 1); }},
    {"bad_magic", [](MoWriter &w) { return spoil(w, 0, 0x950412df); }},
    {"major_revision_2", [](MoWriter &w) { return spoil(w, 4, 0x20001); }},
    {"count_too_big", [](MoWriter &w) { return spoil(w, 8, 5); }},
    {"count_huge", [](MoWriter &w) { return spoil(w, 8, 0xffffffff); }},
    {"count_wraps_32", [](MoWriter &w) { return spoil(w, 8, 0x20000001); }},
    {"keys_table_outside", [](MoWriter &w) { return spoil(w, 12, 0xfffffff0); }},
    {"values_table_outside", [](MoWriter &w) { std::string f = w.build(); w.put(f, 16, uint32_t(f.size() - 8)); return f; }},
    {"string_offset_outside", [](MoWriter &w) { w.build(); return spoil(w, w.keys_at + 12, 0x7fffffff); }},
    {"string_length_outside", [](MoWriter &w) { w.build(); return spoil(w, w.keys_at + 8, 0x10000); }},
    {"string_length_huge", [](MoWriter &w) { w.build(); return spoil(w, w.values_at + 8, 0xffffffff); }},
    {"string_end_wraps", [](MoWriter &w) { w.build(); std::string f = spoil(w, w.values_at + 12, 0xfffffff0); w.put(f, w.values_at + 8, 0x20); return f; }},
    {"string_missing_nul", [](MoWriter &w) { w.build(); return spoil(w, w.keys_at + 8, 3); }},
    {"huge_header_entry", [](MoWriter &w) { std::string f = w.build(); w.put(f, w.values_at, uint32_t(f.size())); return f; }},
    {"shared_strings_outgrow_file",
     [](MoWriter &w) {
         w.entries.clear();
         w.sysdeps.clear();
         for (int i = 0; i < 200; i++)
             w.entries.push_back({"k" + std::to_string(i), i == 0 ? std::string(300, 'v') : "x"});
         std::string f = w.build();
         for (int i = 1; i < 200; i++) { // every value the first one's bytes
             w.put(f, w.values_at + 8 * size_t(i), 300);
             w.put(f, w.values_at + 8 * size_t(i) + 4, uint32_t(w.value_string_at[0]));
         }
         return f;
     }},
    {"segment_table_outside", [](MoWriter &w) { return spoil(w, 32, 0xfffffff8); }},
    {"segment_count_too_big", [](MoWriter &w) { return spoil(w, 28, 1000); }},
    {"segment_name_missing_nul", [](MoWriter &w) { w.build(); return spoil(w, w.segtab_at, 6); }},
    {"segment_name_empty", [](MoWriter &w) { w.build(); return spoil(w, w.segtab_at, 0); }},
    {"segment_name_outside", [](MoWriter &w) { w.build(); return spoil(w, w.segtab_at + 4, 0xffffff00); }},
    {"sysdep_count_too_big", [](MoWriter &w) { return spoil(w, 36, 0x40000000); }},
    {"sysdep_table_outside", [](MoWriter &w) { return spoil(w, 44, 0xfffffffc); }},
    {"descriptor_outside", [](MoWriter &w) { w.build(); return spoil(w, w.syskeys_at, 0xfffffffe); }},
    {"descriptor_without_end", // its pairs run to the end of the file
     [](MoWriter &w) {
         std::string f = w.build();
         w.put(f, w.syskeys_at, uint32_t(f.size()));
         f += std::string(12, '\0'); // static bytes at 0, a pair (0, segment 0), no end
         return f;
     }},
    {"segment_number_outside", [](MoWriter &w) { w.build(); return spoil(w, w.desc_at[0] + 8, 2); }},
    {"static_bytes_outside", [](MoWriter &w) { w.build(); return spoil(w, w.desc_at[0], 0xfffffff0); }},
    {"static_length_outside", [](MoWriter &w) { w.build(); return spoil(w, w.desc_at[0] + 4, 0x7fffffff); }},
    {"static_without_nul", [](MoWriter &w) { w.build(); std::string f = w.build(); w.put(f, w.desc_at[0] + 12, 6); return f; }},
    {"static_end_empty", [](MoWriter &w) { w.build(); std::string f = w.build(); w.put(f, w.desc_at[0] + 12, 0); return f; }},
    {"shared_descriptors_outgrow_file",
     [](MoWriter &w) {
         w.entries.clear();
         w.sysdeps.clear();
         for (int i = 0; i < 100; i++)
             w.sysdeps.push_back({"%<PRIu64>" + std::to_string(i), i == 0 ? std::string(200, 'v') + "%<PRIu64>" : "x"});
         std::string f = w.build();
         for (int i = 1; i < 100; i++) // every value the first one's descriptor
             w.put(f, w.sysvalues_at + 4 * size_t(i), uint32_t(w.desc_at[1]));
         return f;
     }},
};

class CatalogMoHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(CatalogMoHostile, RefusedBeforeAnyEntry)
{
    MoWriter w = hostile_base();
    std::string file = GetParam().make(w);
    Collect c;
    EXPECT_EQ(read_into(file, &c), ZO_EOPEN);
    EXPECT_FALSE(c.info_seen);
    EXPECT_TRUE(c.got.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogMoHostile, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile> &i) {
                             return std::string(i.param.name);
                         });

// The base of the hostile cases reads, and so does every prefix of a file
// no longer than the buffer, read through the guard page (never a fault).
TEST(CatalogMoHostileBase, BaseReadsAndEveryPrefixIsSafe)
{
    MoWriter w = hostile_base();
    std::string file = w.build();
    Collect c;
    ASSERT_EQ(read_into(file, &c), 0);
    EXPECT_EQ(c.got.size(), 6u);
    for (size_t n = 0; n < file.size(); n++) {
        Collect p;
        EXPECT_EQ(read_into(file.substr(0, n), &p), ZO_EOPEN) << n;
    }
}

// Every byte of a small file flipped in turn: whatever the status, the
// read stays in the buffer and hands only NUL-terminated texts.
TEST(CatalogMoHostileBase, EveryByteFlipped)
{
    MoWriter w = hostile_base();
    std::string file = w.build();
    for (size_t i = 0; i < file.size(); i++)
        for (unsigned char x : {0x01, 0x80, 0xff}) {
            std::string f = file;
            f[i] = char(f[i] ^ x);
            Collect c;
            int32_t rc = read_into(f, &c);
            EXPECT_TRUE(rc == 0 || rc == ZO_EOPEN || rc == ZO_ECHARSET) << i << " " << rc;
        }
}

// ---------------------------------------------------------------------
// Charsets.

// ISO-8859-1: translations (the header's too) converted to UTF-8, every
// form of a plural one; keys as they are, as the C library compares them.
TEST(CatalogMoCharset, Latin1Converted)
{
    SKIP_WITHOUT_CHARSET("ISO-8859-1");
    MoWriter w;
    w.revision = 1;
    w.entries = {{"", "Content-Type: text/plain; charset=ISO-8859-1\nX-Note: caf\xe9\n"},
                 {"cafe", "caf\xe9"},
                 {"caf\xe9 key", "\xe9t\xe9"},
                 {std::string("one\0many", 8), std::string("\xe0\0\xe8\0\xec", 5)}};
    w.sysdeps = {{"%<PRIu64> \xe9", "%<PRIu64> \xe9l\xe8ve"}};
    Collect c;
    ASSERT_EQ(read_into(w.build(), &c), 0);
    EXPECT_TRUE(c.converts);
    EXPECT_EQ(c.charset, "ISO-8859-1");
    ASSERT_EQ(c.got.size(), 5u);
    EXPECT_EQ(c.got[0].value, "Content-Type: text/plain; charset=ISO-8859-1\nX-Note: café\n");
    EXPECT_EQ(c.got[1].value, "café");
    EXPECT_EQ(c.got[1].flags, unsigned(ZO_MO_KEY_IN_FILE));
    EXPECT_EQ(c.got[2].key, "caf\xe9 key");
    EXPECT_EQ(c.got[2].value, "été");
    EXPECT_EQ(c.got[3].value, std::string("à\0è\0ì", 8));
    EXPECT_EQ(c.got[3].forms, 3u);
    EXPECT_EQ(c.got[4].key, std::string("%") + PRIu64 + " \xe9");
    EXPECT_EQ(c.got[4].value, std::string("%") + PRIu64 + " élève");
}

struct CharsetCase {
    const char *name;
    const char *header;
    int32_t status;
    bool converts;
};

const CharsetCase kCharsets[] = {
    {"utf8_lower", "Content-Type: text/plain; charset=utf8\n", 0, false},
    {"utf8_mixed_case", "Content-Type: text/plain; charset=Utf-8\n", 0, false},
    {"no_charset", "Project-Id-Version: x\n", 0, false},
    {"ends_at_semicolon", "Content-Type: text/plain; charset=UTF-8;\n", 0, false},
    {"first_charset_counts", "X-Comment: charset=ISO-8859-2\nContent-Type: text/plain; charset=UTF-8\n", 0, true},
    {"unknown", "Content-Type: text/plain; charset=NO-SUCH-CHARSET-9\n", ZO_ECHARSET, false},
    {"placeholder", "Content-Type: text/plain; charset=CHARSET\n", ZO_ECHARSET, false},
    {"empty_name", "Content-Type: text/plain; charset=\n", 0, false}, // names nothing
    {"name_too_long", "Content-Type: text/plain; charset=ISO-8859-1xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n", ZO_ECHARSET, false},
};

class CatalogMoCharsets : public ::testing::TestWithParam<CharsetCase> {};

// Which charsets convert and which fail the read before any entry.
TEST_P(CatalogMoCharsets, ConvertsOrFails)
{
    const CharsetCase &cc = GetParam();
    if (cc.converts)
        SKIP_WITHOUT_CHARSET("ISO-8859-2");
    MoWriter w;
    w.entries = {{"", cc.header}, {"a", "b"}};
    Collect c;
    EXPECT_EQ(read_into(w.build(), &c), cc.status);
    if (cc.status != 0) {
        EXPECT_FALSE(c.info_seen);
        EXPECT_TRUE(c.got.empty());
        return;
    }
    EXPECT_EQ(c.converts, cc.converts);
    ASSERT_EQ(c.got.size(), 2u);
    EXPECT_EQ(c.got[1].value, "b");
}

INSTANTIATE_TEST_SUITE_P(Names, CatalogMoCharsets, ::testing::ValuesIn(kCharsets),
                         [](const ::testing::TestParamInfo<CharsetCase> &i) {
                             return std::string(i.param.name);
                         });

// A translation that is not valid in the file's charset is left out (the
// C library gives the key for it) and the others stay; a UTF-8 file's
// bytes are handed as they are, as the C library hands them.
TEST(CatalogMoCharset, InvalidTranslationSkipped)
{
    SKIP_WITHOUT_CHARSET("US-ASCII");
    MoWriter w;
    w.entries = {{"", "Content-Type: text/plain; charset=US-ASCII\n"},
                 {"bad", "b\xe9" "d"},
                 {"good", "fine"},
                 {"cut", "\x1b$B"}};
    Collect c;
    ASSERT_EQ(read_into(w.build(), &c), 0);
    ASSERT_EQ(c.got.size(), 3u);
    EXPECT_EQ(c.got[1].key, "good");
    EXPECT_EQ(c.got[2].key, "cut"); // ESC is ASCII
    EXPECT_EQ(c.skipped, (std::vector<std::pair<uint32_t, int>>{{1, ZO_MO_SKIP_CHARSET}}));

    MoWriter u;
    u.entries = {{"", "Content-Type: text/plain; charset=UTF-8\n"}, {"bad", "b\xe9" "d"}};
    Collect cu;
    ASSERT_EQ(read_into(u.build(), &cu), 0);
    ASSERT_EQ(cu.got.size(), 2u);
    EXPECT_EQ(cu.got[1].value, "b\xe9" "d");
}

// A stateful charset and a long text: each conversion starts in the
// initial state (an entry left in base64 by UTF-7 does not shift the next
// one), and grows its room as it goes.
TEST(CatalogMoCharset, StatefulAndLong)
{
    SKIP_WITHOUT_CHARSET("UTF-7");
    MoWriter w;
    w.entries = {{"", "Content-Type: text/plain; charset=UTF-7\n"},
                 {"a", "caf+AOk"}, // ends shifted: base64 up to the NUL
                 {"b", "AOk"},     // plain letters, not base64
                 {"c", "+AOkA6QDp-!"}};
    Collect c;
    ASSERT_EQ(read_into(w.build(), &c), 0);
    ASSERT_EQ(c.got.size(), 4u);
    EXPECT_EQ(c.got[1].value, "café");
    EXPECT_EQ(c.got[2].value, "AOk");
    EXPECT_EQ(c.got[3].value, "ééé!");

    SKIP_WITHOUT_CHARSET("ISO-8859-1");
    std::string latin(100000, '\xe9');
    MoWriter l;
    l.entries = {{"", "Content-Type: text/plain; charset=ISO-8859-1\n"}, {"long", latin}};
    Collect cl;
    ASSERT_EQ(read_into(l.build(), &cl), 0);
    ASSERT_EQ(cl.got.size(), 2u);
    std::string want;
    for (size_t i = 0; i < latin.size(); i++)
        want += "é";
    EXPECT_EQ(cl.got[1].value, want);
}

// A hook's status ends the read and is what the read returns.
TEST(CatalogMo, HookStatusEndsTheRead)
{
    MoWriter w = sample(false, 1);
    Collect c;
    c.fail_at = 2;
    EXPECT_EQ(read_into(w.build(), &c), ZO_ENOMEM);
    EXPECT_EQ(c.got.size(), 2u);
    Collect check; // no sink at all: a check of the file
    Guarded g(w.build());
    EXPECT_EQ(zo_mo_read(g.data(), g.size(), 0, nullptr), 0);
}

TEST(CatalogMo, Magic)
{
    EXPECT_TRUE(zo_mo_magic("\xde\x12\x04\x95", 4));
    EXPECT_TRUE(zo_mo_magic("\x95\x04\x12\xde", 4));
    EXPECT_FALSE(zo_mo_magic("\xde\x12\x04", 3));
    EXPECT_FALSE(zo_mo_magic("\xde\x12\x04\x96", 4));
    EXPECT_FALSE(zo_mo_magic("key=value\n", 10));
}

// ---------------------------------------------------------------------
// Every allocation of a read failed in turn: the read gives ZO_ENOMEM and
// gives back all it took, until one gets through with every entry.

TEST(CatalogMoAllocations, EveryAllocationFailsCleanly)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    MoWriter w;
    w.revision = 1;
    // converted where iconv can (each text its own buffer then)
    w.entries = {{"", have_charset("ISO-8859-1") ? "Content-Type: text/plain; charset=ISO-8859-1\n"
                                                 : "Content-Type: text/plain; charset=UTF-8\n"},
                 {"short", "\xe9"},
                 {"long", std::string(300000, '\xe8')}, // more than a standard block
                 {"longer", std::string(900000, '\xe8')}};
    w.sysdeps = {{"%<PRIu64> " + std::string(20000, 'k'), "%<PRIu64> " + std::string(50000, '\xe9')},
                 {"%<PRId8>", "%<PRId8>" + std::string(200000, 'v')}};
    Guarded g(w.build());
    long fail_at = 1;
    for (;; fail_at++) {
        Collect c;
        ZoMoSink s = c.sink();
        ArmedAllocs armed(fail_at);
        int32_t rc = zo_mo_read(g.data(), g.size(), 0, &s);
        AllocCounts counts = armed.stop();
        EXPECT_EQ(counts.mallocs, counts.frees) << "at " << fail_at;
        if (counts.failed == 0) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(c.got.size(), 6u);
            break;
        }
        EXPECT_EQ(rc, ZO_ENOMEM) << "at " << fail_at;
        ASSERT_LT(fail_at, 100) << "the read never gets through";
    }
    EXPECT_GT(fail_at, 3) << "the read was meant to allocate several times";
}

// ---------------------------------------------------------------------
// Against the C library: .mo files made by msgfmt of small PO files (and
// a sample of this machine's own), every entry the reader hands looked up
// with dgettext and dngettext (a context as "context\x04key", as
// pgettext looks it up) in the C.UTF-8 locale.

const char *const kPo[] = {
    // contexts, plurals with a three-form rule, system-dependent strings
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n\n"
    "msgid \"Open\"\nmsgstr \"Otwórz\"\n\n"
    "msgctxt \"Menu\"\nmsgid \"Open\"\nmsgstr \"Otwórz menu\"\n\n"
    "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d plik\"\nmsgstr[1] \"%d pliki\"\nmsgstr[2] \"%d plików\"\n\n"
    "msgctxt \"Disk\"\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d plik dysku\"\nmsgstr[1] \"%d pliki dysku\"\nmsgstr[2] \"%d plików dysku\"\n\n"
    "#, c-format\nmsgid \"%<PRIu64> bytes free\\n\"\nmsgstr \"%<PRIu64> bajtów wolnych\\n\"\n\n"
    "#, c-format\nmsgctxt \"size\"\nmsgid \"%<PRIdMAX> of %<PRIxPTR>\"\nmsgstr \"%<PRIdMAX> z %<PRIxPTR>\"\n\n"
    "#, c-format\nmsgid \"%<PRId32> day\"\nmsgid_plural \"%<PRId32> days\"\nmsgstr[0] \"%<PRId32> dzień\"\nmsgstr[1] \"%<PRId32> dni\"\nmsgstr[2] \"%<PRId32> dni!\"\n\n"
    "#, c-format\nmsgid \"%d items\"\nmsgstr \"%Id rzeczy %<PRIoFAST16>\"\n",
    // another charset
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"
    "\"Plural-Forms: nplurals=2; plural=n>1;\\n\"\n\n"
    "msgid \"cafe\"\nmsgstr \"caf\xe9\"\n\n"
    "msgid \"caf\xe9 key\"\nmsgstr \"\xe9t\xe9\"\n\n"
    "msgid \"%d egg\"\nmsgid_plural \"%d eggs\"\nmsgstr[0] \"%d \x9cuf \xe0\"\nmsgstr[1] \"%d \x9cufs \xe8\"\n\n"
    "#, c-format\nmsgid \"%<PRIu16> \xe9\"\nmsgstr \"%<PRIu16> \xe9l\xe8ve\"\n",
};

class CatalogMoGlibc : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (setlocale(LC_ALL, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "no C.UTF-8 locale";
        setenv("LANGUAGE", "xx", 1);
        dir_.mkdir("xx");
        dir_.mkdir("xx/LC_MESSAGES");
    }
    void TearDown() override
    {
        unsetenv("LANGUAGE");
        setlocale(LC_ALL, "C");
    }
    static std::string slurp(const std::string &path)
    {
        std::string s;
        FILE *fp = fopen(path.c_str(), "rb");
        if (fp == nullptr)
            return s;
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
            s.append(buf, n);
        fclose(fp);
        return s;
    }

    // Read the .mo file's bytes, bind them as domain, and compare every
    // entry: a key's first form for dgettext, each count's form for
    // dngettext; the number of entries checked in *checked.
    void compare(const std::string &bytes, const std::string &domain, size_t *checked)
    {
        dir_.write("xx/LC_MESSAGES/" + domain + ".mo", bytes);
        bindtextdomain(domain.c_str(), dir_.path().c_str());
        bind_textdomain_codeset(domain.c_str(), "UTF-8");
        Collect c;
        ASSERT_EQ(read_into(bytes, &c), 0) << domain;
        ZoPlural rule;
        if (zo_plural_compile(&rule, c.plural.data(), c.plural.size(), nullptr) != ZO_PLURAL_OK)
            zo_plural_compile(&rule, "", 0, nullptr); // n != 1, as the C library falls back
        for (const Got &g : c.got) {
            SCOPED_TRACE(domain + ": " + g.key);
            std::string first = g.value.substr(0, g.value.find('\0'));
            EXPECT_EQ(std::string(dgettext(domain.c_str(), g.key.c_str())), first);
            if (g.has_plural)
                for (unsigned long n : {0ul, 1ul, 2ul, 3ul, 4ul, 5ul, 11ul, 12ul, 21ul, 22ul,
                                        25ul, 101ul, 102ul, 111ul, 1000000ul}) {
                    unsigned long idx = zo_plural_eval(&rule, n);
                    std::vector<std::string> forms;
                    size_t at = 0;
                    for (uint32_t f = 0; f < g.forms; f++) {
                        size_t end = g.value.find('\0', at);
                        forms.push_back(g.value.substr(at, end - at));
                        at = end + 1;
                    }
                    const char *theirs = dngettext(domain.c_str(), g.key.c_str(), g.plural.c_str(), n);
                    EXPECT_EQ(std::string(theirs), forms[idx < forms.size() ? idx : 0]) << n;
                }
        }
        // a key the file lacks is not handed either
        EXPECT_EQ(c.find("no such key in any file"), nullptr);
        *checked += c.got.size();
    }
    TempDir dir_;
};

TEST_F(CatalogMoGlibc, MsgfmtFiles)
{
    if (system("msgfmt --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "msgfmt is not installed";
    size_t checked = 0;
    int serial = 0;
    size_t files = 0;
    for (const char *po : kPo) {
        if (strstr(po, "charset=ISO-8859-1") != nullptr && !have_charset("ISO-8859-1"))
            continue; // neither converts it here
        files++;
        for (const char *order : {"little", "big"}) {
            std::string name = "mo_msgfmt_" + std::to_string(serial++);
            std::string src = dir_.write(name + ".po", po);
            std::string mo = dir_.path() + "/" + name + ".mo";
            std::string cmd = "msgfmt --endianness=" + std::string(order) + " -o " + mo + " " + src;
            ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
            compare(slurp(mo), name, &checked);
        }
    }
    EXPECT_GE(checked, files == 2 ? 2u * (9 + 5) : 2u * 9);
}

// A sample of this machine's .mo files (every 40th, sorted by path), every
// entry of each: skipped on a machine without any.
TEST_F(CatalogMoGlibc, MachineFiles)
{
    const char *root = "/usr/share/locale";
    std::vector<std::string> files = machine_mo_files(root, "LC_MESSAGES");
    if (files.empty())
        GTEST_SKIP() << "no .mo files under " << root;
    std::vector<std::string> sample;
    for (size_t i = 0; i < files.size(); i += 40)
        sample.push_back(files[i]);
    // and files with many system-dependent strings, where there are
    for (const char *f : {"ro/LC_MESSAGES/binutils.mo", "pl/LC_MESSAGES/coreutils.mo",
                          "de/LC_MESSAGES/git.mo", "pl/LC_MESSAGES/tar.mo"})
        if (access((std::string(root) + "/" + f).c_str(), R_OK) == 0)
            sample.push_back(std::string(root) + "/" + f);
    size_t checked = 0;
    int serial = 0;
    for (const std::string &f : sample) {
        SCOPED_TRACE(f);
        compare(slurp(f), "mo_machine_" + std::to_string(serial++), &checked);
    }
    EXPECT_GT(checked, 0u);
}

} // namespace
