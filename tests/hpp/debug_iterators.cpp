// SPDX-License-Identifier: MIT
// zo::sort and zo::sort_slots over the checked iterators of libstdc++'s
// debug mode (built with -D_GLIBCXX_DEBUG, in the project's C++17): a
// checked std::vector or std::string iterator is contiguous and sorts as
// the plain one does.  No GoogleTest: its library is built without debug
// mode, whose containers have another layout.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "zolocale.hpp"

int main()
{
    int failures = 0;
    std::vector<int> v{5, 3, 9, 1, 7};
    zo::sort(v.begin(), v.end(), [](int a, int b) { return a < b; });
    if (!std::is_sorted(v.begin(), v.end())) {
        std::fprintf(stderr, "a checked std::vector iterator range was not sorted\n");
        failures++;
    }
    std::string s = "debug";
    zo::sort(s.begin(), s.end(), [](char a, char b) { return a < b; });
    if (s != "bdegu") {
        std::fprintf(stderr, "a checked std::string iterator range gave %s\n", s.c_str());
        failures++;
    }
    std::vector<int *> slots;
    for (int &x : v)
        slots.push_back(&x);
    zo::sort_slots(slots.begin(), slots.end(), [](const int *a, const int *b) { return *a > *b; });
    if (*slots.front() != 9 || *slots.back() != 1) {
        std::fprintf(stderr, "a checked std::vector of slots was not sorted\n");
        failures++;
    }
    std::vector<int> empty;
    zo::sort(empty.begin(), empty.end(), [](int a, int b) { return a < b; });
#if defined(_GLIBCXX_DEBUG) && !(defined(__cpp_lib_concepts) && __cpp_lib_concepts >= 202002L)
    static_assert(!std::is_pointer_v<std::vector<int>::iterator>, "debug mode: a checked iterator");
#endif
    if (failures == 0)
        std::puts("debug-mode iterators: sorted");
    return failures == 0 ? 0 : 1;
}
