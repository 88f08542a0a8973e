// SPDX-License-Identifier: MIT
/*
** The printf directive check of zolocale/format.hpp: zo::format::compatible
** on key/value pairs of the kinds an application meets, as a translated
** printf pays it on every call.
**
** Names: compatible/CASE, CASE one of plain (no directives), two (a
** string and an int), reordered (the value numbers them), long (a
** 160-byte text with three directives), mismatch (found at argument 2).
*/
#include <benchmark/benchmark.h>

#include <string>

#include <zolocale/format.hpp>

namespace {

struct Case {
    const char *name;
    std::string key, value;
};

const Case cases[] = {
    {"plain", "Cancel", "Abbrechen"},
    {"two", "%s has %d new messages", "%s hat %d neue Nachrichten"},
    {"reordered", "%s has %d new messages", "%2$d neue Nachrichten f\xc3\xbcr %1$s"},
    {"long",
     "The file %s could not be saved because the disk is full: %lu bytes are needed and only "
     "%lu are free. Free some space and try again.",
     "Die Datei %s konnte nicht gespeichert werden, da der Datentr\xc3\xa4ger voll ist: %lu Bytes "
     "werden gebraucht, nur %lu sind frei."},
    {"mismatch", "%s has %ld files", "%s hat %d Dateien"},
};

void compatible(benchmark::State &state, const Case *c)
{
    std::string_view key = c->key, value = c->value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(zo::format::compatible(key, value));
    }
}

int register_all()
{
    for (const Case &c : cases)
        benchmark::RegisterBenchmark((std::string("compatible/") + c.name).c_str(), compatible, &c);
    return 0;
}

const int registered = register_all();

} // namespace

BENCHMARK_MAIN();
