// SPDX-License-Identifier: MIT
// The catalogue's lookup index: it answers exactly as the chain walk does,
// for as long as it is valid, and lookups go back to the chains the moment
// the table it was built for changes or is replaced.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "catalog_dir.h"
#include "catindex.h"
#include "index_probe.h"
#include "mo_writer.h"
#include "zolocale.h"

namespace {

MsgEntry *new_entry(SymTab *tabp, const char *key, const char *value)
{
    size_t nk = strlen(key), nv = strlen(value);
    MsgEntry *e = static_cast<MsgEntry *>(hsNewSym(tabp, int32_t(sizeof(MsgEntry) + nk + nv + 2)));
    char *k = reinterpret_cast<char *>(e + 1);
    memcpy(k, key, nk + 1);
    memcpy(k + nk + 1, value, nv + 1);
    e->key = k;
    e->value = k + nk + 1;
    return e;
}

MsgEntry *find(SymTab *tabp, const char *key)
{
    MsgEntry probe = {key, nullptr};
    return static_cast<MsgEntry *>(hsFindSym(tabp, &probe));
}

// A table of the application's own, beside the catalogue.
struct OwnTable {
    HeBlock *arena = nullptr;
    SymTab *tabp = hsMakeTab(&arena, 211, keyhash, keycmp);
    ~OwnTable() { he_free(arena); }
};

// Fill every block of the arena but the oldest, so that the next piece is
// carved at the start of the oldest block.
void fill_all_but_oldest(HeBlock **hp)
{
    for (HeBlock *b = *hp; b != nullptr && b->next != nullptr; b = b->next) {
        void *p = nullptr;
        ASSERT_EQ(he_alloc(hp, &p, int32_t(b->left), 0), 0);
    }
}

struct ValidityCase {
    const char *name;
    // Changes the catalogue or its surroundings; own is a table of the test's.
    std::function<void(OwnTable &own)> change;
    std::map<std::string, std::string> lookups; // key -> expected text
    bool index_answers;                         // afterwards, for "key1"
};

void PrintTo(const ValidityCase &c, std::ostream *os)
{
    *os << c.name;
}

class CatalogIndexValidity : public ::testing::TestWithParam<ValidityCase> {
protected:
    CatalogDir dir_;
};

TEST_P(CatalogIndexValidity, LookupsFollowTheTable)
{
    dir_.write("app", "de_DE", indexed_catalogue());
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    ASSERT_TRUE(answered_by_index("key1")) << "a catalogue this large has an index";
    SymTab *catalogue = gbZOLocale.table;
    OwnTable own;
    ASSERT_NE(own.tabp, nullptr);

    GetParam().change(own);
    for (const auto &kv : GetParam().lookups)
        EXPECT_STREQ(zo_getsymbol(kv.first.c_str()), kv.second.c_str()) << kv.first;
    if (gbZOLocale.table == catalogue) {
        EXPECT_EQ(answered_by_index("key1"), GetParam().index_answers);
    }
    gbZOLocale.table = catalogue; // the unload releases the catalogue's arena
}

const ValidityCase validity_cases[] = {
    {"AddToCatalogue",
     [](OwnTable &) {
         hsAddSym(gbZOLocale.table, new_entry(gbZOLocale.table, "key5", "added"));
         hsAddSym(gbZOLocale.table, new_entry(gbZOLocale.table, "fresh", "new key"));
     },
     {{"key5", "added"}, {"fresh", "new key"}, {"key6", "value6"}, {"missing", "missing"}},
     false},
    {"DeleteVisibleEntry",
     [](OwnTable &) { hsDelSym(gbZOLocale.table, find(gbZOLocale.table, "dup7")); },
     {{"dup7", "old7"}, {"dup6", "new6"}, {"key7", "value7"}},
     false},
    {"DeleteOnlyEntry",
     [](OwnTable &) { hsDelSym(gbZOLocale.table, find(gbZOLocale.table, "key9")); },
     {{"key9", "key9"}, {"key8", "value8"}},
     false},
    {"OtherTableChanges",
     [](OwnTable &own) {
         MsgEntry *e = new_entry(own.tabp, "key5", "other");
         hsAddSym(own.tabp, e);
         hsAddSym(own.tabp, new_entry(own.tabp, "key6", "other"));
         hsDelSym(own.tabp, e);
     },
     {{"key5", "value5"}, {"key6", "value6"}, {"dup3", "new3"}},
     true},
    {"TableReplaced",
     [](OwnTable &own) {
         hsAddSym(own.tabp, new_entry(own.tabp, "key5", "mine"));
         gbZOLocale.table = own.tabp;
     },
     {{"key5", "mine"}, {"key6", "key6"}},
     true},
    {"TableReplacedAndBack",
     [](OwnTable &own) {
         SymTab *catalogue = gbZOLocale.table;
         gbZOLocale.table = own.tabp;
         EXPECT_STREQ(zo_getsymbol("key5"), "key5");
         gbZOLocale.table = catalogue; // untouched meanwhile: the index holds
     },
     {{"key5", "value5"}, {"dup2", "new2"}, {"nokey", "nokey"}},
     true},
    {"NewTableWhereTheIndexedOneWas",
     [](OwnTable &) {
         // The catalogue's arena emptied and a new, empty table made in it:
         // it lands where the indexed table was, and is not that table.
         SymTab *old = gbZOLocale.table;
         he_trim(gbZOLocale.arena);
         fill_all_but_oldest(&gbZOLocale.arena);
         SymTab *fresh = hsMakeTab(&gbZOLocale.arena, 211, keyhash, keycmp);
         ASSERT_EQ(fresh, old);
         gbZOLocale.table = fresh;
     },
     {{"key5", "key5"}, {"dup1", "dup1"}},
     false},
};

INSTANTIATE_TEST_SUITE_P(Changes, CatalogIndexValidity, ::testing::ValuesIn(validity_cases),
                         [](const ::testing::TestParamInfo<ValidityCase> &i) {
                             return std::string(i.param.name);
                         });

// Every mapping the index takes goes back.  Loads of catalogues of about
// the same size share one mapping (stale or not); a catalogue that needs
// more, or much less, gets a new one and the old one goes.
TEST(CatalogIndexLifetime, EveryMappingIsReturned)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    CatalogDir dir;
    dir.write("app", "de_DE", indexed_catalogue());
    std::string big;
    for (int i = 0; i < kEntries * 16; i++)
        big += "k" + std::to_string(i) + "=v\n";
    dir.write("app", "fr_FR", big);
    ArmedAllocs armed;
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    hsDelSym(gbZOLocale.table, find(gbZOLocale.table, "key1"));
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    ASSERT_TRUE(answered_by_index("key1"));
    AllocCounts c = armed.stop();
    EXPECT_EQ(c.maps, 1);
    EXPECT_EQ(c.unmaps, 0);

    ArmedAllocs resized;
    ASSERT_EQ(zo_setlocale("app", "fr_FR"), 0); // needs more
    EXPECT_TRUE(answered_by_index("k7"));
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0); // needs a sixteenth
    EXPECT_TRUE(answered_by_index("key7"));
    ASSERT_EQ(zo_setlocale("app", nullptr), 0);
    c = resized.stop();
    EXPECT_EQ(c.maps, 2);
    EXPECT_EQ(c.unmaps, 3);
}

// Bytes handed out in each block, newest first.
std::vector<uint32_t> block_use(const HeBlock *hp)
{
    std::vector<uint32_t> out;
    for (; hp != nullptr; hp = hp->next)
        out.push_back(hp->size - hp->left);
    return out;
}

// Without memory for the index the load still succeeds, the arena and its
// malloc calls are those of a load with an index, and the chains answer.
TEST(CatalogIndexLifetime, NoMemoryForTheIndex)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    CatalogDir dir;
    dir.write("app", "de_DE", indexed_catalogue());
    ArmedAllocs with_index;
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    AllocCounts c = with_index.stop();
    std::vector<uint32_t> use = block_use(gbZOLocale.arena);
    ASSERT_EQ(c.maps, 1);
    ASSERT_EQ(zo_setlocale("app", nullptr), 0);

    ArmedAllocs without_index;
    alloc_fail_maps(true);
    int32_t status = zo_setlocale("app", "de_DE");
    alloc_fail_maps(false);
    AllocCounts d = without_index.stop();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(d.failed, 1);
    EXPECT_EQ(d.mallocs, c.mallocs);
    EXPECT_EQ(block_use(gbZOLocale.arena), use);
    EXPECT_FALSE(answered_by_index("key1"));
    for (int i = 0; i < kEntries; i += 7) {
        std::string k = "key" + std::to_string(i);
        EXPECT_EQ(zo_getsymbol(k.c_str()), "value" + std::to_string(i));
    }
    EXPECT_STREQ(zo_getsymbol("dup0"), "new0");
    EXPECT_STREQ(zo_getsymbol("nokey"), "nokey");
}

// --- the index against hsFindSym, on tables of varied keys -------------

// A catalogue table built through the public calls from (key, value) lines
// in file order, as the loader builds one.
struct Catalogue {
    HeBlock *arena = nullptr;
    SymTab *tabp = hsMakeTab(&arena, 211, keyhash, keycmp);
    explicit Catalogue(const std::vector<std::pair<std::string, std::string>> &lines)
    {
        for (const auto &kv : lines)
            hsAddSym(tabp, new_entry(tabp, kv.first.c_str(), kv.second.c_str()));
    }
    ~Catalogue() { he_free(arena); }
};

using Lines = std::vector<std::pair<std::string, std::string>>;

// Keys that are no key of the catalogue but near one: a byte more or less
// at either end, the first or last byte changed, or its high bit set.
std::vector<std::string> near_misses(const std::string &k)
{
    std::vector<std::string> out = {k + 'x', 'x' + k, k + '\x01', k + k};
    out.push_back(k.substr(0, k.size() - 1));
    out.push_back(k.substr(1));
    for (size_t at : {size_t(0), k.size() / 2, k.size() - 1}) {
        std::string m = k;
        m[at] = char(m[at] ^ 1);
        out.push_back(m);
        m[at] = char(m[at] ^ 0x81);
        out.push_back(m);
    }
    return out;
}

// The text in a heap block of exactly its size, so that AddressSanitizer
// sees any read past its NUL.
std::unique_ptr<char[]> exact_copy(const std::string &s)
{
    std::unique_ptr<char[]> p(new char[s.size() + 1]);
    memcpy(p.get(), s.c_str(), s.size() + 1);
    return p;
}

struct DiffCase {
    const char *name;
    Lines (*lines)();
};

Lines many_keys()
{
    Lines out;
    for (long i = 0; i < heavy_size(20000, 4000); i++)
        out.push_back({"k" + std::to_string(i * 7919), "v" + std::to_string(i)});
    return out;
}

// Every key two to four times, the newest last.
Lines duplicates()
{
    Lines out;
    for (int round = 0; round < 4; round++)
        for (int i = 0; i < 1500; i++)
            if (round < 2 + i % 3)
                out.push_back({"dup" + std::to_string(i), "r" + std::to_string(round)});
    return out;
}

// Keys that differ only in their first bytes share their last 8 bytes, and
// with them their chain.
Lines early_differences()
{
    Lines out;
    for (long i = 0; i < heavy_size(5000, 1500); i++)
        out.push_back({std::to_string(i) + "-the same long tail", "e" + std::to_string(i)});
    return out;
}

// Every length from 1 to 70 and every byte value but NUL, so that every
// path through the hash's word and tail reads is taken.
Lines lengths_and_bytes()
{
    Lines out;
    for (int len = 1; len <= 70; len++)
        for (int b = 1; b < 256; b += 17)
            out.push_back({std::string(size_t(len), char(b)), std::to_string(len)});
    for (int b = 1; b < 256; b++)
        out.push_back({std::string("byte") + char(b), std::to_string(b)});
    return out;
}

// Long keys that are prefixes of one another.
Lines long_prefixes()
{
    Lines out;
    std::string k;
    for (int i = 0; i < 1200; i++) {
        k += char('a' + i % 26);
        out.push_back({k, std::to_string(i)});
    }
    return out;
}

void PrintTo(const DiffCase &c, std::ostream *os)
{
    *os << c.name;
}

class CatalogIndexAgainstChains : public ::testing::TestWithParam<DiffCase> {};

TEST_P(CatalogIndexAgainstChains, EveryKeyAndNearMissAnswersAlike)
{
    Lines lines = GetParam().lines();
    Catalogue cat(lines);
    ASSERT_NE(cat.tabp, nullptr);
    ZoIndex ix = {};
    ASSERT_EQ(zo_index_build(&ix, cat.tabp), 0);
    EXPECT_EQ(ix.table, cat.tabp);
    long differ = 0, checked = 0;
    auto check = [&](const std::string &key) {
        std::unique_ptr<char[]> k = exact_copy(key);
        checked++;
        if (zo_index_find(&ix, k.get()) != find(cat.tabp, k.get()))
            differ++;
    };
    for (const auto &kv : lines) {
        check(kv.first);
        for (const std::string &m : near_misses(kv.first))
            check(m);
    }
    check("");
    EXPECT_EQ(differ, 0) << "of " << checked << " lookups";
    zo_index_release(&ix);
    EXPECT_EQ(ix.slots, nullptr);
}

const DiffCase diff_cases[] = {
    {"ManyKeys", many_keys},
    {"Duplicates", duplicates},
    {"EarlyDifferences", early_differences},
    {"LengthsAndBytes", lengths_and_bytes},
    {"LongPrefixes", long_prefixes},
};

INSTANTIATE_TEST_SUITE_P(Catalogues, CatalogIndexAgainstChains, ::testing::ValuesIn(diff_cases),
                         [](const ::testing::TestParamInfo<DiffCase> &i) {
                             return std::string(i.param.name);
                         });

// Long keys are hashed by their ends and a sample between: keys of one
// length that differ in a single byte anywhere (between the samples too)
// must still answer as the chains do, and so must their near misses.
Lines one_byte_apart()
{
    Lines out;
    for (size_t len : {size_t(129), size_t(200), size_t(1000), size_t(8192)}) {
        std::string base;
        for (size_t i = 0; i < len; i++)
            base += char('a' + i % 23);
        for (size_t at = 0; at < len; at += len / 64 + 1) {
            std::string k = base;
            k[at] = '#';
            out.push_back({k, std::to_string(len) + "@" + std::to_string(at)});
        }
        out.push_back({base, std::to_string(len)});
    }
    return out;
}

// Keys of a context: every context length around the word boundaries and
// key lengths on both sides of the whole-text limit.
Lines context_keys()
{
    Lines out;
    for (int c = 0; c <= 20; c++)
        for (int k : {0, 1, 3, 7, 8, 9, 15, 16, 17, 100, 127, 128, 140, 600}) {
            std::string ctx(size_t(c), char('A' + c % 26)), key(size_t(k), char('a' + k % 26));
            out.push_back({ctx + '\x04' + key, std::to_string(c) + "/" + std::to_string(k)});
        }
    return out;
}

class CatalogIndexKeyShapes : public ::testing::TestWithParam<DiffCase> {};

// The plain lookup of every key and near miss, and the context lookup of
// every key split at its first 0x04 (and split one byte off), answer as
// the chains do for the joined text.
TEST_P(CatalogIndexKeyShapes, PlainAndContextLookupsAnswerAsTheChains)
{
    Lines lines = GetParam().lines();
    Catalogue cat(lines);
    ZoIndex ix = {};
    ASSERT_EQ(zo_index_build(&ix, cat.tabp), 0);
    long differ = 0, checked = 0;
    for (const auto &kv : lines) {
        std::vector<std::string> keys = near_misses(kv.first);
        keys.push_back(kv.first);
        for (const std::string &key : keys) {
            std::unique_ptr<char[]> k = exact_copy(key);
            checked++;
            MsgEntry *want = find(cat.tabp, k.get());
            differ += zo_index_find(&ix, k.get()) != want;
            size_t eot = key.find('\x04');
            if (eot == std::string::npos)
                continue;
            std::unique_ptr<char[]> c = exact_copy(key.substr(0, eot));
            std::unique_ptr<char[]> rest = exact_copy(key.substr(eot + 1));
            differ += zo_index_find_ctx(&ix, c.get(), rest.get()) != want;
            if (eot > 0) { /* the context a byte shorter: another text */
                std::string s = key.substr(0, eot - 1);
                std::unique_ptr<char[]> shorter = exact_copy(s);
                std::unique_ptr<char[]> joined = exact_copy(s + '\x04' + key.substr(eot + 1));
                differ += zo_index_find_ctx(&ix, shorter.get(), rest.get()) !=
                          find(cat.tabp, joined.get());
            }
        }
    }
    EXPECT_EQ(differ, 0) << "of " << checked << " keys";
    zo_index_release(&ix);
}

const DiffCase shape_cases[] = {
    {"OneByteApart", one_byte_apart},
    {"ContextKeys", context_keys},
};

INSTANTIATE_TEST_SUITE_P(Keys, CatalogIndexKeyShapes, ::testing::ValuesIn(shape_cases),
                         [](const ::testing::TestParamInfo<DiffCase> &i) {
                             return std::string(i.param.name);
                         });

// A table whose chains hold more links than its count says (a symbol
// unlinked twice leaves nSyms too small) would overfill the slots sized by
// that count: it gets no index, and the build leaves nothing behind.
TEST(CatalogIndexAgainstChains, MoreLinksThanTheCountGetNoIndex)
{
    Lines lines;
    for (int i = 0; i < 100; i++)
        lines.push_back({"k" + std::to_string(i), "v"});
    Catalogue cat(lines);
    ZoIndex ix = {};
    ASSERT_EQ(zo_index_build(&ix, cat.tabp), 0);
    cat.tabp->nSyms = 7; // the count of a table that fits 16 slots
    EXPECT_EQ(zo_index_build(&ix, cat.tabp), -1);
    EXPECT_EQ(ix.table, nullptr);
    EXPECT_EQ(ix.slots, nullptr);
    cat.tabp->nSyms = 100;
}

// Long keys of one length alike in their first bytes all have one index
// hash: past many of them the table gets no index (such a file costs no
// quadratic build), and the chains answer every key.
TEST(CatalogIndexAgainstChains, ManyKeysOfOneHashGetNoIndex)
{
    Lines lines;
    for (int i = 0; i < ZO_INDEX_MIN_ENTRIES; i++)
        lines.push_back({"short" + std::to_string(i), "s"});
    std::string common(1000, 'x');
    for (int i = 0; i < 300; i++)
        lines.push_back({common + std::to_string(1000 + i), "v" + std::to_string(i)});
    Catalogue cat(lines);
    ZoIndex ix = {};
    EXPECT_EQ(zo_index_build(&ix, cat.tabp), -1);
    EXPECT_EQ(ix.table, nullptr);
    CatalogDir dir;
    std::string file;
    for (const auto &kv : lines)
        file += kv.first + "=" + kv.second + "\n";
    dir.write("app", "de_DE", "#zolocale escapes\n" + file); // whole lines, however long
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    EXPECT_FALSE(answered_by_index("short1"));
    for (const auto &kv : lines)
        EXPECT_EQ(zo_getsymbol(kv.first.c_str()), kv.second);
}

// The same through the loader and zo_getsymbol: a loaded catalogue of keys
// that differ only early answers every key and near miss as hsFindSym does.
TEST(CatalogIndexAgainstChains, LoadedCatalogue)
{
    CatalogDir dir;
    Lines lines = early_differences();
    std::string file;
    for (const auto &kv : lines)
        file += kv.first + "=" + kv.second + "\n";
    dir.write("app", "de_DE", file);
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    ASSERT_TRUE(answered_by_index(lines[0].first.c_str()));
    long differ = 0;
    for (const auto &kv : lines) {
        std::vector<std::string> keys = near_misses(kv.first);
        keys.push_back(kv.first);
        for (const std::string &k : keys) {
            const MsgEntry *e = find(gbZOLocale.table, k.c_str());
            if (zo_getsymbol(k.c_str()) != (e != nullptr ? e->value : k.c_str()))
                differ++;
        }
    }
    EXPECT_EQ(differ, 0);
}

// The loader's index takes each key's length from where its value starts.
// Entries carved from lines of every shape (quoted keys and values, text
// after a closing quote, CR LF, duplicates, keys that are prefixes of one
// another) must answer every key and near miss as hsFindSym does.
struct LineShape {
    const char *name;
    std::string (*line)(const std::string &key, const std::string &value);
};

const LineShape line_shapes[] = {
    {"plain", [](const std::string &k, const std::string &v) { return k + "=" + v + "\n"; }},
    {"crlf", [](const std::string &k, const std::string &v) { return k + "=" + v + "\r\n"; }},
    {"quoted", [](const std::string &k, const std::string &v) {
         return "\"" + k + "\" = '" + v + "' trailing\n";
     }},
};

struct LoadedCase {
    const LineShape *shape;
    const DiffCase *lines;
};

void PrintTo(const LoadedCase &c, std::ostream *os)
{
    *os << c.shape->name << "_" << c.lines->name;
}

class CatalogLoadedIndexAgainstChains : public ::testing::TestWithParam<LoadedCase> {
protected:
    CatalogDir dir_;

    // Load lines in the case's shape.
    void load(const Lines &lines)
    {
        std::string file;
        for (const auto &kv : lines)
            file += GetParam().shape->line(kv.first, kv.second);
        dir_.write("app", "de_DE", file);
        ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    }

    // How many keys and near misses zo_getsymbol answers unlike hsFindSym.
    static long differences(const Lines &lines)
    {
        long differ = 0;
        for (const auto &kv : lines) {
            std::vector<std::string> keys = near_misses(kv.first);
            keys.push_back(kv.first);
            for (const std::string &k : keys) {
                std::unique_ptr<char[]> key = exact_copy(k);
                const MsgEntry *e = find(gbZOLocale.table, key.get());
                if (zo_getsymbol(key.get()) != (e != nullptr ? e->value : key.get()))
                    differ++;
            }
        }
        return differ;
    }
};

TEST_P(CatalogLoadedIndexAgainstChains, EveryKeyAndNearMissAnswersAlike)
{
    Lines lines = GetParam().lines->lines();
    ASSERT_NO_FATAL_FAILURE(load(lines));
    ASSERT_TRUE(answered_by_index(lines.back().first.c_str()));
    EXPECT_EQ(differences(lines), 0);
}

// Below the index's size zo_getsymbol walks the chain itself, with the
// catalogue's hash and comparison written in: the newest lines of the same
// files, too few for an index, must answer every key and near miss as
// hsFindSym does.
TEST_P(CatalogLoadedIndexAgainstChains, ChainWalkWithoutIndexAnswersAlike)
{
    Lines all = GetParam().lines->lines();
    Lines lines(all.end() - std::min<long>(long(all.size()), ZO_INDEX_MIN_ENTRIES - 1), all.end());
    ASSERT_NO_FATAL_FAILURE(load(lines));
    ASSERT_FALSE(answered_by_index(lines.back().first.c_str()));
    EXPECT_EQ(differences(lines), 0);
}

const DiffCase loaded_lines[] = {
    {"duplicates", duplicates},
    {"early_differences", early_differences},
    {"long_prefixes", long_prefixes},
};

std::vector<LoadedCase> loaded_cases()
{
    std::vector<LoadedCase> out;
    for (const LineShape &shape : line_shapes)
        for (const DiffCase &lines : loaded_lines)
            out.push_back({&shape, &lines});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Shapes, CatalogLoadedIndexAgainstChains, ::testing::ValuesIn(loaded_cases()),
                         [](const ::testing::TestParamInfo<LoadedCase> &i) {
                             return std::string(i.param.shape->name) + "_" + i.param.lines->name;
                         });

// Whether every link of tabp's chains points back at what points at it, as
// hsDelSym needs: a table the loader linked must come out so.
bool linked_both_ways(const SymTab *tabp)
{
    for (int32_t i = 0; i < tabp->nBuckets; i++) {
        SymLink *const *prev = &tabp->bucket[i];
        for (SymLink *lp = *prev; lp != nullptr; prev = &lp->next, lp = lp->next)
            if (lp->pprev != prev)
                return false;
    }
    return true;
}

// Catalogues of every kind and size, with an index and without: after the
// load each chain is linked both ways, so the application may unlink any
// entry of the table, and lookups then follow the chains.
struct LinkedCase {
    const char *name;
    std::string (*file)();
    bool index;
};

std::string many_of_one_hash()
{
    std::string common(1000, 'x'), s = indexed_catalogue();
    for (int i = 0; i < 300; i++)
        s += common + std::to_string(1000 + i) + "=v\n";
    return "#zolocale escapes\n" + s;
}

std::string mo_catalogue()
{
    MoWriter w;
    for (int i = 0; i < kEntries; i++)
        w.entries.push_back({"key" + std::to_string(i), "value" + std::to_string(i)});
    for (int i = 0; i < 10; i++)
        w.entries.push_back({"dup" + std::to_string(i), "new" + std::to_string(i)});
    std::sort(w.entries.begin(), w.entries.end());
    return w.build();
}

// Lines of one length first and of another later: the loader judges early
// from the lines it has read whether the table will get an index, and a
// wrong guess either way must cost nothing but time.
std::string long_lines_first()
{
    std::string s, value(1000, 'v');
    for (int i = 0; i < 100; i++)
        s += "long" + std::to_string(i) + "=" + value + "\n";
    return s + indexed_catalogue();
}

std::string short_lines_first()
{
    std::string s = "key1=value1\ndup7=old7\ndup7=new7\n", value(1000, 'v');
    for (int i = 0; i < 100; i++)
        s += "short" + std::to_string(i) + "=s\n";
    for (int i = 0; i < 300; i++)
        s += "long" + std::to_string(i) + "=" + value + "\n";
    return s;
}

const LinkedCase linked_cases[] = {
    {"Small", [] { return std::string("key1=value1\ndup7=old7\ndup7=new7\n"); }, false},
    {"Indexed", indexed_catalogue, true},
    {"Declared", [] { return "#zolocale escapes\n" + indexed_catalogue(); }, true},
    {"ManyOfOneHash", many_of_one_hash, false},
    {"Mo", mo_catalogue, true},
    {"LongLinesFirst", long_lines_first, true},
    {"ShortLinesFirst", short_lines_first, false},
};

class CatalogLoaderLinks : public ::testing::TestWithParam<LinkedCase> {
protected:
    CatalogDir dir_;
};

TEST_P(CatalogLoaderLinks, EveryLinkPointsBack)
{
    dir_.write("app", "de_DE", GetParam().file());
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    EXPECT_TRUE(linked_both_ways(gbZOLocale.table));
    EXPECT_EQ(answered_by_index("key1"), GetParam().index);
    hsDelSym(gbZOLocale.table, find(gbZOLocale.table, "dup7"));
    hsDelSym(gbZOLocale.table, find(gbZOLocale.table, "key1"));
    EXPECT_TRUE(linked_both_ways(gbZOLocale.table));
    EXPECT_STREQ(zo_getsymbol("key1"), "key1");
    const char *dup7 = zo_getsymbol("dup7");
    EXPECT_TRUE(strcmp(dup7, "old7") == 0 || strcmp(dup7, "dup7") == 0) << dup7;
    ASSERT_EQ(zo_setlocale("app", nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CatalogLoaderLinks, ::testing::ValuesIn(linked_cases),
                         [](const ::testing::TestParamInfo<LinkedCase> &i) {
                             return std::string(i.param.name);
                         });

// Without memory for the index, a large catalogue's chains are linked both
// ways all the same.
TEST(CatalogLoaderLinks, NoMemoryForTheIndex)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    CatalogDir dir;
    dir.write("app", "de_DE", indexed_catalogue());
    ArmedAllocs armed;
    alloc_fail_maps(true);
    int32_t status = zo_setlocale("app", "de_DE");
    alloc_fail_maps(false);
    (void)armed.stop();
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(answered_by_index("key1"));
    EXPECT_TRUE(linked_both_ways(gbZOLocale.table));
    ASSERT_EQ(zo_setlocale("app", nullptr), 0);
}

// Lookups from several threads at once, with an index, all answer right;
// they only read (run under a race detector to see that).
TEST(CatalogIndexThreads, ConcurrentLookups)
{
    CatalogDir dir;
    dir.write("app", "de_DE", indexed_catalogue());
    ASSERT_EQ(zo_setlocale("app", "de_DE"), 0);
    long wrong[4] = {0, 0, 0, 0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([t, &wrong] {
            for (int i = t; i < kEntries; i++) {
                std::string k = "key" + std::to_string(i);
                if (zo_getsymbol(k.c_str()) != "value" + std::to_string(i))
                    wrong[t]++;
                if (strcmp(zo_getsymbol(("no" + k).c_str()), ("no" + k).c_str()) != 0)
                    wrong[t]++;
            }
        });
    for (std::thread &th : threads)
        th.join();
    for (long w : wrong)
        EXPECT_EQ(w, 0);
}

} // namespace

