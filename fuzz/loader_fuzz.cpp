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
// An input that starts with 'D' is a declared file: the declaration line,
// then the rest of the input with its first eight bytes 0xfe grown into
// 5000 bytes each, so that lines longer than the loader's chunk come up.
// Such a file (and any input that starts with the declaration itself) is
// read by the independent reading of declared files here: whole lines,
// escapes, plural forms, the first #plural line; every entry's key, forms
// and rule must come out of the four lookups as that reading has them.
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hex.h"
#include "catindex.h"
#include "catload.h"
#include "plural.h"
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

// ---- declared files ---------------------------------------------------

static const char kDeclaration[] = "#zolocale escapes";

// Whether the file's first line is the declaration, LF or CR LF after it.
static bool is_declared(const std::string &file)
{
    size_t lf = file.find('\n');
    if (lf == std::string::npos)
        return false;
    std::string first = file.substr(0, lf);
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    return first == kDeclaration;
}

// The lines of a declared file: split at each LF, the text up to a NUL,
// a CR before the LF dropped.
static std::vector<std::string> declared_lines(const std::string &file)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t lf = file.find('\n', pos);
        size_t end = lf == std::string::npos ? file.size() : lf;
        std::string line = file.substr(pos, end - pos);
        if (lf != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line.substr(0, line.find('\0')));
        pos = lf == std::string::npos ? file.size() : lf + 1;
    }
    return out;
}

// Decode the escapes of a text; false on a malformed one.
static bool unescape(const std::string &in, std::string &out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); i++) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i == in.size())
            return false;
        switch (in[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '|': out += '\0'; break;
        case 'x': {
            if (i + 2 >= in.size())
                return false;
            int hi = zocat::hex_value(in[i + 1]), lo = zocat::hex_value(in[i + 2]);
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                return false;
            out += char(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

// The closing quote q from i on; in a declared file a backslash takes the
// byte after it.
static size_t close_of(const std::string &t, size_t i, char q, bool declared)
{
    for (; i < t.size(); i++) {
        if (t[i] == q)
            return i;
        if (declared && t[i] == '\\')
            i++;
    }
    return std::string::npos;
}

// The entry of one line, read by the file format's rules; false when the
// line is ignored.  In a declared file keys and values are decoded, and
// the key is the part before its first boundary (value: the forms, NUL
// between them).
static bool entry_of(const std::string &line, std::string &key, std::string &value,
                     bool declared)
{
    if (line.empty() || line[0] == '#')
        return false;
    size_t i = line.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos)
        return false;
    size_t sep;
    if (line[i] == '"' || line[i] == '\'') {
        size_t close = close_of(line, i + 1, line[i], declared);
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
        size_t close = close_of(line, v + 1, line[v], declared);
        if (close == std::string::npos)
            return false;
        value = line.substr(v + 1, close - v - 1);
    } else {
        value = line.substr(v, line.find_first_of("\r\n", v) - v);
    }
    if (!declared)
        return true;
    std::string fullkey, raw = value;
    if (!unescape(key, fullkey) || !unescape(raw, value))
        return false;
    key = fullkey.substr(0, fullkey.find('\0'));
    return !key.empty();
}

static std::vector<std::string> forms_of(const std::string &value)
{
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t nul = value.find('\0', pos);
        out.push_back(value.substr(pos, nul == std::string::npos ? std::string::npos : nul - pos));
        if (nul == std::string::npos)
            return out;
        pos = nul + 1;
    }
}

// The counts tried on each plural entry.
static const unsigned long kCounts[] = {0, 1, 2, 3, 4, 5, 11, 12, 21, 22, 25, 100, 101, 102, 111,
                                        1000, 1000001, 4294967295ul, ~0ul};

// The <inttypes.h> printf macros by name, as this platform spells them.
static const std::map<std::string, std::string> &pri_names()
{
    static const std::map<std::string, std::string> names = [] {
        std::map<std::string, std::string> m;
#define ZO_PRI_SET(c)                                                                          \
    m["PRI" #c "8"] = PRI##c##8, m["PRI" #c "16"] = PRI##c##16, m["PRI" #c "32"] = PRI##c##32, \
    m["PRI" #c "64"] = PRI##c##64, m["PRI" #c "LEAST8"] = PRI##c##LEAST8,                      \
    m["PRI" #c "LEAST16"] = PRI##c##LEAST16, m["PRI" #c "LEAST32"] = PRI##c##LEAST32,          \
    m["PRI" #c "LEAST64"] = PRI##c##LEAST64, m["PRI" #c "FAST8"] = PRI##c##FAST8,              \
    m["PRI" #c "FAST16"] = PRI##c##FAST16, m["PRI" #c "FAST32"] = PRI##c##FAST32,              \
    m["PRI" #c "FAST64"] = PRI##c##FAST64, m["PRI" #c "MAX"] = PRI##c##MAX,                    \
    m["PRI" #c "PTR"] = PRI##c##PTR
        ZO_PRI_SET(d); ZO_PRI_SET(i); ZO_PRI_SET(o); ZO_PRI_SET(u); ZO_PRI_SET(x); ZO_PRI_SET(X);
#undef ZO_PRI_SET
        return m;
    }();
    return names;
}

// A text of a file with the #zolocale inttypes line: each "<name>" of a
// known macro where a directive's conversion stands (after '%', an
// argument number, flags, width and precision) becomes its expansion.
static std::string expand_macros(const std::string &t)
{
    std::string out;
    size_t i = 0;
    auto digits = [&](size_t k) {
        while (k < t.size() && t[k] >= '0' && t[k] <= '9')
            k++;
        return k;
    };
    auto count = [&](size_t k) { // digits, or '*' with an optional "N$"
        if (k < t.size() && t[k] == '*') {
            size_t d = digits(k + 1);
            return d > k + 1 && d < t.size() && t[d] == '$' ? d + 1 : k + 1;
        }
        return digits(k);
    };
    while (i < t.size()) {
        if (t[i] != '%') {
            out += t[i++];
            continue;
        }
        if (i + 1 < t.size() && t[i + 1] == '%') {
            out += "%%";
            i += 2;
            continue;
        }
        size_t k = digits(i + 1);
        k = k > i + 1 && k < t.size() && t[k] == '$' ? k + 1 : i + 1;
        while (k < t.size() && std::string("-+ #0'I").find(t[k]) != std::string::npos)
            k++;
        k = count(k);
        if (k < t.size() && t[k] == '.')
            k = count(k + 1);
        size_t close = k < t.size() && t[k] == '<' ? t.find('>', k) : std::string::npos;
        auto it = close == std::string::npos ? pri_names().end()
                                             : pri_names().find(t.substr(k + 1, close - k - 1));
        if (it == pri_names().end()) {
            out += t[i++];
            continue;
        }
        out += t.substr(i, k - i) + it->second;
        i = close + 1;
    }
    return out;
}

// A declared file against its independent reading.
static void check_declared(const std::string &file)
{
    std::map<std::string, std::string> expect;
    size_t expect_count = 0;
    bool have_rule = false;
    std::string rule;
    std::vector<std::string> lines = declared_lines(file);
    // the second line, whole (no NUL cut short) and nothing else, expands the macros
    size_t second = file.find('\n') + 1, lf = file.find('\n', second);
    std::string head = lf == std::string::npos ? "" : file.substr(second, lf - second);
    if (!head.empty() && head.back() == '\r')
        head.pop_back();
    bool inttypes = head == "#zolocale inttypes";
    for (size_t i = 1; i < lines.size(); i++) {
        const std::string &line = lines[i];
        std::string key, value;
        if (!have_rule && line.compare(0, 8, "#plural ") == 0) {
            have_rule = true;
            rule = line.substr(8);
        } else if (entry_of(line, key, value, true)) {
            if (inttypes) {
                key = expand_macros(key);
                value = expand_macros(value);
            }
            expect[key] = value;
            expect_count++;
        }
    }
    ZoPlural p;
    if (!have_rule || zo_plural_compile(&p, rule.data(), rule.size(), nullptr) != ZO_PLURAL_OK)
        memset(&p, 0, sizeof p);

    SymTab *tabp = gbZOLocale.table;
    FUZZ_CHECK(static_cast<size_t>(tabp->nSyms) == expect_count);
    ZoIndex ix = {};
    FUZZ_CHECK(zo_index_build(&ix, tabp) == 0);
    for (const auto &kv : expect) {
        const char *k = kv.first.c_str();
        const char *v = zo_getsymbol(k);
        FUZZ_CHECK(v != k);
        const MsgEntry *e = chain_answer(tabp, k);
        FUZZ_CHECK(e != nullptr && e->value == v && zo_index_find(&ix, k) == e);
        FUZZ_CHECK(e->value == e->key + strlen(e->key) + 1);
        std::vector<std::string> forms = forms_of(kv.second);
        FUZZ_CHECK(zo_entry_is_plural(e) == (forms.size() > 1));
        if (zo_entry_is_plural(e))
            FUZZ_CHECK(std::string(e->value, zo_entry_forms_size(e)) == kv.second);
        FUZZ_CHECK(forms[0] == v);
        for (unsigned long n : kCounts) {
            unsigned long f = zo_plural_eval(&p, n);
            const std::string &want = f < forms.size() ? forms[f] : forms[0];
            const char *got = zo_ngetsymbol(k, "other", n);
            FUZZ_CHECK(want == got);
            FUZZ_CHECK(got >= e->value && got <= e->value + kv.second.size());
        }
        // A context: the key split at its first and at its last 0x04.
        size_t first = kv.first.find('\x04'), last = kv.first.rfind('\x04');
        for (size_t at : {first, last}) {
            if (at == std::string::npos)
                continue;
            std::string ctx = kv.first.substr(0, at), rest = kv.first.substr(at + 1);
            FUZZ_CHECK(zo_pgetsymbol(ctx.c_str(), rest.c_str()) == v);
            FUZZ_CHECK(zo_npgetsymbol(ctx.c_str(), rest.c_str(), "x", 1) ==
                       zo_ngetsymbol(k, "x", 1));
            for (const std::string &miss : rest.empty() ? std::vector<std::string>() : near_misses(rest)) {
                std::string joined = ctx + '\x04' + miss;
                const char *want = expect.count(joined) ? zo_getsymbol(joined.c_str()) : miss.c_str();
                FUZZ_CHECK(zo_pgetsymbol(ctx.c_str(), miss.c_str()) == want);
            }
        }
        const char *none = "\x02none";
        if (expect.count(kv.first + '\x04' + none) == 0) {
            FUZZ_CHECK(zo_pgetsymbol(k, none) == none);
            FUZZ_CHECK(zo_npgetsymbol(k, none, "x", 2)[0] == 'x');
        }
    }
    zo_index_release(&ix);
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
    if (size > 0 && data[0] == 'D') {
        file = std::string(kDeclaration) + "\n";
        int grown = 0;
        for (size_t i = 1; i < size; i++)
            if (data[i] == 0xfe && grown < 8) {
                file.append(5000, 'x');
                grown++;
            } else {
                file += char(data[i]);
            }
    }
    // A file that begins with the .mo magic number is a .mo file (fuzz_mo's)
    if (file.compare(0, 4, "\xde\x12\x04\x95") == 0 || file.compare(0, 4, "\x95\x04\x12\xde") == 0)
        return 0;
    fuzz_write_catalogue(file);

    FUZZ_CHECK(zo_setlocale("fz", "xx") == 0);
    FUZZ_CHECK(strcmp(zo_getlocale(), "xx") == 0);
    SymTab *tabp = gbZOLocale.table;
    FUZZ_CHECK(tabp != nullptr && tabp->nBuckets == 211);
    if (is_declared(file)) {
        check_declared(file);
        return 0;
    }

    // The independent reading: count and last value of every key.
    std::map<std::string, std::string> expect;
    size_t expect_count = 0;
    for (const std::string &line : reads_of(file)) {
        std::string key, value;
        if (entry_of(line, key, value, false)) {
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
