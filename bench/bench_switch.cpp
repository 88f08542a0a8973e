// SPDX-License-Identifier: MIT
/*
** Catalogues by name and locale lists, each against the call of one
** catalogue that it builds on, in the same run:
**
**   dhit/CATALOGUE/d      zo_dgetsymbol hits in the catalogue bound by name
**   dhit/CATALOGUE/plain  zo_getsymbol hits in the same file as the default
**                         catalogue (the same keys in the same order)
**   chain/CATALOGUE/two   misses in a catalogue whose list reaches two files
**                         (de_AT, a copy of the catalogue, and de): every
**                         miss walks both tables
**   chain/CATALOGUE/one   the same misses in the catalogue of de alone
**   switch/K/list         zo_switchlocale("de") with K catalogues bound (the
**                         real ones, then the synthetic ones) and nothing
**                         else, each run followed by zo_collect, which frees
**                         what it replaced
**   switch/K/loads        zo_setlocale of the same K files one after the
**                         other (each load frees the previous catalogue)
**   dname/B               zo_dgetsymbol hits in syn1000 (or the first
**                         catalogue) bound after B others whose names share
**                         its first bytes: the name is looked up among the
**                         bound ones in the order of their binding
**
** The switch benchmarks run first, while only their catalogues are bound:
** a switch loads every bound catalogue.  The counter "bound" is the number
** of catalogues bound while a benchmark ran.
**
** Misses are the keys with one byte put in front, as in bench_lookup.  The
** catalogues are those of the data directory (benchdata.h) that are looked
** up; the chain's files are made in a temporary directory.
*/
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <zolocale.h>

#include "benchdata.h"

using namespace zobench;

namespace {

struct Keys {
    std::vector<std::string> keys, misses;
    std::vector<const char *> hit, miss; /* shuffled */
};

std::string g_tmp; /* NAME.de and NAME.de_AT for the chains, sw/ for the switches */
bool g_failed;
std::set<std::string> g_bound; /* every name bound so far */

int32_t bind(const std::string &name, const std::string &dir)
{
    g_bound.insert(name);
    return zo_bindcatalog(name.c_str(), dir.c_str());
}

Keys keys_of(const std::string &name)
{
    Keys k;
    k.keys = read_keys(name);
    for (const std::string &key : k.keys)
        k.misses.push_back("\x7f" + key);
    for (size_t i = 0; i < k.keys.size(); i++) {
        k.hit.push_back(k.keys[i].c_str());
        k.miss.push_back(k.misses[i].c_str());
    }
    shuffle(k.hit, 1);
    shuffle(k.miss, 2);
    return k;
}

void fail(benchmark::State &state, const std::string &why)
{
    g_failed = true;
    state.SkipWithError(why.c_str());
}

bool copy(const std::string &from, const std::string &to)
{
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

/* Hits through the name (d) or as the default catalogue (plain). */
void dhit(benchmark::State &state, std::string name, bool by_name)
{
    Keys k = keys_of(name);
    zo_setlocale_env(cat_dir().c_str());
    if (bind(name, cat_dir()) != 0 || zo_switchlocale("de") != 0 ||
        zo_setlocale(name.c_str(), "de") != 0)
        return fail(state, "cannot load " + name);
    for (const char *key : k.hit)
        if (zo_getsymbol(key) == key ||
            std::strcmp(zo_dgetsymbol(name.c_str(), key), zo_getsymbol(key)) != 0)
            return fail(state, "the bound and the default catalogue differ on a key of " + name);
    size_t i = 0, n = k.hit.size();
    const char *cname = name.c_str();
    if (by_name) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(zo_dgetsymbol(cname, k.hit[i]));
            if (++i == n)
                i = 0;
        }
    } else {
        for (auto _ : state) {
            benchmark::DoNotOptimize(zo_getsymbol(k.hit[i]));
            if (++i == n)
                i = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["entries"] = static_cast<double>(n);
    state.counters["bound"] = static_cast<double>(g_bound.size());
    zo_setlocale(nullptr, nullptr);
}

/* Hits in the catalogue `name` (file NAME.de of the data) bound under a
** name of its own after `others` further catalogues (without files). */
void dname(benchmark::State &state, std::string name, size_t others)
{
    Keys k = keys_of(name);
    std::string target = "n-target-" + std::to_string(others);
    for (size_t i = 0; i < others; i++)
        if (bind("n-other-" + std::to_string(i), g_tmp + "/none") != 0)
            return fail(state, "cannot bind another catalogue");
    if (!copy(cat_path(name), g_tmp + "/names/" + target + ".de") ||
        bind(target, g_tmp + "/names") != 0 || zo_switchlocale("de") != 0)
        return fail(state, "cannot load " + name + " as " + target);
    const char *cname = target.c_str();
    for (const char *key : k.hit)
        if (zo_dgetsymbol(cname, key) == key)
            return fail(state, "a key of " + name + " was not found");
    size_t i = 0, n = k.hit.size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(zo_dgetsymbol(cname, k.hit[i]));
        if (++i == n)
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["entries"] = static_cast<double>(n);
    state.counters["bound"] = static_cast<double>(g_bound.size());
}

/* Misses in the bound catalogue NAME of the chain's directory, along list. */
void chain_miss(benchmark::State &state, std::string name, const char *list)
{
    Keys k = keys_of(name);
    if (bind(name, g_tmp) != 0 || zo_switchlocale(list) != 0)
        return fail(state, "cannot load " + name + " along " + list);
    const char *cname = name.c_str();
    for (const char *m : k.miss)
        if (zo_dgetsymbol(cname, m) != m)
            return fail(state, "a miss was found in " + name);
    size_t i = 0, n = k.miss.size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(zo_dgetsymbol(cname, k.miss[i]));
        if (++i == n)
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["entries"] = static_cast<double>(n);
}

/* The catalogues the switch benchmarks bind: switch/K takes the first K. */
std::vector<std::string> g_switched;

void switch_list(benchmark::State &state, size_t count)
{
    /* The switch benchmarks run first, K growing: the first K are bound
    ** now, and no other catalogue is. */
    for (size_t i = 0; i < count; i++)
        if (bind("K-" + g_switched[i], g_tmp + "/sw") != 0)
            return fail(state, "cannot bind " + g_switched[i]);
    for (auto _ : state) {
        if (zo_switchlocale("de") != 0)
            return fail(state, "zo_switchlocale failed");
        zo_collect();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["catalogues"] = static_cast<double>(count);
    state.counters["bound"] = static_cast<double>(g_bound.size());
}

void switch_loads(benchmark::State &state, size_t count)
{
    zo_setlocale_env((g_tmp + "/sw").c_str());
    for (auto _ : state)
        for (size_t i = 0; i < count; i++)
            if (zo_setlocale(("K-" + g_switched[i]).c_str(), "de") != 0)
                return fail(state, "zo_setlocale failed for " + g_switched[i]);
    zo_setlocale(nullptr, nullptr);
    state.SetItemsProcessed(state.iterations());
    state.counters["catalogues"] = static_cast<double>(count);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<Catalog> looked_up;
    for (const Catalog &c : catalogs())
        if (c.kind != "load")
            looked_up.push_back(c);
    char tmpl[] = "/tmp/zolocale-bench.XXXXXX";
    if (!looked_up.empty()) {
        if (mkdtemp(tmpl) == nullptr) {
            std::perror("mkdtemp");
            return 1;
        }
        g_tmp = tmpl;
        std::filesystem::create_directories(g_tmp + "/sw");
        std::filesystem::create_directories(g_tmp + "/names");
        std::filesystem::create_directories(g_tmp + "/none");
    }
    /* The real catalogues first, then the synthetic ones. */
    for (const char *kind : {"real", "synthetic"})
        for (const Catalog &c : looked_up)
            if (c.kind == kind)
                g_switched.push_back(c.name);
    for (const Catalog &c : looked_up) {
        std::string file = cat_path(c.name);
        if (!copy(file, g_tmp + "/" + c.name + ".de") ||
            !copy(file, g_tmp + "/" + c.name + ".de_AT") ||
            !copy(file, g_tmp + "/sw/K-" + c.name + ".de")) {
            std::fprintf(stderr, "bench_switch: cannot copy %s\n", file.c_str());
            return 1;
        }
    }
    /* K = 1, 2, 4, ... and all of them; before any other catalogue is bound. */
    std::vector<size_t> ks;
    for (size_t k = 1; k < g_switched.size(); k *= 2)
        ks.push_back(k);
    if (!g_switched.empty())
        ks.push_back(g_switched.size());
    for (size_t k : ks) {
        benchmark::RegisterBenchmark(("switch/" + std::to_string(k) + "/list").c_str(),
                                     switch_list, k);
        benchmark::RegisterBenchmark(("switch/" + std::to_string(k) + "/loads").c_str(),
                                     switch_loads, k);
    }
    for (const Catalog &c : looked_up) {
        benchmark::RegisterBenchmark(("dhit/" + c.name + "/d").c_str(), dhit, c.name, true);
        benchmark::RegisterBenchmark(("dhit/" + c.name + "/plain").c_str(), dhit, c.name, false);
        benchmark::RegisterBenchmark(("chain/" + c.name + "/two").c_str(), chain_miss, c.name,
                                     "de_AT:de");
        benchmark::RegisterBenchmark(("chain/" + c.name + "/one").c_str(), chain_miss, c.name,
                                     "de");
    }
    if (!looked_up.empty()) {
        std::string name = looked_up[0].name;
        for (const Catalog &c : looked_up)
            if (c.name == "syn1000")
                name = c.name;
        for (size_t b : {0, 1, 4, 16, 64})
            benchmark::RegisterBenchmark(("dname/" + std::to_string(b)).c_str(), dname, name, b);
    }
    int status = zobench::run_benchmarks(argc, argv, g_failed);
    zo_setlocale(nullptr, nullptr);
    zo_collect();
    if (!g_tmp.empty())
        std::filesystem::remove_all(g_tmp);
    return status;
}
