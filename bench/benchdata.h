/* SPDX-License-Identifier: MIT */
/*
** The benchmarks' data directory (made by mkdata.py), named by the
** environment variable ZO_BENCH_DATA:
**   catalogs.txt          one "NAME KIND" a line (real, synthetic or load)
**   cat/NAME.de           the key=value catalogue NAME in the locale "de"
**   keys/NAME.keys        its keys, one a line
**   mo/de/LC_MESSAGES/NAME.mo  the same entries as a compiled catalogue
** Without the variable, or without the manifest, there is no catalogue and
** the catalogue benchmarks register nothing.
*/
#ifndef ZOLOCALE_BENCHDATA_H
#define ZOLOCALE_BENCHDATA_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace zobench {

struct Catalog {
    std::string name; /* catalogue name: the file is cat/NAME.de */
    std::string kind; /* real, synthetic or load */
};

inline std::string data_dir()
{
    const char *dir = std::getenv("ZO_BENCH_DATA");
    return dir != nullptr ? dir : "";
}

inline std::vector<Catalog> catalogs()
{
    std::vector<Catalog> out;
    std::string dir = data_dir();
    if (dir.empty())
        return out;
    std::ifstream f(dir + "/catalogs.txt");
    Catalog c;
    while (f >> c.name >> c.kind)
        out.push_back(c);
    return out;
}

inline std::string cat_dir() { return data_dir() + "/cat"; }
inline std::string cat_path(const std::string &name) { return cat_dir() + "/" + name + ".de"; }
inline std::string mo_dir() { return data_dir() + "/mo"; }

inline std::vector<std::string> read_keys(const std::string &name)
{
    std::vector<std::string> keys;
    std::ifstream f(data_dir() + "/keys/" + name + ".keys", std::ios::binary);
    for (std::string line; std::getline(f, line);)
        keys.push_back(line);
    return keys;
}

/* Size in bytes and number of lines (as fgets with a 2047 limit sees them). */
struct FileStats {
    uint64_t bytes = 0;
    uint64_t lines = 0;
};

inline FileStats file_stats(const std::string &path)
{
    FileStats st;
    static char buf[2048];
    FILE *fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr)
        return st;
    while (std::fgets(buf, 2047, fp) != nullptr)
        st.lines++;
    std::fseek(fp, 0, SEEK_END);
    st.bytes = static_cast<uint64_t>(std::ftell(fp));
    std::fclose(fp);
    return st;
}

/* A fixed-seed generator, the same on every machine (64-bit LCG, top bits). */
struct Lcg {
    uint64_t s;
    explicit Lcg(uint64_t seed) : s(seed) {}
    uint32_t next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
};

template <class T>
void shuffle(std::vector<T> &v, uint64_t seed)
{
    Lcg rng(seed);
    for (size_t i = v.size(); i > 1; i--)
        std::swap(v[i - 1], v[rng.next() % i]);
}

// Run the registered benchmarks with the command line's options; the exit
// status is 1 when an option is unknown or a check failed (failed).
inline int run_benchmarks(int argc, char **argv, bool failed)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return failed ? 1 : 0;
}

} // namespace zobench

#endif /* ZOLOCALE_BENCHDATA_H */
