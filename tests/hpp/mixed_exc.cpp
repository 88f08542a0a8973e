// SPDX-License-Identifier: MIT
// The half of the mixed-exception program built with exceptions (see
// mixed.hpp), and its main: the other half's results, then this half's
// own sorts and listings, whose exceptions must come back here after the
// C calls returned (never unwinding through them).
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "alloc_shim.h"
#include "mixed.hpp"

#if !defined(__cpp_exceptions)
#error "mixed_exc.cpp is built with exceptions"
#endif

namespace mixed {

bool Less::operator()(int a, int b) const
{
    if (a < 0 || b < 0)
        throw std::runtime_error("negative");
    return a < b;
}

void Sum::operator()(Entry &e) const
{
    if (e.value < 0)
        throw std::runtime_error("negative");
    *total += e.value;
}

} // namespace mixed

int main()
{
    using namespace mixed;
    int failures = 0;
    if (!run_without_exceptions())
        failures++;

    std::vector<int> v{5, 3, 9, 1, 7, 2, 8};
    zo::sort(v.begin(), v.end(), Less{});
    if (!std::is_sorted(v.begin(), v.end())) {
        std::fprintf(stderr, "with exceptions: zo::sort did not sort\n");
        failures++;
    }
    const int rank[] = {6, 5, 4, 3, 2, 1, 0};
    std::vector<int> w{0, 3, 6, 1, 4, 2, 5};
    zo::sort(w, ByRank{rank});
    if (w != std::vector<int>{6, 5, 4, 3, 2, 1, 0}) {
        std::fprintf(stderr, "with exceptions: zo::sort with a comparison with state did not sort\n");
        failures++;
    }
    std::vector<int> bad{5, 3, -1, 9, 1};
    try {
        zo::sort(bad.begin(), bad.end(), Less{});
        std::fprintf(stderr, "with exceptions: the comparison's exception was lost\n");
        failures++;
    } catch (const std::runtime_error &) {
        std::vector<int> sorted = bad;
        std::sort(sorted.begin(), sorted.end());
        if (sorted != std::vector<int>{-1, 1, 3, 5, 9}) {
            std::fprintf(stderr, "with exceptions: the interrupted sort lost elements\n");
            failures++;
        }
    }

    zo::Arena arena;
    Table table(arena, 7);
    if (!table || table.emplace(Entry{1, 10}) == nullptr || table.emplace(Entry{2, -5}) == nullptr ||
        table.emplace(Entry{3, 30}) == nullptr)
        return 1;
    long total = 0;
    try {
        table.for_each(Sum{&total});
        std::fprintf(stderr, "with exceptions: the visitor's exception was lost\n");
        failures++;
    } catch (const std::runtime_error &) {
    }
    // The sorted listing's scratch array is the library's malloc: an
    // exception kept by the callback comes back after the listing freed
    // it, one that unwinds through the C frames leaves it behind.
    alloc_arm();
    try {
        total = 0;
        std::error_code ec = table.for_each_sorted(ByKeyDown{}, Sum{&total});
        std::fprintf(stderr, "with exceptions: the sorted visitor's exception was lost (%s)\n",
                     ec.message().c_str());
        failures++;
    } catch (const std::runtime_error &) {
    }
    AllocCounts counts = alloc_disarm();
    if (!alloc_shim_active()) {
        std::puts("malloc is replaced past the shim: the scratch array is not counted");
    } else if (counts.mallocs == 0 || counts.mallocs != counts.frees) {
        std::fprintf(stderr, "with exceptions: the sorted listing made %ld mallocs and %ld frees\n",
                     counts.mallocs, counts.frees);
        failures++;
    }
    if (failures == 0)
        std::puts("mixed-exception program: both halves sort, list and report as built");
    return failures == 0 ? 0 : 1;
}
