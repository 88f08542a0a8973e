// SPDX-License-Identifier: MIT
// The mixed-exception program: one translation unit built with exceptions
// (mixed_exc.cpp, which holds main), one with -fno-exceptions
// (mixed_noexc.cpp), both sorting and listing with the same named
// comparison and visitor types, so that both instantiate the same
// templates of zolocale.hpp.  Each unit must get the code of its own
// exception setting, whichever copy the linker keeps.
#ifndef ZO_TESTS_HPP_MIXED_HPP
#define ZO_TESTS_HPP_MIXED_HPP

#include <cstdint>

#include "zolocale.hpp"

namespace mixed {

// Ascending; defined in the unit with exceptions, where it throws when it
// meets a negative value.  Stateless: the sorts make it afresh.
struct Less {
    bool operator()(int a, int b) const;
};

// Ascending by a rank table: a comparison with state, reached through the
// sort's call state.
struct ByRank {
    const int *rank;
    bool operator()(int a, int b) const { return rank[a] < rank[b]; }
};

struct Entry {
    int key;
    int value;
};
struct EntryHash {
    std::uint32_t operator()(const Entry &e) const noexcept { return static_cast<std::uint32_t>(e.key); }
};
struct EntryEq {
    bool operator()(const Entry &a, const Entry &b) const noexcept { return a.key == b.key; }
};
using Table = zo::SymbolTable<Entry, EntryHash, EntryEq>;

// Descending by key, for the sorted listing.
struct ByKeyDown {
    bool operator()(const Entry &a, const Entry &b) const noexcept { return a.key > b.key; }
};

// Adds the values it visits; defined in the unit with exceptions, where it
// throws at a negative value.
struct Sum {
    long *total;
    void operator()(Entry &e) const;
};

// The unit without exceptions: 1 when each of its sorts and listings gave
// the right result.
int run_without_exceptions();

} // namespace mixed

#endif
