// SPDX-License-Identifier: MIT
// The half of the mixed-exception program built with -fno-exceptions (see
// mixed.hpp): its sorts and listings meet no negative value, so nothing
// throws, and they must give their results.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "mixed.hpp"

#if defined(__cpp_exceptions)
#error "mixed_noexc.cpp is built with -fno-exceptions"
#endif

namespace mixed {

// Runs two sorts and three table listings over fixed data and returns 1 only if every result is
// right. A wrong result prints a message, clears ok and lets the later checks run, while a table
// or entry that gets no memory returns 0 at once. The table must be filled before the listings,
// which share its entries.
int run_without_exceptions()
{
    int ok = 1;
    std::vector<int> v{5, 3, 9, 1, 7, 2, 8};
    zo::sort(v.begin(), v.end(), Less{});
    if (!std::is_sorted(v.begin(), v.end())) {
        std::fprintf(stderr, "without exceptions: zo::sort with a stateless comparison did not sort\n");
        ok = 0;
    }
    const int rank[] = {6, 5, 4, 3, 2, 1, 0};
    std::vector<int> w{0, 3, 6, 1, 4, 2, 5};
    // Ranks fall as values rise, so ascending rank means descending value: 6 has rank 0 and comes
    // first.
    zo::sort(w, ByRank{rank});
    if (w != std::vector<int>{6, 5, 4, 3, 2, 1, 0}) {
        std::fprintf(stderr, "without exceptions: zo::sort with a comparison with state did not sort\n");
        ok = 0;
    }
    zo::Arena arena;
    Table table(arena, 7);
    if (!table)
        return 0;
    // Values 10, 20, 30 and 40 give the 100 expected below.
    for (int k = 1; k <= 4; k++)
        if (table.emplace(Entry{k, 10 * k}) == nullptr)
            return 0;
    long total = 0;
    std::error_code ec;
    table.for_each(Sum{&total});
    if (total != 100) {
        std::fprintf(stderr, "without exceptions: for_each summed %ld, not 100\n", total);
        ok = 0;
    }
    // Sum adds to what total already holds; without this reset the second listing would end at
    // 200.
    total = 0;
    ec = table.for_each_sorted(ByKeyDown{}, Sum{&total});
    if (ec || total != 100) {
        std::fprintf(stderr, "without exceptions: for_each_sorted summed %ld, not 100\n", total);
        ok = 0;
    }
    // A sum is the same in any order, so the keys are recorded to check the sequence.
    std::vector<int> order;
    ec = table.for_each_sorted([](const Entry &a, const Entry &b) { return a.key > b.key; },
                                               [&order](const Entry &e) { order.push_back(e.key); });
    if (ec || order != std::vector<int>{4, 3, 2, 1}) {
        std::fprintf(stderr, "without exceptions: for_each_sorted gave the wrong order\n");
        ok = 0;
    }
    return ok;
}

} // namespace mixed
