// SPDX-License-Identifier: MIT
/*
** Sorts and listing.
**
** ssort over int32 elements and assort over pointers to strings, against
** qsort, std::sort and the same Shell sort (same gaps, same comparisons in
** the same order) written inline here with typed exchanges.  Every variant
** calls the same out-of-line counting comparison, so the comparison counts
** are comparable and the inline sort gains nothing from inlining it.
** Each iteration sorts a fresh copy of the same fixed-seed data.
**
** hsPtab over a table of string-keyed symbols: sorted by strcmp against
** table order.
**
** Names: ssort/N/IMPL and assort/N/IMPL (IMPL: zo, inline, qsort,
** std_sort; for ssort also inline_bytes, the inline sort with ssort's
** byte-by-byte exchange); ptab/N/sorted and ptab/N/table.  Counter: cmps
** per sort.
*/
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <zolocale.h>

#include "benchdata.h"

using namespace zobench;

namespace {

uint64_t g_cmps; /* comparisons made by the variant being timed */

__attribute__((noinline)) int int_cmp(const void *a, const void *b)
{
    g_cmps++;
    int32_t x = *static_cast<const int32_t *>(a), y = *static_cast<const int32_t *>(b);
    return (x > y) - (x < y);
}

__attribute__((noinline)) int str_slotcmp(const void *a, const void *b, void *)
{
    g_cmps++;
    return std::strcmp(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
}

int str_qsortcmp(const void *a, const void *b) { return str_slotcmp(a, b, nullptr); }

/* Exchanges: whole typed elements, or byte by byte as ssort must. */
struct TypedSwap {
    template <class T>
    void operator()(T &x, T &y) const { std::swap(x, y); }
};
struct ByteSwap {
    template <class T>
    void operator()(T &x, T &y) const
    {
        char *p = reinterpret_cast<char *>(&x), *q = reinterpret_cast<char *>(&y);
        for (size_t n = 0; n < sizeof(T); n++) {
            char t = p[n];
            p[n] = q[n];
            q[n] = t;
        }
    }
};

/* The library's Shell sort, written out for one element type. */
template <class T, class Cmp, class Swap = TypedSwap>
void inline_shell(T *a, int64_t count, Cmp cmp, Swap swap = Swap())
{
    int64_t h = 1;
    while (h <= count)
        h = 3 * h + 1;
    for (h /= 3; h > 0; h /= 3)
        for (int64_t i = h; i < count; i++)
            for (int64_t j = i - h; j >= 0 && cmp(&a[j], &a[j + h]) > 0; j -= h)
                swap(a[j], a[j + h]);
}

std::vector<int32_t> int_data(size_t n)
{
    std::vector<int32_t> v(n);
    Lcg rng(42);
    for (int32_t &x : v)
        x = static_cast<int32_t>(rng.next());
    return v;
}

/* Strings like catalogue keys: a few made-up words, unique by a counter. */
std::vector<std::string> str_data(size_t n)
{
    static const char *const words[] = {"file", "cannot", "open", "%s", "directory",
                                        "invalid", "option", "read", "error:", "the"};
    std::vector<std::string> v(n);
    Lcg rng(7);
    for (size_t i = 0; i < n; i++) {
        for (uint32_t w = 0, nw = 1 + rng.next() % 5; w < nw; w++)
            v[i] += std::string(words[rng.next() % 10]) + " ";
        v[i] += std::to_string(rng.next() % 100000);
    }
    return v;
}

enum class Impl { zo, inl, inl_bytes, qsort, std_sort };

template <class T, class Sorter>
void run_sort(benchmark::State &state, const std::vector<T> &data, Sorter sorter)
{
    std::vector<T> work(data.size());
    uint64_t cmps = 0;
    for (auto _ : state) {
        std::copy(data.begin(), data.end(), work.begin());
        g_cmps = 0;
        sorter(work.data(), static_cast<int32_t>(work.size()));
        cmps = g_cmps;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(data.size()));
    state.counters["cmps"] = double(cmps);
}

void sort_ints(benchmark::State &state, int64_t n, Impl impl)
{
    const std::vector<int32_t> data = int_data(size_t(n));
    switch (impl) {
    case Impl::zo:
        run_sort(state, data, [](int32_t *a, int32_t c) { ssort(a, c, 4, int_cmp); });
        break;
    case Impl::inl:
        run_sort(state, data, [](int32_t *a, int32_t c) { inline_shell(a, c, int_cmp); });
        break;
    case Impl::inl_bytes:
        run_sort(state, data,
                 [](int32_t *a, int32_t c) { inline_shell(a, c, int_cmp, ByteSwap()); });
        break;
    case Impl::qsort:
        run_sort(state, data, [](int32_t *a, int32_t c) { std::qsort(a, size_t(c), 4, int_cmp); });
        break;
    case Impl::std_sort:
        run_sort(state, data, [](int32_t *a, int32_t c) {
            std::sort(a, a + c, [](const int32_t &x, const int32_t &y) { return int_cmp(&x, &y) < 0; });
        });
        break;
    }
}

void sort_strs(benchmark::State &state, int64_t n, Impl impl)
{
    /* One set of strings per count, so every variant sorts the same memory. */
    static std::map<int64_t, std::vector<std::string>> cache;
    std::vector<std::string> &strings = cache[n];
    if (strings.empty())
        strings = str_data(size_t(n));
    std::vector<const char *> data;
    for (const std::string &s : strings)
        data.push_back(s.c_str());
    switch (impl) {
    case Impl::zo:
        run_sort(state, data, [](const char **a, int32_t c) {
            assort(a, c, int32_t(sizeof(void *)), str_slotcmp, nullptr);
        });
        break;
    case Impl::inl:
        run_sort(state, data, [](const char **a, int32_t c) {
            inline_shell(a, c, [](const char **x, const char **y) { return str_slotcmp(x, y, nullptr); });
        });
        break;
    case Impl::inl_bytes:
        break; /* not registered: assort moves whole slots */
    case Impl::qsort:
        run_sort(state, data, [](const char **a, int32_t c) {
            std::qsort(a, size_t(c), sizeof(void *), str_qsortcmp);
        });
        break;
    case Impl::std_sort:
        run_sort(state, data, [](const char **a, int32_t c) {
            std::sort(a, a + c, [](const char *&x, const char *&y) { return str_slotcmp(&x, &y, nullptr) < 0; });
        });
        break;
    }
}

/* A string-keyed symbol. */
struct Sym {
    const char *key;
};

uint32_t sym_hash(const void *s) { return hash_pjw(static_cast<const Sym *>(s)->key); }
int sym_cmp(const void *a, const void *b)
{
    return std::strcmp(static_cast<const Sym *>(a)->key, static_cast<const Sym *>(b)->key);
}
int sym_visit(void *isym, uintptr_t user)
{
    *reinterpret_cast<uintptr_t *>(user) += reinterpret_cast<uintptr_t>(static_cast<Sym *>(isym)->key);
    return 0;
}

bool g_failed;

void ptab(benchmark::State &state, int64_t n, bool sorted)
{
    std::vector<std::string> keys = str_data(size_t(n));
    HeBlock *arena = nullptr;
    SymTab *tabp = hsMakeTab(&arena, 211, sym_hash, sym_cmp);
    for (const std::string &k : keys) {
        Sym *s = tabp ? static_cast<Sym *>(hsNewSym(tabp, int32_t(sizeof(Sym)))) : nullptr;
        if (s == nullptr) {
            g_failed = true;
            state.SkipWithError("cannot build the table");
            he_free(arena);
            return;
        }
        s->key = k.c_str();
        hsAddSym(tabp, s);
    }
    for (auto _ : state) {
        uintptr_t sum = 0;
        if (hsPtab(tabp, sym_visit, reinterpret_cast<uintptr_t>(&sum), sorted ? sym_cmp : nullptr) != 0) {
            g_failed = true;
            state.SkipWithError("hsPtab failed");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
    he_free(arena);
}

} // namespace

int main(int argc, char **argv)
{
    const std::pair<const char *, Impl> impls[] = {
        {"zo", Impl::zo}, {"inline", Impl::inl}, {"qsort", Impl::qsort}, {"std_sort", Impl::std_sort}};
    for (int64_t n : {int64_t(10000), int64_t(100000)}) {
        for (const auto &im : impls)
            benchmark::RegisterBenchmark(("ssort/" + std::to_string(n) + "/" + im.first).c_str(),
                                         sort_ints, n, im.second)
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ssort/" + std::to_string(n) + "/inline_bytes").c_str(),
                                     sort_ints, n, Impl::inl_bytes)
            ->Unit(benchmark::kMicrosecond);
        for (const auto &im : impls)
            benchmark::RegisterBenchmark(("assort/" + std::to_string(n) + "/" + im.first).c_str(),
                                         sort_strs, n, im.second)
                ->Unit(benchmark::kMicrosecond);
    }
    for (int64_t n : {int64_t(1000), int64_t(10000)})
        for (bool sorted : {true, false})
            benchmark::RegisterBenchmark(
                ("ptab/" + std::to_string(n) + (sorted ? "/sorted" : "/table")).c_str(), ptab, n,
                sorted)
                ->Unit(benchmark::kMicrosecond);
    return zobench::run_benchmarks(argc, argv, g_failed);
}
