// SPDX-License-Identifier: MIT
// Fuzz target: symbol-table operation sequences.
//
// Each input makes a table (chain count from the input) and runs adds,
// re-adds of unlinked symbols, deletes, finds, next-walks and listings in
// both orders against a model: a multimap from key to its linked symbols,
// newest first, and every chain's links in order from its head.  Keys come
// from a small range so that equal keys and shared chains are common, and
// hash values reach 2^31 and above.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "fuzz_support.h"
#include "zolocale.h"

namespace {

struct Sym {
    uint32_t key;
    uint32_t serial;
};

// Multiplied so that keys spread over the chains and reach the top bit.
uint32_t sym_hash(const void *isym)
{
    return static_cast<const Sym *>(isym)->key * 0x9E3779B1u;
}

int sym_cmp(const void *a, const void *b)
{
    uint32_t x = static_cast<const Sym *>(a)->key, y = static_cast<const Sym *>(b)->key;
    return x < y ? -1 : x > y;
}

struct Model {
    uint32_t nBuckets;
    std::vector<std::vector<Sym *>> chains;   // each from its head
    std::map<uint32_t, std::vector<Sym *>> by_key; // newest first
    std::vector<Sym *> linked, unlinked;
    size_t count = 0;

    size_t chain_of(const Sym *s) const { return sym_hash(s) % nBuckets; }
    void link(Sym *s)
    {
        std::vector<Sym *> &c = chains[chain_of(s)];
        c.insert(c.begin(), s);
        std::vector<Sym *> &k = by_key[s->key];
        k.insert(k.begin(), s);
        linked.push_back(s);
        count++;
    }
    void unlink(size_t i)
    {
        Sym *s = linked[i];
        std::vector<Sym *> &c = chains[chain_of(s)];
        c.erase(std::find(c.begin(), c.end(), s));
        std::vector<Sym *> &k = by_key[s->key];
        k.erase(std::find(k.begin(), k.end(), s));
        linked.erase(linked.begin() + long(i));
        unlinked.push_back(s);
        count--;
    }
};

int collect(void *isym, uintptr_t user)
{
    reinterpret_cast<std::vector<Sym *> *>(user)->push_back(static_cast<Sym *>(isym));
    return 0;
}

void check_listings(SymTab *tabp, const Model &m, bool second_name)
{
    auto list = second_name ? dumpHash : hsPtab;
    std::vector<Sym *> seen;
    FUZZ_CHECK(list(tabp, collect, reinterpret_cast<uintptr_t>(&seen), nullptr) == 0);
    std::vector<Sym *> expect;
    for (const std::vector<Sym *> &c : m.chains)
        expect.insert(expect.end(), c.begin(), c.end());
    FUZZ_CHECK(seen == expect);

    std::vector<Sym *> sorted;
    FUZZ_CHECK(list(tabp, collect, reinterpret_cast<uintptr_t>(&sorted), sym_cmp) == 0);
    FUZZ_CHECK(sorted.size() == expect.size());
    for (size_t i = 1; i < sorted.size(); i++)
        FUZZ_CHECK(sorted[i - 1]->key <= sorted[i]->key);
    std::sort(sorted.begin(), sorted.end());
    std::sort(expect.begin(), expect.end());
    FUZZ_CHECK(sorted == expect);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ByteReader in = {data, size};
    HeBlock *arena = nullptr;
    int32_t asked = int32_t(in.u8() % 12) - 2; // -2..9; 0 or less means 127
    SymTab *tabp = hsMakeTab(&arena, asked, sym_hash, sym_cmp);
    FUZZ_CHECK(tabp != nullptr);
    Model m;
    m.nBuckets = asked > 0 ? uint32_t(asked) : 127;
    FUZZ_CHECK(tabp->nBuckets == int32_t(m.nBuckets) && tabp->nSyms == 0);
    m.chains.resize(m.nBuckets);
    uint32_t serial = 0;

    for (int steps = 0; !in.done() && steps < 3000; steps++) {
        uint8_t op = in.u8();
        uint32_t key = in.u8() % 24;
        switch (op % 8) {
        case 0: case 1: { // a new symbol, payload size from the input
            if (m.linked.size() + m.unlinked.size() >= 2000)
                break;
            int32_t size = int32_t(sizeof(Sym)) + int32_t(in.u8() % 40);
            Sym *s = static_cast<Sym *>(hsNewSym(tabp, size));
            FUZZ_CHECK(s != nullptr);
            for (int32_t i = 0; i < size; i++)
                FUZZ_CHECK(reinterpret_cast<char *>(s)[i] == 0);
            FUZZ_CHECK(tabp->nSyms == int32_t(m.count)); // not counted yet
            s->key = key;
            s->serial = ++serial;
            FUZZ_CHECK(hsAddSym(tabp, s) == s);
            m.link(s);
            break;
        }
        case 2: // link an unlinked symbol again
            if (!m.unlinked.empty()) {
                size_t i = key % m.unlinked.size();
                Sym *s = m.unlinked[i];
                m.unlinked.erase(m.unlinked.begin() + long(i));
                FUZZ_CHECK(hsAddSym(tabp, s) == s);
                m.link(s);
            }
            break;
        case 3: // unlink
            if (!m.linked.empty()) {
                size_t i = (key | uint32_t(in.u8()) << 5) % m.linked.size();
                hsDelSym(tabp, m.linked[i]);
                m.unlink(i);
            }
            break;
        case 4: { // find with a probe on the stack
            Sym probe = {key, 0};
            auto it = m.by_key.find(key);
            Sym *expect = it == m.by_key.end() || it->second.empty() ? nullptr : it->second[0];
            FUZZ_CHECK(hsFindSym(tabp, &probe) == expect);
            break;
        }
        case 5: // walk the equal keys with hsNextSym
            if (!m.linked.empty()) {
                Sym *s = m.linked[(key | uint32_t(in.u8()) << 5) % m.linked.size()];
                const std::vector<Sym *> &c = m.chains[m.chain_of(s)];
                auto pos = std::find(c.begin(), c.end(), s);
                auto later = std::find_if(pos + 1, c.end(),
                                          [&](const Sym *t) { return t->key == s->key; });
                FUZZ_CHECK(hsNextSym(tabp, s) == (later == c.end() ? nullptr : *later));
            }
            break;
        case 6:
            check_listings(tabp, m, key & 1);
            break;
        default: // the two calls that do nothing
            if (!m.linked.empty())
                hsFreeSym(tabp, m.linked[0]);
            hsDropTab(tabp);
            break;
        }
        FUZZ_CHECK(tabp->nSyms == int32_t(m.count));
    }
    check_listings(tabp, m, false);
    for (const auto &kv : m.by_key) { // every key's symbols, newest first
        Sym probe = {kv.first, 0};
        void *s = hsFindSym(tabp, &probe);
        for (Sym *want : kv.second) {
            FUZZ_CHECK(s == want);
            s = hsNextSym(tabp, s);
        }
        FUZZ_CHECK(s == nullptr);
    }
    he_free(arena);
    return 0;
}
