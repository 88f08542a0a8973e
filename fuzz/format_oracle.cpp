// SPDX-License-Identifier: MIT
// format_oracle [COUNT [SEED]]: COUNT formats (default 200000) from the
// seeded generator of format_oracle.h, each read by zolocale/format.hpp
// and judged by the GNU C library's own parser.  Prints the figures; exits
// 1 at the first disagreement (printing the format) and 77 where the C
// library has no such parser.  Needs no fuzzing engine, so that it runs
// natively, under qemu-user and under the sanitizers alike.
#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "format_oracle.h"

int main(int argc, char **argv)
{
    if (!format_oracle_present) {
        puts("format_oracle: this C library has no parse_printf_format: nothing to judge");
        return 77;
    }
    unsigned long long count = argc > 1 ? strtoull(argv[1], nullptr, 10) : 200000;
    unsigned long long seed = argc > 2 ? strtoull(argv[2], nullptr, 10) : 1;
    FormatRng rng(seed);
    unsigned long long judged = 0, args = 0, reads = 0, accepted = 0;
    for (unsigned long long i = 0; i < count; i++) {
        std::string f = random_format(rng);
        std::string why;
        if (!format_oracle_reading(f, &why)) {
            printf("format_oracle: the reading disagrees on \"%s\" (format %llu, seed %llu): %s\n", f.c_str(),
                   i, seed, why.c_str());
            return 1;
        }
        reads += zo::format::read_format(f).count;
        // Every translation the judge accepts passes the C library's parser
        // too: the format itself, another one, and the format cut short.
        std::string g = random_format(rng), cut = f.substr(0, rng.below(static_cast<uint32_t>(f.size()) + 1));
        for (const std::string *v : {&f, &g, &cut}) {
            if (zo::format::can_misread(f, *v))
                continue;
            accepted++;
            if (!format_oracle_safe(f, *v, &why)) {
                printf("format_oracle: \"%s\" accepted for \"%s\" (format %llu, seed %llu), but the C "
                       "library's parser finds it unsafe: %s\n", v->c_str(), f.c_str(), i, seed, why.c_str());
                return 1;
            }
        }
        if (!format_oracle_judge(f, &why)) {
            printf("format_oracle: disagreement on \"%s\" (format %llu, seed %llu): %s\n", f.c_str(), i,
                   seed, why.c_str());
            return 1;
        }
        if (zo::format::check(f, f, nullptr)) {
            judged++;
            args += zo::format::shape(f).args;
        }
    }
    printf("format_oracle: %llu formats (seed %llu), malformed ones included, all read as the C library "
           "reads them (%llu arguments); %llu well formed and judged, %llu arguments; %llu translations "
           "accepted, all safe by the C library's parser; no disagreement\n",
           count, seed, reads, judged, args, accepted);
    return 0;
}
