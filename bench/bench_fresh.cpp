// SPDX-License-Identifier: MIT
/*
** From a fresh process to the first lookup, against glibc (data:
** mkperf.py).  Each iteration starts this program again as a child
** (posix_spawn), which times itself from the start of main:
**
**   fresh/NAME/zo       zo_setlocale_env, zo_setlocale(NAME, "de") and the
**                       first zo_getsymbol
**   fresh/NAME/gettext  setlocale(LC_ALL, "C.UTF-8"), bindtextdomain,
**                       textdomain and the first gettext
**
** and writes the nanoseconds to its standard output; that is the
** iteration's time (manual time), so the cost of starting a process, the
** same for both, is left out.  NAME: the 20 largest catalogues.
*/
#include <benchmark/benchmark.h>
#include <libintl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <zolocale.h>

#include "benchdata.h"

extern char **environ;

using namespace zobench;

namespace {

bool g_failed;
std::string g_self;

long long now_ns()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/* The child: the load and the first lookup, timed; 0 when it translated. */
int child(const char *way, const char *name, const char *key)
{
    long long t0 = now_ns();
    const char *v;
    if (std::strcmp(way, "zo") == 0) {
        zo_setlocale_env(cat_dir().c_str());
        if (zo_setlocale(name, "de") != 0)
            return 2;
        v = zo_getsymbol(key);
    } else {
        std::setlocale(LC_ALL, "C.UTF-8");
        bindtextdomain(name, mo_dir().c_str());
        textdomain(name);
        v = gettext(key);
    }
    long long t1 = now_ns();
    std::printf("%lld\n", t1 - t0);
    return v == key ? 3 : 0;
}

/* One run of the child: its time in ns, or -1 when it failed. */
long long spawn_child(const std::string &way, const std::string &name, const std::string &key)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<std::string> args = {g_self, "--child", way, name, key};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, g_self.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    char buf[64] = {0};
    ssize_t got = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::atoll(buf);
}

void fresh(benchmark::State &state, std::string way, std::string name)
{
    std::vector<std::string> keys = read_keys(name);
    if (keys.empty()) {
        g_failed = true;
        state.SkipWithError(("no keys for " + name).c_str());
        return;
    }
    for (auto _ : state) {
        long long ns = spawn_child(way, name, keys[0]);
        if (ns < 0) {
            g_failed = true;
            state.SkipWithError(("the child failed for " + name).c_str());
            return;
        }
        state.SetIterationTime(double(ns) * 1e-9);
    }
    FileStats st = file_stats(cat_path(name));
    state.counters["lines"] = double(st.lines);
    state.counters["file_bytes"] = double(st.bytes);
}

std::vector<std::string> fresh_names()
{
    std::vector<std::string> out;
    std::ifstream f(data_dir() + "/perf/fresh.txt");
    for (std::string line; std::getline(f, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], argv[3], argv[4]);
    setenv("LANGUAGE", "de", 1);
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    g_self = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
    for (const std::string &c : fresh_names())
        for (const char *way : {"zo", "gettext"})
            benchmark::RegisterBenchmark(("fresh/" + c + "/" + way).c_str(), fresh, way,
                                         "fresh-" + c)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
    return zobench::run_benchmarks(argc, argv, g_failed);
}
