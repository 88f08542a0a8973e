// SPDX-License-Identifier: MIT
/*
** The translated printf: zo::tr_snprintf (lookup, directive check of the
** translation against its key, vsnprintf) against plain snprintf with the
** format it ends up using already at hand (the floor: the translation, or
** the key when the translation is incompatible), and against
** snprintf(zo::tr(key)), the same lookup without the check (not for the
** incompatible case, where it would read an argument never passed), and
** the directive check alone (zo::format::compatible of key and translation).
** Each repetition's time is reported, and the median and the minimum over
** the repetitions: on a busy machine the minimum is the steadier figure.
**
** The catalogue: 200 filler entries and the keys below, written to a
** private directory at start-up.  Names: tr_printf/CASE/IMPL, IMPL one of
** snprintf, unchecked, zo, check.
*/
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <zolocale.hpp>

#include "benchdata.h"

namespace {

enum class Impl { snprintf, unchecked, zo, check };

struct Case {
    const char *name;
    const char *key;
    const char *value; // its translation in the catalogue
};

// Each case formats the same arguments: a text, an int and an int.
const Case g_cases[] = {
    {"plain", "Ready %s %d %d", "Bereit %s %d %d"},
    {"one_s", "Opening %s (%d/%d)", "Öffne %s (%d/%d)"},
    {"reordered", "%s: %d of %d done", "%3$d von %2$d fertig: %1$s"},
    {"widths", "%-12s|%8d|%08x", "%-12s|%8d|%08x übersetzt"},
    {"bad", "Copying %s: %d of %d", "Kopiere %s: %d von %d, %s"}, // falls back to the key
};

bool g_failed = false;

// The check also proves that the benchmark times what it says: the output of
// tr_snprintf is the translation's, or for "bad" the key's.
void tr_printf(benchmark::State &state, const Case *c, Impl impl)
{
    const char *value = zo::tr(c->key);
    const char *format = zo::format::compatible(c->key, value) ? value : c->key;
    char buf[256], want[256];
    std::snprintf(want, sizeof want, format, "report.txt", 17, 40);
    zo::tr_snprintf(buf, sizeof buf, c->key, "report.txt", 17, 40);
    if (std::string(buf) != want || value == c->key) {
        state.SkipWithError("tr_snprintf does not give the expected text");
        g_failed = true;
        return;
    }
    int i = 0;
    for (auto _ : state) {
        int n = 0;
        switch (impl) {
        case Impl::snprintf:
            n = std::snprintf(buf, sizeof buf, format, "report.txt", i, 40);
            break;
        case Impl::unchecked:
            n = std::snprintf(buf, sizeof buf, zo::tr(c->key), "report.txt", i, 40);
            break;
        case Impl::zo:
            n = zo::tr_snprintf(buf, sizeof buf, c->key, "report.txt", i, 40);
            break;
        case Impl::check:
            n = zo::format::compatible(c->key, value) ? i : -i;
            benchmark::ClobberMemory(); // the texts count as changed: no hoisting
            break;
        }
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
        i = (i + 1) & 1023;
    }
}

// Write the catalogue and load it; false when that fails.
bool load_catalogue(const std::string &dir)
{
    std::string path = dir + "/bench.de";
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr)
        return false;
    for (int i = 0; i < 200; i++)
        std::fprintf(fp, "Message number %d with %%s=Meldung Nummer %d mit %%s\n", i, i);
    for (const Case &c : g_cases)
        std::fprintf(fp, "%s=%s\n", c.key, c.value);
    std::fclose(fp);
    return !zo::set_directory(dir) && !zo::set_locale("bench", "de");
}

} // namespace

int main(int argc, char **argv)
{
    char tmpl[] = "/tmp/zolocale-bench.XXXXXX";
    if (mkdtemp(tmpl) == nullptr || !load_catalogue(tmpl)) {
        std::fprintf(stderr, "bench_format: cannot write and load the catalogue\n");
        return 1;
    }
    const std::pair<const char *, Impl> impls[] = {
        {"snprintf", Impl::snprintf}, {"unchecked", Impl::unchecked}, {"zo", Impl::zo},
        {"check", Impl::check}};
    for (const Case &c : g_cases)
        for (const auto &im : impls)
            if (im.second != Impl::unchecked || zo::format::compatible(c.key, zo::tr(c.key)))
                benchmark::RegisterBenchmark((std::string("tr_printf/") + c.name + "/" + im.first).c_str(),
                                             tr_printf, &c, im.second)
                    ->ComputeStatistics("min", [](const std::vector<double> &v) {
                        return *std::min_element(v.begin(), v.end());
                    });
    int status = zobench::run_benchmarks(argc, argv, g_failed);
    zo::unload();
    std::remove((std::string(tmpl) + "/bench.de").c_str());
    rmdir(tmpl);
    return status;
}
