// SPDX-License-Identifier: MIT
// Fuzz target: the catalogue loader.
//
// The input is written to a catalogue file in a private directory and
// loaded with zo_setlocale.  After each load:
//  - the table's listing in table order visits every entry; the first
//    entry of a key in its chain is the newest, and zo_getsymbol of the key
//    must return exactly that entry's value pointer;
//  - a reading of the file written here, independently of the library's
//    parser, gives the same entries: the same count, and for every key the
//    value of the last line that has it;
//  - the sorted listing visits the same entries in ascending key order;
//  - keys the catalogue lacks come back as the very pointer given;
//  - the lookup index, built over the loaded table whatever its size,
//    answers every key and near-miss key exactly as the chain walk
//    (hsFindSym) does.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "catindex.h"
#include "zolocale.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_make_catalogue_dir();
    return 0;
}

// One read of the loader: up to and including a line feed, at most 2046
// bytes; its text ends at the first NUL.
static std::vector<std::string> reads_of(const std::string &file)
{
    std::vector<std::string> out;
    for (size_t pos = 0; pos < file.size();) {
        size_t end = pos;
        while (end < file.size() && end - pos < 2046 && file[end++] != '\n') {
        }
        std::string piece = file.substr(pos, end - pos);
        out.push_back(piece.substr(0, piece.find('\0')));
        pos = end;
    }
    return out;
}

// The entry of one line, read by the file format's rules; false when the
// line is ignored.
static bool entry_of(const std::string &line, std::string &key, std::string &value)
{
    if (line.empty() || line[0] == '#')
        return false;
    size_t i = line.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos)
        return false;
    size_t sep;
    if (line[i] == '"' || line[i] == '\'') {
        size_t close = line.find(line[i], i + 1);
        if (close == std::string::npos)
            return false;
        sep = line.find('=', close + 1);
        if (sep == std::string::npos)
            return false;
        key = line.substr(i + 1, close - i - 1);
    } else {
        sep = line.find('=', i);
        if (sep == std::string::npos)
            return false;
        key = line.substr(i, sep - i);
    }
    if (key.empty())
        return false;
    size_t v = sep + 1;
    if (v < line.size() && (line[v] == '"' || line[v] == '\'')) {
        size_t close = line.find(line[v], v + 1);
        if (close == std::string::npos)
            return false;
        value = line.substr(v + 1, close - v - 1);
    } else {
        value = line.substr(v, line.find_first_of("\r\n", v) - v);
    }
    return true;
}

struct Listing {
    std::vector<const MsgEntry *> entries;
};

static int collect(void *isym, uintptr_t user)
{
    reinterpret_cast<Listing *>(user)->entries.push_back(static_cast<const MsgEntry *>(isym));
    return 0;
}

// Keys near key that are not key: a byte more or less at either end, and
// each of the first, middle and last bytes changed in its lowest or highest
// bit.  Changing a byte to NUL would shorten the key: such keys are left out.
static std::vector<std::string> near_misses(const std::string &key)
{
    std::vector<std::string> out = {key + '\x01', '\x01' + key, key.substr(1),
                                    key.substr(0, key.size() - 1)};
    for (size_t at : {size_t(0), key.size() / 2, key.size() - 1})
        for (int bit : {0x01, 0x80}) {
            std::string m = key;
            m[at] = char(m[at] ^ bit);
            if (m[at] != '\0')
                out.push_back(m);
        }
    return out;
}

// The chain walk's answer for key: the entry hsFindSym finds, or null.
static const MsgEntry *chain_answer(SymTab *tabp, const char *key)
{
    MsgEntry probe = {key, nullptr};
    return static_cast<const MsgEntry *>(hsFindSym(tabp, &probe));
}

// An index of the loaded table, whatever its size, must answer each key
// and each near miss as the chain walk does; so must zo_getsymbol, which
// consults the library's own index when the table is large.
static void check_index(SymTab *tabp, const std::map<std::string, const MsgEntry *> &newest)
{
    ZoIndex ix = {};
    FUZZ_CHECK(zo_index_build(&ix, tabp) == 0);
    for (const auto &kv : newest) {
        std::vector<std::string> keys = near_misses(kv.first);
        keys.push_back(kv.first);
        for (const std::string &k : keys) {
            const MsgEntry *e = chain_answer(tabp, k.c_str());
            FUZZ_CHECK(zo_index_find(&ix, k.c_str()) == e);
            FUZZ_CHECK(zo_getsymbol(k.c_str()) == (e != nullptr ? e->value : k.c_str()));
        }
    }
    FUZZ_CHECK(zo_index_find(&ix, "") == nullptr);
    zo_index_release(&ix);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string file(reinterpret_cast<const char *>(data), size);
    fuzz_write_catalogue(file);

    FUZZ_CHECK(zo_setlocale("fz", "xx") == 0);
    FUZZ_CHECK(strcmp(zo_getlocale(), "xx") == 0);
    SymTab *tabp = gbZOLocale.table;
    FUZZ_CHECK(tabp != nullptr && tabp->nBuckets == 211);

    // The independent reading: count and last value of every key.
    std::map<std::string, std::string> expect;
    size_t expect_count = 0;
    for (const std::string &line : reads_of(file)) {
        std::string key, value;
        if (entry_of(line, key, value)) {
            expect[key] = value;
            expect_count++;
        }
    }

    Listing table;
    FUZZ_CHECK(hsPtab(tabp, collect, reinterpret_cast<uintptr_t>(&table), nullptr) == 0);
    FUZZ_CHECK(table.entries.size() == expect_count);
    FUZZ_CHECK(static_cast<size_t>(tabp->nSyms) == expect_count);
    std::map<std::string, const MsgEntry *> newest;
    for (const MsgEntry *e : table.entries) {
        FUZZ_CHECK(e->key == reinterpret_cast<const char *>(e + 1));
        FUZZ_CHECK(e->value == e->key + strlen(e->key) + 1);
        newest.emplace(e->key, e); // the first of a key in its chain wins
        FUZZ_CHECK(expect.count(e->key) == 1);
    }
    FUZZ_CHECK(newest.size() == expect.size());
    for (const auto &kv : newest) {
        FUZZ_CHECK(zo_getsymbol(kv.first.c_str()) == kv.second->value);
        FUZZ_CHECK(expect[kv.first] == kv.second->value);
        // A key one byte longer is unknown unless the file has it too.
        std::string longer = kv.first + '\x01';
        if (expect.count(longer) == 0)
            FUZZ_CHECK(zo_getsymbol(longer.c_str()) == longer.c_str());
    }

    check_index(tabp, newest);

    Listing sorted;
    FUZZ_CHECK(hsPtab(tabp, collect, reinterpret_cast<uintptr_t>(&sorted), keycmp) == 0);
    FUZZ_CHECK(sorted.entries.size() == expect_count);
    for (size_t i = 1; i < sorted.entries.size(); i++)
        FUZZ_CHECK(strcmp(sorted.entries[i - 1]->key, sorted.entries[i]->key) <= 0);

    static const char unknown[] = "\x02no such key in any catalogue\x03";
    if (expect.count(unknown) == 0)
        FUZZ_CHECK(zo_getsymbol(unknown) == unknown);
    FUZZ_CHECK(zo_getsymbol(nullptr) == nullptr);

    // Every block of the catalogue's arena is sound.
    for (HeBlock *b = gbZOLocale.arena; b != nullptr; b = b->next) {
        FUZZ_CHECK(b->magic == HE_BLOCK_MAGIC);
        FUZZ_CHECK(b->left <= b->size - sizeof(HeBlock));
    }

    // Now and then unload, so both the first load and a replacing load run.
    if (size > 0 && data[0] == 'U')
        FUZZ_CHECK(zo_setlocale(nullptr, nullptr) == 0);
    return 0;
}
