// SPDX-License-Identifier: MIT
/*
** Lookups by the shape of the key, and loads in a running process, each
** against glibc in the same run (data: mkperf.py).
**
**   ctx/NAME/zo        zo_pgetsymbol(context, key) over every context key of
**                      the real catalogue NAME, in a fixed shuffled order
**   ctx/NAME/zo_plain  zo_getsymbol of the same keys joined (context, 0x04,
**                      key): the plain hit of the same key
**   ctx/NAME/gettext   gettext of the joined keys, which is what pgettext
**                      does with a literal context
**   long/LEN/IMPL      the one key of LEN bytes of the long-key catalogue
**                      (1 000 other entries, so it has an index), looked up
**                      again and again: IMPL zo, gettext, zo_ctx (the same
**                      key in a context), gettext_ctx
**   reload/NAME/IMPL   a load of the 20 largest catalogues and its first
**                      lookup, in a process that has loaded it before: zo
**                      (zo_setlocale, zo_getsymbol), gettext (bindtextdomain
**                      to a directory name it has not seen, so that it
**                      loads the file again, then gettext), cut (the
**                      floor: an fgets pass over the plain file, as in
**                      bench_load)
**
** Each catalogue is checked first: zolocale and gettext must give the same
** text for every key that is timed.
*/
#include <benchmark/benchmark.h>
#include <libintl.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <zolocale.h>

#include "benchdata.h"

using namespace zobench;

namespace {

bool g_failed;

std::vector<std::string> read_list(const std::string &file)
{
    std::vector<std::string> out;
    std::ifstream f(data_dir() + "/perf/" + file);
    for (std::string line; std::getline(f, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

/* Make name the default catalogue and gettext's domain. */
bool use(const std::string &name)
{
    static std::string loaded;
    if (loaded != name) {
        if (zo_setlocale(name.c_str(), "de") != 0)
            return false;
        loaded = name;
        bindtextdomain(name.c_str(), mo_dir().c_str());
    }
    textdomain(name.c_str());
    return true;
}

struct CtxData {
    std::vector<std::string> ctx, key, joined;
    std::vector<size_t> order;
    std::string error;
};

std::map<std::string, CtxData> g_ctx;

CtxData &prepare_ctx(const std::string &name)
{
    auto it = g_ctx.find(name);
    if (it != g_ctx.end())
        return it->second;
    CtxData &d = g_ctx[name];
    if (!use(name)) {
        d.error = "zo_setlocale failed for " + name;
        return d;
    }
    std::ifstream f(data_dir() + "/keys/" + name + ".ctx", std::ios::binary);
    for (std::string line; std::getline(f, line);) {
        size_t tab = line.find('\t');
        std::string c = line.substr(0, tab), k = line.substr(tab + 1);
        std::string j = c + '\x04' + k;
        const char *zv = zo_pgetsymbol(c.c_str(), k.c_str());
        const char *gv = gettext(j.c_str());
        if (gv == j.c_str())
            continue; /* gettext has it not (an untranslated entry) */
        if (std::strcmp(zv, gv) != 0 || std::strcmp(zo_getsymbol(j.c_str()), gv) != 0) {
            d.error = "gettext and zo_pgetsymbol disagree on \"" + j + "\" in " + name;
            return d;
        }
        d.ctx.push_back(c);
        d.key.push_back(k);
        d.joined.push_back(j);
    }
    for (size_t i = 0; i < d.key.size(); i++)
        d.order.push_back(i);
    shuffle(d.order, 5);
    if (d.key.empty())
        d.error = "no context key of " + name + " to time";
    return d;
}

enum class Way { zo, zo_plain, gettext };

void ctx_lookup(benchmark::State &state, std::string name, Way way)
{
    CtxData &d = prepare_ctx(name);
    if (!d.error.empty() || !use(name)) {
        g_failed = true;
        state.SkipWithError(d.error.c_str());
        return;
    }
    std::vector<const char *> c, k, j;
    for (size_t i : d.order) {
        c.push_back(d.ctx[i].c_str());
        k.push_back(d.key[i].c_str());
        j.push_back(d.joined[i].c_str());
    }
    size_t i = 0, n = k.size();
    for (auto _ : state) {
        switch (way) {
        case Way::zo:
            benchmark::DoNotOptimize(zo_pgetsymbol(c[i], k[i]));
            break;
        case Way::zo_plain:
            benchmark::DoNotOptimize(zo_getsymbol(j[i]));
            break;
        case Way::gettext:
            benchmark::DoNotOptimize(gettext(j[i]));
            break;
        }
        if (++i == n)
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["keys"] = double(n);
}

/* The links to the .mo directory that mkperf.py makes: perf/mo-1 ... */
const long kLinks = 1200;

const char *const kLongCtx = "menu|long";

enum class LongWay { zo, gettext, zo_ctx, gettext_ctx };

void long_lookup(benchmark::State &state, std::string key, LongWay way)
{
    if (!use("longkeys")) {
        g_failed = true;
        state.SkipWithError("zo_setlocale failed for longkeys");
        return;
    }
    std::string joined = std::string(kLongCtx) + '\x04' + key;
    const char *k = key.c_str(), *j = joined.c_str();
    if (std::strcmp(zo_getsymbol(k), gettext(k)) != 0 || zo_getsymbol(k) == k ||
        std::strcmp(zo_pgetsymbol(kLongCtx, k), gettext(j)) != 0 || gettext(j) == j) {
        g_failed = true;
        state.SkipWithError("gettext and zolocale disagree on a long key");
        return;
    }
    for (auto _ : state) {
        switch (way) {
        case LongWay::zo:
            benchmark::DoNotOptimize(zo_getsymbol(k));
            break;
        case LongWay::gettext:
            benchmark::DoNotOptimize(gettext(k));
            break;
        case LongWay::zo_ctx:
            benchmark::DoNotOptimize(zo_pgetsymbol(kLongCtx, k));
            break;
        case LongWay::gettext_ctx:
            benchmark::DoNotOptimize(gettext(j));
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["key_bytes"] = double(key.size());
}

std::string first_key(const std::string &name)
{
    std::vector<std::string> keys = read_keys(name);
    return keys.empty() ? std::string() : keys[0];
}

void reload_zo(benchmark::State &state, std::string name)
{
    std::string key = first_key(name);
    FileStats st = file_stats(cat_path(name));
    for (auto _ : state) {
        if (zo_setlocale(name.c_str(), "de") != 0) {
            g_failed = true;
            state.SkipWithError(("zo_setlocale failed for " + name).c_str());
            return;
        }
        benchmark::DoNotOptimize(zo_getsymbol(key.c_str()));
    }
    zo_setlocale(nullptr, nullptr);
    state.counters["lines"] = double(st.lines);
    state.counters["file_bytes"] = double(st.bytes);
}

void reload_cut(benchmark::State &state, std::string name)
{
    static char buf[2048];
    std::string path = cat_path(name);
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
}

/*
** glibc keeps every catalogue it loaded; a directory name it has not seen
** (perf/mo-N, links to the .mo directory that mkperf.py makes) makes it
** open and map the file again.  Each iteration leaves one mapping behind,
** so the count is fixed.
*/
void reload_gettext(benchmark::State &state, std::string name)
{
    static std::map<std::string, long> rounds;
    std::string key = first_key(name);
    long &round = rounds[name];
    for (auto _ : state) {
        state.PauseTiming();
        if (++round > kLinks) {
            state.SkipWithError("more rounds than directory links");
            break;
        }
        std::string d = data_dir() + "/perf/mo-" + std::to_string(round);
        state.ResumeTiming();
        bindtextdomain(name.c_str(), d.c_str());
        benchmark::DoNotOptimize(dgettext(name.c_str(), key.c_str()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    setenv("LANGUAGE", "de", 1);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr)
        std::fprintf(stderr, "bench_keys: no C.UTF-8 locale; gettext will not translate\n");
    zo_setlocale_env(cat_dir().c_str());

    for (const std::string &c : read_list("ctx.txt")) {
        std::string name = "ctx-" + c;
        const std::pair<const char *, Way> ways[] = {
            {"zo", Way::zo}, {"zo_plain", Way::zo_plain}, {"gettext", Way::gettext}};
        for (const auto &w : ways)
            benchmark::RegisterBenchmark(("ctx/" + c + "/" + w.first).c_str(), ctx_lookup, name,
                                         w.second);
    }
    std::ifstream lf(data_dir() + "/keys/longkeys.long", std::ios::binary);
    for (std::string line; std::getline(lf, line);) {
        size_t tab = line.find('\t');
        std::string len = line.substr(0, tab), key = line.substr(tab + 1);
        const std::pair<const char *, LongWay> ways[] = {{"zo", LongWay::zo},
                                                         {"gettext", LongWay::gettext},
                                                         {"zo_ctx", LongWay::zo_ctx},
                                                         {"gettext_ctx", LongWay::gettext_ctx}};
        for (const auto &w : ways)
            benchmark::RegisterBenchmark(("long/" + len + "/" + w.first).c_str(), long_lookup, key,
                                         w.second);
    }
    for (const std::string &c : read_list("fresh.txt")) {
        std::string name = "fresh-" + c;
        benchmark::RegisterBenchmark(("reload/" + c + "/zo").c_str(), reload_zo, name);
        benchmark::RegisterBenchmark(("reload/" + c + "/gettext").c_str(), reload_gettext, name)
            ->Iterations(200);
        benchmark::RegisterBenchmark(("reload/" + c + "/cut").c_str(), reload_cut, name);
    }
    int status = zobench::run_benchmarks(argc, argv, g_failed);
    zo_setlocale(nullptr, nullptr);
    return status;
}
