// SPDX-License-Identifier: MIT
/*
** Lookups: zo_getsymbol against glibc gettext() on the same catalogue
** compiled to a .mo, and against a hand-written
** std::unordered_map<std::string, std::string> with string_view lookup.
** Hits look up every key of the catalogue in a fixed shuffled order;
** misses look up the same keys with one byte put in front, so they land in
** the same chains of our table (the hash sees only the last 8 bytes) and
** fail at the first byte of every comparison.
**
** Plural lookups: zo_ngetsymbol against glibc ngettext on the catalogue
** with every entry made a plural one of three forms under the Polish rule
** (CATALOGUE-plural, declared, and its .mo), each key with the next count
** of a fixed sequence from 0 to 999.  The /low and /high variants take
** counts below 256 only (the forms the loader tabulated) and from 256 to
** 999 only (the rule's program runs for each).
**
** Names: hit/CATALOGUE/IMPL and miss/CATALOGUE/IMPL, IMPL one of zo,
** gettext, umap; plural/CATALOGUE/IMPL[/low|/high], IMPL zo or gettext.
*/
#include <benchmark/benchmark.h>
#include <libintl.h>

#include <clocale>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <zolocale.h>

#include "benchdata.h"

using namespace zobench;

namespace {

struct SvHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

using Umap = std::unordered_map<std::string, std::string, SvHash, std::equal_to<>>;

struct Data {
    std::vector<std::string> keys;   /* the catalogue's keys */
    std::vector<std::string> misses; /* each key with a byte in front */
    std::vector<const char *> hit;   /* shuffled pointers into keys */
    std::vector<const char *> miss;  /* shuffled pointers into misses */
    Umap map;
    std::string error; /* why the catalogue cannot be timed */
};

std::map<std::string, Data> g_data;
std::string g_loaded; /* the catalogue zo_setlocale installed last */
bool g_failed;        /* a catalogue could not be checked: exit 1 */

/* Load NAME into all three and check that they agree before any timing. */
Data &prepare(const std::string &name)
{
    auto it = g_data.find(name);
    if (it != g_data.end()) {
        if (it->second.error.empty() && g_loaded != name) {
            zo_setlocale(name.c_str(), "de");
            g_loaded = name;
        }
        return it->second;
    }
    Data &d = g_data[name];
    d.keys = read_keys(name);
    for (const std::string &k : d.keys)
        d.misses.push_back("\x7f" + k);
    for (size_t i = 0; i < d.keys.size(); i++) {
        d.hit.push_back(d.keys[i].c_str());
        d.miss.push_back(d.misses[i].c_str());
    }
    shuffle(d.hit, 1);
    shuffle(d.miss, 2);

    if (zo_setlocale(name.c_str(), "de") != 0) {
        d.error = "zo_setlocale failed for " + name;
        return d;
    }
    g_loaded = name;
    bindtextdomain(name.c_str(), mo_dir().c_str());
    textdomain(name.c_str());
    size_t n = 0;
    for (const std::string &k : d.keys) {
        const char *zv = zo_getsymbol(k.c_str());
        const char *gv = gettext(k.c_str());
        /* Both must have found it (a pointer other than the key's) and agree. */
        if (zv == k.c_str() || gv == k.c_str() || std::strcmp(zv, gv) != 0) {
            d.error = "gettext and zo_getsymbol disagree on \"" + k + "\" in " + name;
            return d;
        }
        d.map.emplace(k, zv);
        n++;
    }
    for (const std::string &m : d.misses)
        if (zo_getsymbol(m.c_str()) != m.c_str() || gettext(m.c_str()) != m.c_str()) {
            d.error = "a miss was found in " + name;
            return d;
        }
    if (n == 0 || gbZOLocale.table->nSyms != static_cast<int32_t>(n))
        d.error = "catalogue " + name + " is empty or holds other entries";
    return d;
}

/* The plural catalogue of NAME: its keys and plurals, and a count for each lookup. */
struct PluralData {
    std::vector<std::string> keys, plurals;
    std::vector<const char *> key, plural; /* shuffled together */
    /* counts: 0..999, below 256, 256..999 */
    std::vector<unsigned long> count[3];
    std::string error;
};

std::map<std::string, PluralData> g_plural;

PluralData &prepare_plural(const std::string &name)
{
    std::string domain = name + "-plural";
    auto it = g_plural.find(name);
    if (it != g_plural.end()) {
        if (it->second.error.empty() && g_loaded != domain) {
            zo_setlocale(domain.c_str(), "de");
            g_loaded = domain;
        }
        return it->second;
    }
    PluralData &d = g_plural[name];
    d.keys = read_keys(name);
    for (const std::string &k : d.keys)
        d.plurals.push_back(k + "s");
    std::vector<size_t> order(d.keys.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    shuffle(order, 3);
    for (size_t i : order) {
        d.key.push_back(d.keys[i].c_str());
        d.plural.push_back(d.plurals[i].c_str());
        size_t k = d.count[0].size() * 37;
        d.count[0].push_back(k % 1000);
        d.count[1].push_back(k % 256);
        d.count[2].push_back(256 + k % 744);
    }
    if (zo_setlocale(domain.c_str(), "de") != 0) {
        d.error = "zo_setlocale failed for " + domain;
        return d;
    }
    g_loaded = domain;
    bindtextdomain(domain.c_str(), mo_dir().c_str());
    for (size_t i = 0; i < d.key.size(); i++)
        for (unsigned long n : {0ul, 1ul, 2ul, 5ul, 22ul, d.count[0][i], d.count[1][i], d.count[2][i]}) {
            const char *zv = zo_ngetsymbol(d.key[i], d.plural[i], n);
            const char *gv = dngettext(domain.c_str(), d.key[i], d.plural[i], n);
            if (zv == d.key[i] || zv == d.plural[i] || std::strcmp(zv, gv) != 0) {
                d.error = "ngettext and zo_ngetsymbol disagree on \"" + d.keys[i] + "\" in " + domain;
                return d;
            }
        }
    if (d.key.empty())
        d.error = "catalogue " + domain + " is empty";
    return d;
}

void plural_lookup(benchmark::State &state, std::string name, bool gettext_peer, int range)
{
    PluralData &d = prepare_plural(name);
    if (!d.error.empty()) {
        g_failed = true;
        state.SkipWithError(d.error.c_str());
        return;
    }
    std::string domain = name + "-plural";
    size_t i = 0, n = d.key.size();
    const std::vector<unsigned long> &count = d.count[range];
    if (gettext_peer) {
        textdomain(domain.c_str());
        for (auto _ : state) {
            benchmark::DoNotOptimize(ngettext(d.key[i], d.plural[i], count[i]));
            if (++i == n)
                i = 0;
        }
    } else {
        for (auto _ : state) {
            benchmark::DoNotOptimize(zo_ngetsymbol(d.key[i], d.plural[i], count[i]));
            if (++i == n)
                i = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["entries"] = static_cast<double>(n);
}

enum class Impl { zo, gettext, umap };

void lookup(benchmark::State &state, std::string name, Impl impl, bool hits)
{
    Data &d = prepare(name);
    if (!d.error.empty()) {
        g_failed = true;
        state.SkipWithError(d.error.c_str());
        return;
    }
    if (impl == Impl::gettext)
        textdomain(name.c_str());
    const std::vector<const char *> &keys = hits ? d.hit : d.miss;
    size_t i = 0, n = keys.size();
    switch (impl) {
    case Impl::zo:
        for (auto _ : state) {
            benchmark::DoNotOptimize(zo_getsymbol(keys[i]));
            if (++i == n)
                i = 0;
        }
        break;
    case Impl::gettext:
        for (auto _ : state) {
            benchmark::DoNotOptimize(gettext(keys[i]));
            if (++i == n)
                i = 0;
        }
        break;
    case Impl::umap:
        for (auto _ : state) {
            const char *key = keys[i];
            auto it = d.map.find(std::string_view(key));
            benchmark::DoNotOptimize(it != d.map.end() ? it->second.c_str() : key);
            if (++i == n)
                i = 0;
        }
        break;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["entries"] = static_cast<double>(n);
}

} // namespace

int main(int argc, char **argv)
{
    /* gettext translates only outside the C locale; LANGUAGE picks "de". */
    setenv("LANGUAGE", "de", 1);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr)
        std::fprintf(stderr, "bench_lookup: no C.UTF-8 locale; gettext will not translate\n");
    zo_setlocale_env(cat_dir().c_str());

    const std::pair<const char *, Impl> impls[] = {
        {"zo", Impl::zo}, {"gettext", Impl::gettext}, {"umap", Impl::umap}};
    for (const Catalog &c : catalogs()) {
        if (c.kind == "load")
            continue;
        for (bool hits : {true, false})
            for (const auto &im : impls)
                benchmark::RegisterBenchmark(
                    ((hits ? "hit/" : "miss/") + c.name + "/" + im.first).c_str(), lookup,
                    c.name, im.second, hits);
        for (int range = 0; range < 3; range++)
            for (bool peer : {false, true})
                benchmark::RegisterBenchmark(("plural/" + c.name + (peer ? "/gettext" : "/zo") +
                                              (range == 0 ? "" : range == 1 ? "/low" : "/high"))
                                                 .c_str(),
                                             plural_lookup, c.name, peer, range);
    }
    int status = zobench::run_benchmarks(argc, argv, g_failed);
    zo_setlocale(nullptr, nullptr);
    return status;
}
