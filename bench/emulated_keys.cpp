// SPDX-License-Identifier: MIT
/*
** The long-key table for builds run under an emulator (bench/run-emulated),
** where Google Benchmark is not at hand: each key of keys/longkeys.long
** looked up again and again, plain and in a context, by zolocale and by the
** C library's gettext, best of five rounds of 2 000 lookups.  Prints one
** line a key length: bytes, then zo, gettext, zo in a context, gettext of
** the joined key, in ns.  Indicative only: under user-mode emulation an
** instruction costs what its translation costs.
**
**   emulated_keys DATA_DIR
*/
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <fstream>
#include <string>

#include <zolocale.h>

namespace {

double now_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

/* The best time of one call of f over five rounds. */
template <class F>
double per_call(F f)
{
    const long n = 2000;
    double best = 1e30;
    for (int r = 0; r < 5; r++) {
        double t0 = now_ns();
        for (long i = 0; i < n; i++)
            f();
        double t = (now_ns() - t0) / double(n);
        if (t < best)
            best = t;
    }
    return best;
}

const char *volatile g_sink;

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: emulated_keys DATA_DIR\n");
        return 2;
    }
    std::string data = argv[1];
    setenv("LANGUAGE", "de", 1);
    if (setlocale(LC_ALL, "C.UTF-8") == nullptr)
        fprintf(stderr, "emulated_keys: no C.UTF-8 locale; gettext will not translate\n");
    zo_setlocale_env((data + "/cat").c_str());
    if (zo_setlocale("longkeys", "de") != 0) {
        fprintf(stderr, "emulated_keys: no longkeys catalogue in %s/cat\n", data.c_str());
        return 1;
    }
    bindtextdomain("longkeys", (data + "/mo").c_str());
    textdomain("longkeys");
    std::ifstream f(data + "/keys/longkeys.long", std::ios::binary);
    const char *ctx = "menu|long";
    printf("bytes zo gettext zo_ctx gettext_ctx\n");
    for (std::string line; std::getline(f, line);) {
        size_t tab = line.find('\t');
        std::string key = line.substr(tab + 1);
        std::string joined = std::string(ctx) + '\x04' + key;
        const char *k = key.c_str(), *j = joined.c_str();
        if (gettext(k) == k || strcmp(zo_getsymbol(k), gettext(k)) != 0 ||
            strcmp(zo_pgetsymbol(ctx, k), gettext(j)) != 0) {
            fprintf(stderr, "emulated_keys: zolocale and gettext disagree at %zu bytes\n",
                    key.size());
            return 1;
        }
        double zo = per_call([&] { g_sink = zo_getsymbol(k); });
        double gt = per_call([&] { g_sink = gettext(k); });
        double zc = per_call([&] { g_sink = zo_pgetsymbol(ctx, k); });
        double gc = per_call([&] { g_sink = gettext(j); });
        printf("%zu %.0f %.0f %.0f %.0f\n", key.size(), zo, gt, zc, gc);
    }
    return 0;
}
