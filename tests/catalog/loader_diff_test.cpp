// SPDX-License-Identifier: MIT
// The loader against the plain path: for each file, the arena and table
// that zo_setlocale builds must be exactly those that a line-by-line read
// (fgets with the limit 2047), the shared line parser and the public calls
// hsMakeTab, hsNewSym and hsAddSym build from the same file.  Compared
// block by block and piece by piece; a pointer is compared as the block it
// points into and its offset there.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena_check.h"
#include "catalog_check.h"
#include "catalog_dir.h"
#include "catparse.h"
#include "zolocale.h"

namespace {

constexpr size_t kRound = HE_ROUNDING;
size_t round_up(size_t n) { return (n + kRound - 1) / kRound * kRound; }

// The plain path: what the loader did line by line, through the public calls.
struct Reference {
    HeBlock *arena = nullptr;
    SymTab *table = nullptr;
    ~Reference() { he_free(arena); }

    bool load(const std::string &path)
    {
        FILE *fp = fopen(path.c_str(), "rb");
        if (fp == nullptr)
            return false;
        table = hsMakeTab(&arena, 211, keyhash, keycmp);
        char line[2048];
        bool ok = table != nullptr;
        while (ok && !feof(fp) && fgets(line, 2047, fp) != nullptr) {
            ZoLine ln;
            if (zo_parse_line(line, &ln) != ZO_LINE_ENTRY)
                continue;
            size_t nb = round_up(sizeof(MsgEntry) + ln.keylen + 1 + ln.valuelen + 1);
            MsgEntry *e = static_cast<MsgEntry *>(hsNewSym(table, int32_t(nb)));
            ok = e != nullptr;
            if (!ok)
                break;
            char *key = reinterpret_cast<char *>(e + 1);
            char *value = key + ln.keylen + 1;
            memcpy(key, ln.key, ln.keylen);
            key[ln.keylen] = '\0';
            memcpy(value, ln.value, ln.valuelen);
            value[ln.valuelen] = '\0';
            e->key = key;
            e->value = value;
            hsAddSym(table, e);
        }
        fclose(fp);
        return ok;
    }
};

// Where a pointer points: block number (newest 0) and offset, or -1.
struct Place {
    long block;
    size_t offset;
    bool operator==(const Place &o) const { return block == o.block && offset == o.offset; }
};

std::ostream &operator<<(std::ostream &os, const Place &p)
{
    return os << "block " << p.block << " +" << p.offset;
}

Place place(HeBlock *arena, const void *p)
{
    const char *c = static_cast<const char *>(p);
    long i = 0;
    for (HeBlock *blk = arena; blk != nullptr; blk = blk->next, i++) {
        const char *start = reinterpret_cast<const char *>(blk);
        if (c >= start && c < start + blk->size)
            return {i, size_t(c - start)};
    }
    return {-1, 0};
}

// The bytes of a piece after its pointer fields: both texts and the padding.
size_t piece_size(const MsgEntry *e)
{
    size_t texts = strlen(e->key) + 1 + strlen(e->value) + 1;
    return sizeof(SymLink) + round_up(sizeof(MsgEntry) + texts);
}


// One arena and table against the other.  Every piece of the reference is
// listed and must tile its block's used part, so that comparing pieces
// compares every used byte.
void expect_same(HeBlock *got_arena, SymTab *got, HeBlock *want_arena, SymTab *want)
{
    ASSERT_TRUE(arena::arena_ok(got_arena));
    ASSERT_EQ(arena::block_count(got_arena), arena::block_count(want_arena));
    for (HeBlock *g = got_arena, *w = want_arena; w != nullptr; g = g->next, w = w->next) {
        ASSERT_EQ(g->size, w->size);
        ASSERT_EQ(g->left, w->left);
    }
    ASSERT_EQ(place(got_arena, got), place(want_arena, want));
    ASSERT_EQ(got->nBuckets, want->nBuckets);
    ASSERT_EQ(got->nSyms, want->nSyms);
    ASSERT_EQ(got->hash_function, want->hash_function);
    ASSERT_EQ(got->cmp_function, want->cmp_function);

    std::vector<std::vector<std::pair<size_t, size_t>>> pieces(arena::block_count(want_arena));
    Place tp = place(want_arena, want);
    pieces[tp.block].push_back({tp.offset, round_up(offsetof(SymTab, bucket) +
                                                    size_t(want->nBuckets) * sizeof(SymLink *))});
    for (int32_t i = 0; i < want->nBuckets; i++) {
        const SymLink *g = got->bucket[i], *w = want->bucket[i];
        for (long n = 0; w != nullptr; g = g->next, w = w->next, n++) {
            ASSERT_NE(g, nullptr) << "chain " << i << " ends early at " << n;
            const MsgEntry *ge = reinterpret_cast<const MsgEntry *>(g + 1);
            const MsgEntry *we = reinterpret_cast<const MsgEntry *>(w + 1);
            Place wp = place(want_arena, w);
            ASSERT_EQ(place(got_arena, g), wp) << "chain " << i << " link " << n;
            ASSERT_EQ(place(got_arena, g->pprev), place(want_arena, w->pprev));
            ASSERT_EQ(place(got_arena, ge->key), place(want_arena, we->key));
            ASSERT_EQ(place(got_arena, ge->value), place(want_arena, we->value));
            size_t size = piece_size(we);
            size_t head = sizeof(SymLink) + sizeof(MsgEntry);
            ASSERT_EQ(memcmp(reinterpret_cast<const char *>(g) + head,
                             reinterpret_cast<const char *>(w) + head, size - head), 0)
                << "texts or padding of " << we->key;
            pieces[wp.block].push_back({wp.offset, size});
        }
        ASSERT_EQ(g, nullptr) << "chain " << i << " is longer";
    }
    long b = 0;
    for (HeBlock *w = want_arena; w != nullptr; w = w->next, b++) {
        std::sort(pieces[b].begin(), pieces[b].end());
        size_t at = arena::kHeader;
        for (const auto &p : pieces[b]) {
            ASSERT_EQ(p.first, at) << "block " << b << ": a gap or overlap";
            at += p.second;
        }
        ASSERT_EQ(at, w->size - w->left) << "block " << b << ": used bytes not all pieces";
    }
}

// Leave malloc's free memory dirty where the next arena blocks will come
// from, so that a byte the loader should zero and does not shows.
void dirty_free_memory()
{
    std::vector<void *> blocks;
    for (int i = 0; i < 64; i++) {
        void *p = malloc(HE_BLOCK_MIN);
        if (p == nullptr)
            break;
        memset(p, 0xA5, HE_BLOCK_MIN);
        blocks.push_back(p);
    }
    for (void *p : blocks)
        free(p);
}

// Test files.  Keys are distinct unless a case wants duplicates.
std::string line(const std::string &key, const std::string &value, const char *end = "\n")
{
    return key + "=" + value + end;
}

std::string mixed_sizes(unsigned seed, int lines, size_t small, size_t large, int large_every)
{
    std::mt19937 rng(seed);
    std::string s;
    for (int i = 0; i < lines; i++) {
        size_t most = large_every > 0 && i % large_every == 0 ? large : small;
        size_t vlen = rng() % (most + 1);
        s += line("k" + std::to_string(i), std::string(vlen, char('a' + i % 26)));
    }
    return s;
}

std::string every_size()
{
    std::string s;
    for (size_t k = 1; k <= 17; k++)
        for (size_t v = 0; v <= 40; v++)
            s += line(std::string(k, 'K') + std::to_string(v), std::string(v, 'v'));
    for (size_t v = 100; v <= 2040; v += 97)
        s += line("big" + std::to_string(v), std::string(v, 'B'));
    return s;
}

std::string long_lines()
{
    std::string s;
    for (size_t n : {2044u, 2045u, 2046u, 2047u, 3000u, 4092u, 4093u, 6000u})
        s += line("L" + std::to_string(n), std::string(n - 6, 'x'));
    s += std::string(5000, '#') + "\n"; // a long comment: later pieces are lines
    s += "'quoted'=" + std::string(2100, 'q') + "\r\n";
    return s;
}

std::string with_nul_bytes()
{
    std::string s = line("a", "before");
    s += std::string("nul=in the") + '\0' + "value\n";
    s += std::string("n") + '\0' + "ul=in the key\n";
    s += std::string("\0=leading nul\n", 14);
    s += std::string(3000, 'z') + '\0' + "=x\n";
    return s + line("b", "after");
}

std::string crlf_and_format()
{
    return line("Cancel", "Abbrechen", "\r\n") + "#Help=Hilfe\r\n  #Help=Hilfe\r\n" +
           "Save = Speichern\r\n'a=b'=x\r\n'Open'='Oeffnen' trailing\r\n=nothing\r\n" +
           "NoEquals\r\n'Unclosed=x\r\n\r\n   \r\n" + line("Empty", "", "\r\n") + "last=no lf";
}

std::string duplicates()
{
    std::string s;
    for (int round = 0; round < 5; round++)
        for (int k = 0; k < 300; k++)
            s += line("dup" + std::to_string(k), "round " + std::to_string(round));
    return s;
}

// Blocks that keep room for small entries only: many medium entries first,
// so that the oldest blocks leave the fit index, then small ones that take
// that room, older blocks last.
std::string older_fits(int medium)
{
    std::string s;
    for (int i = 0; i < medium; i++)
        s += line("m" + std::to_string(i), std::string(900 + (i * 37) % 200, 'm'));
    for (int i = 0; i < medium * 3; i++)
        s += line("s" + std::to_string(i), std::string(i % 90, 's'));
    return s;
}

struct FileCase {
    const char *name;
    std::string bytes;
};

std::vector<FileCase> file_cases()
{
    long big = heavy_size(1600, 700); // medium entries: about 8 a block
    return {
        {"empty", ""},
        {"only comments and blanks", "# one\n\n   \n#two"},
        {"cr lf, the format's cases, no final lf", crlf_and_format()},
        {"duplicates", duplicates()},
        {"nul bytes", with_nul_bytes()},
        {"long lines", long_lines()},
        {"every size", every_size()},
        {"small and large mixed", mixed_sizes(7, 6000, 60, 2030, 5)},
        {"mostly large", mixed_sizes(11, 800, 1500, 2040, 1)},
        {"older blocks fill last", older_fits(int(big))},
    };
}

// Load t.xx of dir as the plain path reads it and through the library, and
// expect the same arena and table of both.
void expect_loads_as_reference(const CatalogDir &dir)
{
    Reference ref;
    ASSERT_TRUE(ref.load(dir.file("t", "xx")));
    ASSERT_EQ(zo_setlocale("t", "xx"), 0);
    expect_same(gbZOLocale.arena, gbZOLocale.table, ref.arena, ref.table);
}

TEST(CatalogLoaderDiff, ArenaAndTableAsThePlainPathBuildsThem)
{
    for (const FileCase &c : file_cases()) {
        SCOPED_TRACE(c.name);
        CatalogDir dir;
        dir.write("t", "xx", c.bytes);
        Reference ref;
        ASSERT_TRUE(ref.load(dir.file("t", "xx")));
        dirty_free_memory();
        ASSERT_EQ(zo_setlocale("t", "xx"), 0);
        expect_same(gbZOLocale.arena, gbZOLocale.table, ref.arena, ref.table);
        check_catalogue();
    }
}

// A file cut at every length: each final piece, with or without its line
// feed, is read as the plain path reads it.  Longest first, so that what
// a longer load left behind the end of a shorter file is the very text
// that file lacks.
TEST(CatalogLoaderDiff, EveryCutOfAFile)
{
    std::string file = line("long", std::string(2050, 'l')) + with_nul_bytes() + crlf_and_format();
    CatalogDir dir;
    for (size_t cut = 0; cut <= file.size(); cut += cut < 400 ? 1 : 97) {
        size_t n = file.size() - cut;
        SCOPED_TRACE(n);
        dir.write("t", "xx", file.substr(0, n));
        ASSERT_NO_FATAL_FAILURE(expect_loads_as_reference(dir));
    }
}

// The same lines shifted by one byte at a time: wherever the file is read
// in chunks, each chunk end falls at every place in some line (inside a
// CR LF, just before a line feed, inside a long line) in one of the files.
TEST(CatalogLoaderDiff, LinesAtEveryPlaceOfAChunkEnd)
{
    std::string body;
    for (int i = 0; body.size() < 40000; i++) {
        const char *end = i % 3 == 0 ? "\r\n" : "\n";
        body += line("k" + std::to_string(i), std::string(size_t(i % 23), 'v'), end);
        if (i % 97 == 0)
            body += line("long" + std::to_string(i), std::string(2100, 'L'));
    }
    CatalogDir dir;
    for (size_t shift = 0; shift < 40; shift++) {
        SCOPED_TRACE(shift);
        dir.write("t", "xx", std::string(shift, '#') + "\n" + body);
        ASSERT_NO_FATAL_FAILURE(expect_loads_as_reference(dir));
    }
}

// What a load leaves in its read buffer never reaches the next one: a file
// that ends without a line feed, read after one whose text goes on there.
TEST(CatalogLoaderDiff, NothingOfTheLoadBefore)
{
    static const struct {
        const char *before, *file;
    } rows[] = {
        {"a=1\nb=22222222222222222222\nc=3\n", "a=1\nb=2"},
        {"a=1\nb=2\r\nc=3\n", "a=1\nb=2\r"},
        {"key=value\n", "k"},
        {"k=v\n", ""},
    };
    CatalogDir dir;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file);
        dir.write("t", "before", r.before);
        dir.write("t", "xx", r.file);
        ASSERT_EQ(zo_setlocale("t", "before"), 0);
        ASSERT_NO_FATAL_FAILURE(expect_loads_as_reference(dir));
    }
}

} // namespace
