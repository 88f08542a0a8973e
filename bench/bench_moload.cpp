// SPDX-License-Identifier: MIT
/*
** .mo files loaded as catalogues, on real catalogues of this machine: the
** largest file of each of the 20 largest domains under /usr/share/locale
** (ZO_BENCH_MO_ROOT names another root, ZO_BENCH_MO_COUNT another count).
**
**   moload/fresh/DOMAIN/zo       a fresh process (moload_child_zo) from its
**                                spawn to its exit: zo_setlocale_env,
**                                zo_setlocale of the .mo file, zo_getsymbol
**   moload/fresh/DOMAIN/glibc    the same with the C library's gettext
**                                (moload_child_glibc): setlocale, bindtextdomain,
**                                the first dgettext
**   moload/running/DOMAIN/zo     zo_setlocale of the .mo file in a running process
**   moload/running/DOMAIN/floor  the floor: read the file and hash every key once
**   moload/lookup/DOMAIN/mo      every key of the file looked up in the loaded .mo
**   moload/lookup/DOMAIN/imported  the same keys in the same entries imported as a
**                                declared catalogue (zocat list of the .mo file;
**                                ZO_BENCH_ZOCAT names zocat, without it these are left out)
**
** Counters: in_main_us (fresh: main's start to the first translation, as
** the child measured it), arena_per_file_byte (running/zo), per_lookup.
** At the end, the geometric means of zo/glibc, zo/floor and mo/imported.
*/
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <zolocale.h>

extern char **environ;

namespace {

struct MoCat {
    std::string domain, locale, path;
    size_t size = 0;
    std::string first;             /* a key without a context, for the fresh process */
    std::vector<std::string> keys; /* every key of the static table but the header */
};

std::string env_or(const char *name, const char *fallback)
{
    const char *v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : fallback;
}

std::string slurp(const std::string &path)
{
    std::string s;
    FILE *fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr)
        return s;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, n);
    std::fclose(fp);
    return s;
}

/* A word of the .mo file at `at`, in its byte order; false past its end. */
bool word(const char *b, size_t size, size_t at, bool swapped, uint32_t *w)
{
    if (at > size || size - at < 4)
        return false;
    uint32_t v;
    std::memcpy(&v, b + at, 4);
    *w = swapped ? __builtin_bswap32(v) : v;
    return true;
}

/* The keys of the static table (up to their first NUL: the msgid of a plural entry). */
bool mo_keys(const std::string &file, MoCat *c)
{
    uint32_t magic, n, o;
    const char *b = file.data();
    if (!word(b, file.size(), 0, false, &magic))
        return false;
    bool swapped = magic != 0x950412deu;
    if (swapped && __builtin_bswap32(magic) != 0x950412deu)
        return false;
    if (!word(b, file.size(), 8, swapped, &n) || !word(b, file.size(), 12, swapped, &o))
        return false;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t len, off;
        if (!word(b, file.size(), size_t(o) + 8 * size_t(i), swapped, &len) ||
            !word(b, file.size(), size_t(o) + 8 * size_t(i) + 4, swapped, &off) || off >= file.size())
            return false;
        std::string key(b + off, strnlen(b + off, file.size() - off));
        if (key.empty())
            continue;
        if (c->first.empty() && key.find('\x04') == std::string::npos)
            c->first = key;
        c->keys.push_back(std::move(key));
    }
    return !c->first.empty();
}

std::string g_root, g_imported, g_child_dir;
std::vector<MoCat> g_cats;

/* The largest file of each domain (no symbolic links), the `count` largest domains. */
void choose(size_t count)
{
    std::map<std::string, MoCat> best;
    DIR *d = opendir(g_root.c_str());
    if (d == nullptr)
        return;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::string sub = g_root + "/" + e->d_name + "/LC_MESSAGES";
        DIR *m = opendir(sub.c_str());
        if (m == nullptr)
            continue;
        while (dirent *f = readdir(m)) {
            std::string n = f->d_name;
            struct stat st;
            if (n.size() <= 3 || n.compare(n.size() - 3, 3, ".mo") != 0 ||
                lstat((sub + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            MoCat c;
            c.domain = n.substr(0, n.size() - 3);
            c.locale = e->d_name;
            c.path = sub + "/" + n;
            c.size = size_t(st.st_size);
            auto it = best.find(c.domain);
            if (it == best.end() || it->second.size < c.size ||
                (it->second.size == c.size && it->second.locale > c.locale))
                best[c.domain] = c;
        }
        closedir(m);
    }
    closedir(d);
    std::vector<MoCat> all;
    for (auto &kv : best)
        all.push_back(kv.second);
    std::sort(all.begin(), all.end(), [](const MoCat &a, const MoCat &b) {
        return a.size != b.size ? a.size > b.size : a.domain < b.domain;
    });
    zo_setlocale_env(g_root.c_str());
    for (MoCat &c : all) {
        if (g_cats.size() == count)
            break;
        /* gettext's layout under a root of at most 127 bytes, a file the loader takes */
        if (!mo_keys(slurp(c.path), &c) || zo_setlocale(c.domain.c_str(), c.locale.c_str()) != 0)
            continue;
        g_cats.push_back(c);
    }
    zo_setlocale(nullptr, nullptr);
}

/* The same entries as a declared catalogue, by zocat list: false without zocat. */
bool import_all(const std::string &zocat)
{
    if (zocat.empty() || access(zocat.c_str(), X_OK) != 0)
        return false;
    char tmpl[] = "/tmp/zolocale-bench-moload.XXXXXX";
    if (mkdtemp(tmpl) == nullptr)
        return false;
    g_imported = tmpl;
    for (const MoCat &c : g_cats) {
        std::string cmd = "'" + zocat + "' list -d '" + g_root + "' '" + c.domain + "' '" +
                          c.locale + "' > '" + g_imported + "/" + c.domain + "." + c.locale + "'";
        if (std::system(cmd.c_str()) != 0)
            return false;
    }
    return true;
}

double now_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

/* Spawn the child, wait for it: its wall time in ns, and what it printed in *in_main. */
bool spawn_child(const std::string &prog, const MoCat &c, double *wall, double *in_main)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::string language = "LANGUAGE=" + c.locale;
    std::vector<char *> envp;
    for (char **e = environ; *e != nullptr; e++)
        if (std::strncmp(*e, "LANGUAGE=", 9) != 0 && std::strncmp(*e, "LC_", 3) != 0 &&
            std::strncmp(*e, "LANG=", 5) != 0)
            envp.push_back(*e);
    envp.push_back(language.data());
    envp.push_back(nullptr);
    std::string domain = c.domain, locale = c.locale, key = c.first, root = g_root;
    char *argv[] = {const_cast<char *>(prog.c_str()), root.data(), domain.data(), locale.data(),
                    key.data(), nullptr};
    double t0 = now_ns();
    pid_t pid;
    int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    int status;
    waitpid(pid, &status, 0);
    *wall = now_ns() - t0;
    char buf[64] = {0};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    *in_main = n > 0 ? std::atof(buf) : 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void fresh(benchmark::State &state, const MoCat *c, const char *child)
{
    std::string prog = g_child_dir + "/" + child;
    double in_main = 0;
    for (auto _ : state) {
        double wall, inner;
        if (!spawn_child(prog, *c, &wall, &inner)) {
            state.SkipWithError("the child failed");
            return;
        }
        in_main += inner;
        state.SetIterationTime(wall / 1e9);
    }
    state.counters["in_main_us"] = in_main / 1e3 / double(state.iterations());
}

void running_zo(benchmark::State &state, const MoCat *c)
{
    zo_setlocale_env(g_root.c_str());
    for (auto _ : state)
        if (zo_setlocale(c->domain.c_str(), c->locale.c_str()) != 0) {
            state.SkipWithError("the load failed");
            return;
        }
    state.counters["arena_per_file_byte"] = double(he_total_size(gbZOLocale.arena)) / double(c->size);
    zo_setlocale(nullptr, nullptr);
}

/* Read the file and hash every key once: what no load of it can go below. */
void running_floor(benchmark::State &state, const MoCat *c)
{
    for (auto _ : state) {
        int fd = open(c->path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            state.SkipWithError("cannot read the file");
            return;
        }
        size_t size = size_t(st.st_size);
        char *buf = static_cast<char *>(std::malloc(size + 1));
        size_t got = 0;
        while (got < size) {
            ssize_t n = read(fd, buf + got, size - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        close(fd);
        buf[got] = '\0';
        uint32_t magic = 0, n = 0, o = 0, h = 0;
        word(buf, got, 0, false, &magic);
        bool swapped = magic != 0x950412deu;
        word(buf, got, 8, swapped, &n);
        word(buf, got, 12, swapped, &o);
        for (uint32_t i = 0; i < n; i++) {
            uint32_t off;
            if (word(buf, got, size_t(o) + 8 * size_t(i) + 4, swapped, &off) && off < got)
                h ^= hash_pjw(buf + off);
        }
        benchmark::DoNotOptimize(h);
        std::free(buf);
    }
}

void lookup(benchmark::State &state, const MoCat *c, bool imported)
{
    zo_setlocale_env(imported ? g_imported.c_str() : g_root.c_str());
    if (zo_setlocale(c->domain.c_str(), c->locale.c_str()) != 0) {
        state.SkipWithError("the load failed");
        return;
    }
    std::vector<const char *> keys;
    for (const std::string &k : c->keys)
        keys.push_back(k.c_str());
    size_t misses = 0;
    for (auto _ : state)
        for (const char *k : keys) {
            const char *v = zo_getsymbol(k);
            misses += v == k;
            benchmark::DoNotOptimize(v);
        }
    if (misses > 0)
        state.SkipWithError("a key of the file was not found");
    state.counters["per_lookup"] = benchmark::Counter(
        double(keys.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    zo_setlocale(nullptr, nullptr);
}

/* The console reporter, keeping each benchmark's time for the geometric means. */
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            std::string name = r.run_name.str();
            size_t manual = name.find("/manual_time");
            if (manual != std::string::npos)
                name.erase(manual, 12);
            auto in_main = r.counters.find("in_main_us");
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") {
                    median_[name] = r.GetAdjustedRealTime();
                    if (in_main != r.counters.end())
                        median_[name + "/in_main"] = in_main->second.value;
                }
            } else {
                sum_[name] += r.GetAdjustedRealTime();
                count_[name]++;
                if (in_main != r.counters.end()) {
                    sum_[name + "/in_main"] += in_main->second.value;
                    count_[name + "/in_main"]++;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string &name) const
    {
        auto m = median_.find(name);
        if (m != median_.end())
            return m->second;
        auto s = sum_.find(name);
        return s != sum_.end() ? s->second / count_.at(name) : 0;
    }
    void print_geomean(const char *group, const char *a, const char *b, const char *goal,
                       const char *part = "") const
    {
        double logs = 0;
        size_t n = 0;
        double worst = 0;
        std::string worst_name;
        for (const MoCat &c : g_cats) {
            std::string base = std::string("moload/") + group + "/" + c.domain + "/";
            double x = time(base + a + part), y = time(base + b + part);
            if (x <= 0 || y <= 0)
                continue;
            logs += std::log(x / y);
            n++;
            if (x / y > worst) {
                worst = x / y;
                worst_name = c.domain;
            }
        }
        if (n > 0)
            std::printf("moload %-8s %s/%s%s: geometric mean %.3fx over %zu catalogues (highest %.3fx, "
                        "%s); goal %s\n",
                        group, a, b, *part != '\0' ? " in main" : "", std::exp(logs / double(n)), n, worst, worst_name.c_str(), goal);
    }

private:
    std::map<std::string, double> median_, sum_;
    std::map<std::string, int> count_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    g_root = env_or("ZO_BENCH_MO_ROOT", "/usr/share/locale");
    g_child_dir = env_or("ZO_BENCH_CHILD_DIR", ZO_BENCH_CHILD_DIR);
    choose(size_t(std::atoi(env_or("ZO_BENCH_MO_COUNT", "20").c_str())));
    bool imported = import_all(env_or("ZO_BENCH_ZOCAT", ZO_BENCH_ZOCAT_DEFAULT));
    for (const MoCat &c : g_cats) {
        std::string base = "moload/fresh/" + c.domain + "/";
        benchmark::RegisterBenchmark((base + "zo").c_str(), fresh, &c, "moload_child_zo")
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "glibc").c_str(), fresh, &c, "moload_child_glibc")
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    for (const MoCat &c : g_cats) {
        std::string base = "moload/running/" + c.domain + "/";
        benchmark::RegisterBenchmark((base + "zo").c_str(), running_zo, &c)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "floor").c_str(), running_floor, &c)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const MoCat &c : g_cats) {
        std::string base = "moload/lookup/" + c.domain + "/";
        benchmark::RegisterBenchmark((base + "mo").c_str(), lookup, &c, false)
            ->Unit(benchmark::kMicrosecond);
        if (imported)
            benchmark::RegisterBenchmark((base + "imported").c_str(), lookup, &c, true)
                ->Unit(benchmark::kMicrosecond);
    }
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    std::fflush(stdout);
    std::printf("\n");
    summary.print_geomean("fresh", "zo", "glibc", "<= 1.5x (spawn to exit)");
    summary.print_geomean("fresh", "zo", "glibc", "<= 1.5x (main to the first translation)", "/in_main");
    summary.print_geomean("running", "zo", "floor", "<= 1.5x");
    summary.print_geomean("lookup", "mo", "imported", "1x (as fast)");
    if (!g_imported.empty())
        std::system(("rm -rf '" + g_imported + "'").c_str());
    benchmark::Shutdown();
    return 0;
}
