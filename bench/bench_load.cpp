// SPDX-License-Identifier: MIT
/*
** Loads: zo_setlocale against the floor that its stream input allows (an
** fopen "rb" + fgets pass over the same file into a 2048-byte buffer with
** the limit 2047, doing nothing with the lines) and against a hand-written
** loader: std::ifstream + std::getline + unordered_map, split at the first
** '=' (comments and lines without '=' skipped).
**
** The same entries as a declared catalogue (CATALOGUE-declared) are loaded
** as load/CATALOGUE/declared, timed per line of the plain file.
**
** Names: load/CATALOGUE/IMPL, IMPL one of zo, declared, fgets, ifstream.  Counters:
** lines and file_bytes (per file), and bytes_per_file_byte: for zo the arena's
** he_total_size, for ifstream what the map and its strings took from
** malloc (a counting allocator), each divided by the file's size.
*/
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>

#include <zolocale.h>

#include "benchdata.h"

using namespace zobench;

namespace {

/* Counts what malloc really hands out: usable size plus its size word. */
size_t g_heap_bytes;

template <class T>
struct CountingAlloc {
    using value_type = T;
    CountingAlloc() = default;
    template <class U>
    CountingAlloc(const CountingAlloc<U> &) {}
    T *allocate(size_t n)
    {
        void *p = std::malloc(n * sizeof(T));
        if (p == nullptr)
            throw std::bad_alloc();
        g_heap_bytes += malloc_usable_size(p) + sizeof(size_t);
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t)
    {
        g_heap_bytes -= malloc_usable_size(p) + sizeof(size_t);
        std::free(p);
    }
    template <class U>
    bool operator==(const CountingAlloc<U> &) const { return true; }
    template <class U>
    bool operator!=(const CountingAlloc<U> &) const { return false; }
};

using CString = std::basic_string<char, std::char_traits<char>, CountingAlloc<char>>;
struct CHash {
    size_t operator()(const CString &s) const
    {
        return std::hash<std::string_view>()(std::string_view(s.data(), s.size()));
    }
};
using CountedMap = std::unordered_map<CString, CString, CHash, std::equal_to<CString>,
                                      CountingAlloc<std::pair<const CString, CString>>>;
using PlainMap = std::unordered_map<std::string, std::string>;

/* The loader an application might write instead of ours. */
template <class Map>
size_t ifstream_load(const std::string &path, Map &map)
{
    std::ifstream f(path, std::ios::binary);
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        map[typename Map::key_type(line.data(), eq)] =
            typename Map::mapped_type(line.data() + eq + 1, line.size() - eq - 1);
    }
    return map.size();
}

bool g_failed;

/* zo_setlocale of the catalogue file, per line of NAME's plain file. */
void load_zo(benchmark::State &state, std::string name, std::string file)
{
    FileStats st = file_stats(cat_path(name));
    for (auto _ : state)
        if (zo_setlocale(file.c_str(), "de") != 0) {
            g_failed = true;
            state.SkipWithError(("zo_setlocale failed for " + file).c_str());
            return;
        }
    state.SetItemsProcessed(state.iterations() * int64_t(st.lines));
    state.counters["lines"] = double(st.lines);
    state.counters["file_bytes"] = double(st.bytes);
    state.counters["bytes_per_file_byte"] =
        double(he_total_size(gbZOLocale.arena)) / double(st.bytes);
    zo_setlocale(nullptr, nullptr);
}

void load_fgets(benchmark::State &state, std::string name)
{
    static char buf[2048];
    std::string path = cat_path(name);
    FileStats st = file_stats(path);
    for (auto _ : state) {
        FILE *fp = std::fopen(path.c_str(), "rb");
        if (fp == nullptr) {
            g_failed = true;
            state.SkipWithError(("cannot open " + path).c_str());
            return;
        }
        while (!std::feof(fp) && std::fgets(buf, 2047, fp) != nullptr)
            benchmark::DoNotOptimize(buf);
        std::fclose(fp);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(st.lines));
    state.counters["lines"] = double(st.lines);
}

void load_ifstream(benchmark::State &state, std::string name)
{
    std::string path = cat_path(name);
    FileStats st = file_stats(path);
    for (auto _ : state) {
        PlainMap map;
        benchmark::DoNotOptimize(ifstream_load(path, map));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(st.lines));
    state.counters["lines"] = double(st.lines);
    {
        g_heap_bytes = 0;
        CountedMap map;
        ifstream_load(path, map);
        state.counters["bytes_per_file_byte"] = double(g_heap_bytes) / double(st.bytes);
    }
}

} // namespace

int main(int argc, char **argv)
{
    zo_setlocale_env(cat_dir().c_str());
    for (const Catalog &c : catalogs()) {
        /* Real catalogues and the large synthetic one; the synthetic lookup
           catalogues too when there is no real one. */
        if (c.kind == "synthetic") {
            bool any_real = false;
            for (const Catalog &r : catalogs())
                any_real = any_real || r.kind == "real";
            if (any_real)
                continue;
        }
        std::string base = "load/" + c.name + "/";
        benchmark::RegisterBenchmark((base + "zo").c_str(), load_zo, c.name, c.name);
        benchmark::RegisterBenchmark((base + "declared").c_str(), load_zo, c.name,
                                     c.name + "-declared");
        benchmark::RegisterBenchmark((base + "fgets").c_str(), load_fgets, c.name);
        benchmark::RegisterBenchmark((base + "ifstream").c_str(), load_ifstream, c.name);
    }
    return zobench::run_benchmarks(argc, argv, g_failed);
}
