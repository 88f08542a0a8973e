/* SPDX-License-Identifier: MIT */
// Arena figures and an arena checker shared by the heap tests.
//
// Every figure is derived from the types and the header's constants, so the
// same tests hold whatever the pointer width: a header of sizeof(HeBlock),
// pieces rounded to HE_ROUNDING, mark records of sizeof(HeMark).
#ifndef ZOLOCALE_TESTS_ARENA_CHECK_H
#define ZOLOCALE_TESTS_ARENA_CHECK_H

#include <vector>
#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>
#include <zolocale/heap.h>

namespace arena {

constexpr uint32_t kHeader = sizeof(HeBlock);
constexpr uint32_t kRound = HE_ROUNDING;

constexpr uint32_t round_up(uint32_t nb) { return (nb + kRound - 1) / kRound * kRound; }

// Size of block class i, i = 13..22, and what it holds after the header.
constexpr uint32_t block_size(int i) { return (1u << i) - 8; }
constexpr uint32_t usable(int i) { return block_size(i) - kHeader; }

constexpr uint32_t kStdSize = HE_BLOCK_MIN;          // the standard block
constexpr uint32_t kStdFree = HE_BLOCK_MIN - kHeader; // free in a fresh one
constexpr uint32_t kMaxFree = HE_BLOCK_MAX - kHeader; // the largest piece
constexpr uint32_t kMark = round_up(sizeof(HeMark));  // what a mark costs

inline char *start_of(HeBlock *blk) { return reinterpret_cast<char *>(blk); }
// The block's first free byte: pieces are carved from here.
// A block's image for comparisons: its header fields and every byte after
// the header.  Fresh block memory is never written by the arena, so the
// caller first gives it known bytes with paint() (which overwrites whatever
// was carved); the header's padding (on 64-bit targets) is left out.
inline void paint(HeBlock *blk, unsigned char byte)
{
    memset(start_of(blk) + kHeader, byte, blk->size - kHeader);
}

struct BlockImage {
    uint32_t magic, size, left;
    HeBlock *next;
    std::vector<char> body;
    explicit BlockImage(HeBlock *blk)
        : magic(blk->magic), size(blk->size), left(blk->left), next(blk->next),
          body(start_of(blk) + kHeader, start_of(blk) + blk->size) {}
    bool same_as(HeBlock *blk) const
    {
        return magic == blk->magic && size == blk->size && left == blk->left &&
               next == blk->next && memcmp(body.data(), start_of(blk) + kHeader, body.size()) == 0;
    }
};

inline char *fill_point(HeBlock *blk) { return start_of(blk) + (blk->size - blk->left); }
inline bool holds(HeBlock *blk, const void *p)
{
    const char *c = static_cast<const char *>(p);
    return c >= start_of(blk) + kHeader && c <= start_of(blk) + blk->size;
}

inline size_t block_count(HeBlock *hep)
{
    size_t n = 0;
    for (; hep != nullptr; hep = hep->next)
        n++;
    return n;
}

inline bool is_block_size(uint32_t size)
{
    for (int i = 13; i <= 22; i++)
        if (size == block_size(i))
            return true;
    return false;
}

// Every block of the arena carries the magic, has one of the ten sizes, and
// a free count within its size that keeps the fill point on the rounding.
inline ::testing::AssertionResult arena_ok(HeBlock *hep)
{
    size_t n = 0;
    for (HeBlock *blk = hep; blk != nullptr; blk = blk->next, n++) {
        if (n > 100000)
            return ::testing::AssertionFailure() << "block list does not end";
        if (blk->magic != HE_BLOCK_MAGIC)
            return ::testing::AssertionFailure() << "block " << n << ": magic " << std::hex
                                                 << blk->magic;
        if (!is_block_size(blk->size))
            return ::testing::AssertionFailure() << "block " << n << ": size " << blk->size;
        if (blk->left > blk->size - kHeader)
            return ::testing::AssertionFailure() << "block " << n << ": left " << blk->left
                                                 << " of size " << blk->size;
        if ((blk->size - kHeader - blk->left) % kRound != 0)
            return ::testing::AssertionFailure() << "block " << n << ": fill point off rounding";
    }
    return ::testing::AssertionSuccess();
}

// A test owning one arena: checked and released at the end of every test.
class HeapArena : public ::testing::Test {
protected:
    HeBlock *a = nullptr;

    void TearDown() override
    {
        EXPECT_TRUE(arena_ok(a));
        he_free(a);
    }

    // Carve nb bytes and paint them with `paint`.
    char *carve(uint32_t nb, unsigned char paint = 0x11)
    {
        void *p = nullptr;
        EXPECT_EQ(he_alloc(&a, &p, static_cast<int32_t>(nb), 0), 0);
        if (p != nullptr)
            memset(p, paint, round_up(nb));
        return static_cast<char *>(p);
    }

    // Add a standard block to the front and leave `room` bytes free in it.
    // No older block may be able to take the filler piece.
    HeBlock *block_with_room(uint32_t room)
    {
        size_t n = block_count(a);
        carve(kStdFree - room);
        EXPECT_EQ(block_count(a), n + 1) << "an older block took the filler";
        EXPECT_EQ(a->left, room);
        return a;
    }
};

} // namespace arena

#endif
