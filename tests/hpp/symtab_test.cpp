// SPDX-License-Identifier: MIT
// zo::SymbolTable: typed entries, duplicates, erase and both listings.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "zolocale.hpp"

namespace {

struct Word {
    const char *text;
    int n; // tells entries of the same text apart
};
// Aligned more strictly than the C table's payloads on every target: the
// table keeps it apart from its payload.
struct WideWord {
    alignas(16) const char *text;
    int n;
};
struct WordHash {
    template <class W>
    uint32_t operator()(const W &w) const { return hash_pjw(w.text); }
};
struct WordEq {
    template <class W>
    bool operator()(const W &a, const W &b) const { return std::strcmp(a.text, b.text) == 0; }
};
// Everything in one chain, so that order within a chain shows.
struct OneChain {
    template <class W>
    uint32_t operator()(const W &) const { return 0; }
};
using Table = zo::SymbolTable<Word, WordHash, WordEq>;

template <class W>
std::string texts(const std::vector<W> &ws)
{
    std::string out;
    for (const W &w : ws)
        out += std::string(out.empty() ? "" : " ") + w.text + std::to_string(w.n);
    return out;
}

template <class W, class T>
std::string all_equal(const T &table, const char *text)
{
    std::vector<const W *> ws;
    for (const W &w : table.find_all(W{text, 0}))
        ws.push_back(&w);
    std::vector<W> copies;
    for (const W *w : ws)
        copies.push_back(*w);
    return ws.empty() || ws[0] == table.find(W{text, 0}) ? texts(copies) : "find disagrees";
}

// Both payload layouts: the entry itself, and one that points at it.
template <class W>
class HppSymbolTable : public testing::Test {};
using Layouts = testing::Types<Word, WideWord>;
struct LayoutName {
    template <class W>
    static std::string GetName(int)
    {
        return std::is_same_v<W, Word> ? "payload" : "beside_payload";
    }
};
TYPED_TEST_SUITE(HppSymbolTable, Layouts, LayoutName);

TYPED_TEST(HppSymbolTable, DuplicatesHideOlderEntriesUntilErased)
{
    using Word = TypeParam;
    auto all_equal = [](const auto &table, const char *text) { return ::all_equal<Word>(table, text); };
    zo::Arena arena;
    zo::SymbolTable<Word, WordHash, WordEq> table(arena, 7);
    ASSERT_TRUE(table);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(Word{"a", 0}), nullptr);
    Word *a1 = table.emplace(Word{"a", 1});
    ASSERT_NE(table.emplace("b", 1), nullptr); // an aggregate from its members
    Word *a2 = table.emplace(Word{"a", 2});
    Word *a3 = table.emplace(Word{"a", 3});
    ASSERT_TRUE(a1 && a2 && a3);
    for (Word *w : {a1, a2, a3})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) % alignof(Word), 0u);
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.find(Word{"a", 0}), a3); // the newest
    EXPECT_EQ(all_equal(table, "a"), "a3 a2 a1");
    EXPECT_EQ(all_equal(table, "b"), "b1");
    EXPECT_EQ(all_equal(table, "c"), "");

    table.erase(a3); // the newest: the next one shows
    EXPECT_EQ(table.find(Word{"a", 0}), a2);
    table.erase(a1); // the oldest
    EXPECT_EQ(all_equal(table, "a"), "a2");
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(a3->n, 3); // erased entries stay in the arena
    table.erase(a2);
    EXPECT_EQ(table.find(Word{"a", 0}), nullptr);
    EXPECT_EQ(all_equal(table, "b"), "b1");
}

// erase() goes by the entry's link: an entry whose key was changed
// through the pointer the table gave (so that it now hashes to another
// chain, or to none of the table's) is unlinked all the same; one that
// is not linked in this table is refused, whatever its key now says.
TYPED_TEST(HppSymbolTable, AnEntryWhoseKeyChangedIsErasedByItsLink)
{
    using Word = TypeParam;
    zo::Arena arena;
    zo::SymbolTable<Word, WordHash, WordEq> table(arena, 7), other(arena, 7);
    ASSERT_TRUE(table && other);
    const char *const texts[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    std::vector<Word *> words;
    for (const char *t : texts) {
        words.push_back(table.emplace(Word{t, 1}));
        ASSERT_NE(words.back(), nullptr);
    }
    Word *foreign = other.emplace(Word{"a", 2});
    ASSERT_NE(foreign, nullptr);
    struct Case {
        const char *what;
        Word *entry;
        const char *new_key; // null: the key stays
        bool erased;
    };
    const Case cases[] = {
        {"key changed to another chain", words[0], "zebra", true},
        {"key changed to another linked entry's", words[1], "c", true},
        {"key changed to one of the other table", words[3], "d2", true},
        {"the same entry again", words[0], nullptr, false},
        {"another table's, its key changed to one of this table's", foreign, "e", false},
        {"another table's, equal to an entry of this one", foreign, "f", false},
        {"key unchanged", words[6], nullptr, true},
    };
    std::size_t size = table.size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.new_key != nullptr)
            c.entry->text = c.new_key;
        EXPECT_EQ(table.erase(c.entry), c.erased);
        size -= c.erased ? 1 : 0;
        EXPECT_EQ(table.size(), size);
        for (const Word &w : table)
            EXPECT_NE(&w, c.entry);
    }
    EXPECT_EQ(other.size(), 1u);
    EXPECT_TRUE(other.erase(foreign)); // its own table unlinks it, key changed or not
    EXPECT_EQ(table.find(Word{"c", 0}), words[2]); // the entry that truly holds "c"
}

// A const table gives const entries from every member: find, find_all,
// begin/end and both listings; its iterators are the mutable ones'
// const counterparts.
TYPED_TEST(HppSymbolTable, AConstTableHandsOutConstEntries)
{
    using Word = TypeParam;
    using Table = zo::SymbolTable<Word, WordHash, WordEq>;
    zo::Arena arena;
    Table table(arena, 3);
    ASSERT_TRUE(table);
    Word *mine = table.emplace(Word{"a", 1});
    ASSERT_NE(mine, nullptr);
    const Table &view = table;
    static_assert(std::is_same_v<decltype(view.find(Word{"a", 0})), const Word *>);
    static_assert(std::is_same_v<decltype(table.find(Word{"a", 0})), Word *>);
    static_assert(std::is_same_v<decltype(*view.begin()), const Word &>);
    static_assert(std::is_same_v<decltype(*view.find_all(Word{"a", 0}).begin()), const Word &>);
    static_assert(std::is_same_v<decltype(*table.begin()), Word &>);
    static_assert(std::is_same_v<decltype(view.get()), const SymTab *>);
    static_assert(std::is_convertible_v<typename Table::iterator, typename Table::const_iterator> &&
                  !std::is_convertible_v<typename Table::const_iterator, typename Table::iterator>);
    static_assert(std::is_convertible_v<typename Table::table_iterator, typename Table::const_table_iterator> &&
                  !std::is_convertible_v<typename Table::const_table_iterator, typename Table::table_iterator>);
    EXPECT_EQ(view.find(Word{"a", 0}), mine);
    typename Table::const_table_iterator first = table.begin();
    EXPECT_TRUE(first == view.begin());
    EXPECT_EQ(&*first, mine);
    typename Table::const_iterator same = table.find_all(Word{"a", 0}).begin();
    EXPECT_EQ(&*same, mine);
    int consts = 0;
    auto count_const = [&consts](auto &w) {
        consts += std::is_const_v<std::remove_reference_t<decltype(w)>> ? 1 : 0;
    };
    view.for_each(count_const);
    EXPECT_FALSE(view.for_each_sorted([](const Word &x, const Word &y) { return x.n < y.n; }, count_const));
    EXPECT_EQ(consts, 2);
    table.for_each(count_const);
    EXPECT_FALSE(table.for_each_sorted([](const Word &x, const Word &y) { return x.n < y.n; }, count_const));
    EXPECT_EQ(consts, 2); // the mutable table's entries are not const
    EXPECT_TRUE(table.erase(view.find(Word{"a", 0}))); // erasing is the table's change, not the entry's
}

TYPED_TEST(HppSymbolTable, EntriesEqualToAProbeAcrossOtherKeysOfTheChain)
{
    using Word = TypeParam;
    auto all_equal = [](const auto &table, const char *text) { return ::all_equal<Word>(table, text); };
    zo::Arena arena;
    zo::SymbolTable<Word, OneChain, WordEq> table(arena, 1);
    ASSERT_TRUE(table);
    for (auto w : {Word{"x", 1}, Word{"y", 1}, Word{"x", 2}, Word{"z", 1}, Word{"x", 3}})
        ASSERT_NE(table.emplace(w), nullptr);
    EXPECT_EQ(all_equal(table, "x"), "x3 x2 x1");
    EXPECT_EQ(all_equal(table, "y"), "y1");
    auto range = table.find_all(Word{"x", 0});
    auto it = range.begin();
    EXPECT_EQ((it++)->n, 3);
    EXPECT_EQ(it->n, 2);
}

TYPED_TEST(HppSymbolTable, ListingsInTableOrderAndSorted)
{
    using Word = TypeParam;
    zo::Arena arena;
    zo::SymbolTable<Word, OneChain, WordEq> table(arena, 1);
    ASSERT_TRUE(table);
    // From the chain's head: 2a 2b 3a 3b 1, as the C listing's example.
    for (auto w : {Word{"1", 0}, Word{"3", 2}, Word{"3", 1}, Word{"2", 2}, Word{"2", 1}})
        ASSERT_NE(table.emplace(w), nullptr);
    std::vector<Word> seen;
    table.for_each([&](Word &w) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&w) % alignof(Word), 0u); // in place
        seen.push_back(w);
    });
    EXPECT_EQ(texts(seen), "21 22 31 32 10");

    // A comparison with state, through the per-thread pointer.
    int calls = 0;
    auto by_text = [&calls](const Word &a, const Word &b) {
        calls++;
        return std::strcmp(a.text, b.text) < 0;
    };
    seen.clear();
    EXPECT_FALSE(table.for_each_sorted(by_text, [&](const Word &w) { seen.push_back(w); }));
    EXPECT_EQ(texts(seen), "10 22 21 31 32"); // unstable as the C sort: 2b before 2a
    EXPECT_EQ(calls, 7);

    // A stateless one, made afresh in the callback.
    struct ByTextDown {
        bool operator()(const Word &a, const Word &b) const { return std::strcmp(a.text, b.text) > 0; }
    };
    seen.clear();
    EXPECT_FALSE(table.for_each_sorted(ByTextDown{}, [&](const Word &w) { seen.push_back(w); }));
    EXPECT_EQ(seen.front().text, std::string("3"));
    EXPECT_EQ(seen.back().text, std::string("1"));
}

TEST(HppSymbolTableOrder, TableOrderRunsChainByChain)
{
    // The C listing of the same table is the judge.
    zo::Arena arena;
    Table table(arena, 13);
    ASSERT_TRUE(table);
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta",
                                        "eta", "theta", "iota", "kappa", "lambda", "mu"};
    for (int i = 0; i < 12; i++)
        ASSERT_NE(table.emplace(Word{words[i], i}), nullptr);
    std::vector<const void *> ours, theirs;
    table.for_each([&](Word &w) { ours.push_back(&w); });
    hsPtab(table.get(),
           [](void *isym, uintptr_t user) {
               reinterpret_cast<std::vector<const void *> *>(user)->push_back(isym);
               return 0;
           },
           reinterpret_cast<uintptr_t>(&theirs), nullptr);
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours.size(), 12u);
}

TEST(HppSymbolTableFailure, AFailedTableIsFalseAndTheArenaUnchanged)
{
    zo::Arena arena;
    ASSERT_NE(arena.allocate(8), nullptr);
    uint32_t total = arena.total_size();
    Table table(arena, INT32_MAX); // chain heads beyond any block
    EXPECT_FALSE(table);
    EXPECT_EQ(table.get(), nullptr);
    // The C call leaves what the arena does for a request too large: at
    // most one largest block more.
    EXPECT_LE(arena.total_size(), total + HE_BLOCK_MAX);
}

TEST(HppSymbolTableErase, AnEntryNotLinkedIsRefusedAndSizeNeverWraps)
{
    zo::Arena arena;
    Table table(arena, 3), other(arena, 3);
    ASSERT_TRUE(table && other);
    Word *a = table.emplace(Word{"a", 1});
    Word *b = table.emplace(Word{"b", 1});
    Word *foreign = other.emplace(Word{"a", 9});
    ASSERT_TRUE(a && b && foreign);
    EXPECT_TRUE(table.erase(a));
    EXPECT_FALSE(table.erase(a)); // twice
    EXPECT_FALSE(table.erase(foreign)); // another table's, equal to an entry of this one
    EXPECT_FALSE(table.erase(nullptr));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(other.size(), 1u);
    EXPECT_EQ(other.find(Word{"a", 0}), foreign);
    EXPECT_TRUE(table.erase(b));
    EXPECT_FALSE(table.erase(b));
    EXPECT_EQ(table.size(), 0u);
    EXPECT_TRUE(table.empty());
    int visits = 0;
    EXPECT_FALSE(table.for_each_sorted([](const Word &x, const Word &y) { return x.n < y.n; },
                                       [&visits](Word &) { visits++; }));
    EXPECT_EQ(visits, 0);
}

TEST(HppSymbolTableMembers, RangeEmptyContainsClearAndProbesOfAnotherType)
{
    // Entries keyed by a const char *, found by a std::string_view that
    // is not NUL-terminated: Hash and Eq take both.
    struct Entry {
        const char *name;
        int value;
    };
    struct Hash {
        uint32_t operator()(const Entry &e) const { return (*this)(std::string_view(e.name)); }
        uint32_t operator()(std::string_view s) const
        {
            uint32_t h = 0;
            for (char c : s)
                h = h * 31 + static_cast<unsigned char>(c);
            return h;
        }
    };
    struct Eq {
        bool operator()(const Entry &a, const Entry &b) const { return std::strcmp(a.name, b.name) == 0; }
        bool operator()(std::string_view s, const Entry &e) const { return s == e.name; }
    };
    zo::Arena arena;
    zo::SymbolTable<Entry, Hash, Eq> table(arena, 5);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.begin(), table.end());
    const char *const names[] = {"red", "green", "blue", "cyan", "magenta", "yellow", "black"};
    for (int i = 0; i < 7; i++)
        ASSERT_NE(table.emplace(Entry{names[i], i}), nullptr);
    EXPECT_FALSE(table.empty());

    std::string_view text = "bluegreen";
    const Entry *blue = table.find(text.substr(0, 4));
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->value, 2);
    EXPECT_EQ(table.find(Entry{"blue", 0}), blue);
    EXPECT_TRUE(table.contains(text.substr(4)));
    EXPECT_FALSE(table.contains(std::string_view("gree")));
    EXPECT_FALSE(table.contains(Entry{"white", 0}));

    // begin/end walk exactly what for_each visits, in its order (here
    // through a const visitor).
    std::vector<const Entry *> walked, visited;
    for (Entry &e : table)
        walked.push_back(&e);
    const auto visit = [&visited](Entry &e) { visited.push_back(&e); };
    table.for_each(visit);
    EXPECT_EQ(walked, visited);
    EXPECT_EQ(walked.size(), 7u);

    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.begin(), table.end());
    EXPECT_FALSE(table.contains(std::string_view("red")));
    EXPECT_EQ(blue->value, 2); // the memory stays in the arena
    ASSERT_NE(table.emplace(Entry{"red", 10}), nullptr); // and the table is usable
    EXPECT_EQ(table.find(std::string_view("red"))->value, 10);
}

} // namespace
