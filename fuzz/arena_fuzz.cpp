// SPDX-License-Identifier: MIT
// Fuzz target: arena operation sequences.
//
// Each input is a sequence of he_alloc, he_prealloc, he_mark, he_truncate,
// he_trim and he_free calls on one arena, run side by side with a model
// that knows every block, its fill point, every live piece and every live
// mark.  After each call the arena's block list must be the model's (same
// blocks, sizes and free counts), he_total_size and he_max_free must agree,
// a new piece must lie inside its block at the model's place and overlap
// no live piece, a rollback must leave 0xC5 in the regained space, and
// every live piece must still hold the bytes written into it.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "fuzz_support.h"
#include "zolocale.h"

namespace {

const uint32_t kHeader = sizeof(HeBlock);
const uint32_t kMaxPiece = HE_BLOCK_MAX - kHeader;
const uint32_t kMemoryCap = 6u << 20;  // keeps one input's arena modest
const uint32_t kStamp = 64;            // bytes written at each end of a piece

struct Block {
    HeBlock *addr;
    uint32_t size, left;
};

struct Piece {
    char *addr;
    uint32_t size;
    uint8_t fill; // the stamped bytes hold it; 0 for a mark record
};

// Whether all n bytes at p are v (memcmp keeps the harness itself fast).
bool all_bytes(const char *p, size_t n, uint8_t v)
{
    return n == 0 || (static_cast<uint8_t>(p[0]) == v && memcmp(p, p + 1, n - 1) == 0);
}

// The bytes of a piece that hold its fill byte: all of a small piece, the
// first and last kStamp bytes of a large one.
void stamp(const Piece &p)
{
    uint32_t n = std::min(p.size, kStamp);
    memset(p.addr, p.fill, n);
    memset(p.addr + p.size - n, p.fill, n);
}

bool stamp_intact(const Piece &p)
{
    uint32_t n = std::min(p.size, kStamp);
    return all_bytes(p.addr, n, p.fill) && all_bytes(p.addr + p.size - n, n, p.fill);
}

struct Mark {
    HeMark *rec;
    HeBlock *block;
    uint32_t left;
};

struct Model {
    std::vector<Block> blocks; // newest first, like the arena
    std::map<char *, Piece> pieces; // live pieces of one byte or more, by address
    std::vector<Mark> marks;   // oldest first; all live
    uint8_t next_fill = 1;

    uint32_t total() const
    {
        uint64_t t = 0;
        for (const Block &b : blocks)
            t += b.size;
        return t > UINT32_MAX ? UINT32_MAX : uint32_t(t);
    }
    uint32_t max_free() const
    {
        uint32_t m = 0;
        for (const Block &b : blocks)
            m = std::max(m, b.left);
        return m;
    }
    int first_fit(uint32_t nb) const
    {
        for (size_t i = 0; i < blocks.size(); i++)
            if (blocks[i].left >= nb)
                return int(i);
        return -1;
    }
};

uint32_t block_size_for(uint32_t nb)
{
    uint32_t size = HE_BLOCK_MIN;
    while (size < HE_BLOCK_MAX && size - kHeader < nb)
        size = size * 2 + 8;
    return size;
}

uint32_t rounded(uint32_t nb)
{
    return (nb + uint32_t(HE_ROUNDING) - 1) / uint32_t(HE_ROUNDING) * uint32_t(HE_ROUNDING);
}

// The arena's block list must be exactly the model's.
void check_blocks(HeBlock *hp, const Model &m)
{
    size_t i = 0;
    for (HeBlock *b = hp; b != nullptr; b = b->next, i++) {
        FUZZ_CHECK(i < m.blocks.size());
        FUZZ_CHECK(b == m.blocks[i].addr);
        FUZZ_CHECK(b->magic == HE_BLOCK_MAGIC);
        FUZZ_CHECK(b->size == m.blocks[i].size);
        FUZZ_CHECK(b->left == m.blocks[i].left);
    }
    FUZZ_CHECK(i == m.blocks.size());
    FUZZ_CHECK(he_total_size(hp) == m.total());
    FUZZ_CHECK(he_max_free(&hp) == m.max_free());
}

void check_pieces(const Model &m)
{
    for (const auto &kv : m.pieces)
        FUZZ_CHECK(kv.second.fill == 0 || stamp_intact(kv.second));
    for (const Mark &k : m.marks) {
        HeMark rec;
        memcpy(&rec, k.rec, sizeof rec);
        FUZZ_CHECK(rec.magic == HE_MARK_MAGIC && rec.block == k.block && rec.left == k.left);
    }
}

// A new piece: inside the block, at its old fill point, overlapping nothing.
void add_piece(Model &m, int bi, char *addr, uint32_t n, bool zeroed, bool is_mark)
{
    Block &b = m.blocks[size_t(bi)];
    char *start = reinterpret_cast<char *>(b.addr);
    FUZZ_CHECK(addr == start + (b.size - b.left));
    FUZZ_CHECK(addr + n <= start + b.size);
    FUZZ_CHECK((addr - start) % HE_ROUNDING == 0);
    b.left -= n;
    if (zeroed)
        FUZZ_CHECK(all_bytes(addr, n, 0));
    if (n == 0)
        return;
    auto after = m.pieces.lower_bound(addr);
    FUZZ_CHECK(after == m.pieces.end() || addr + n <= after->first);
    FUZZ_CHECK(after == m.pieces.begin() ||
               std::prev(after)->first + std::prev(after)->second.size <= addr);
    uint8_t fill = 0; // a mark record's bytes are checked through its mark
    if (!is_mark) {
        fill = m.next_fill++;
        if (fill == 0xC5 || fill == 0)
            fill = m.next_fill++;
    }
    Piece &p = m.pieces[addr] = {addr, n, fill};
    if (!is_mark)
        stamp(p);
}

// The requested count: mostly small, sometimes one of the block bounds.
uint32_t decode_size(ByteReader &in)
{
    uint8_t kind = in.u8();
    uint32_t v = in.u16();
    switch (kind % 8) {
    case 0: return v % 64;
    case 1: return v % 1024;
    case 2: return v % 20000;
    case 3: { // near one of the block classes' bounds
        uint32_t size = HE_BLOCK_MIN;
        for (uint32_t i = v % 10; i > 0; i--)
            size = size * 2 + 8;
        return size - kHeader - 8 + (v >> 8) % 16;
    }
    case 4: return v << 4; // up to 1 MB
    case 5: return v % 4 == 0 ? kMaxPiece - 4 + v % 9 : v % 4096;
    default: return v % 256;
    }
}

void op_alloc(HeBlock *&hp, Model &m, ByteReader &in)
{
    uint32_t nb = decode_size(in);
    bool zero = in.u8() & 1;
    uint32_t n = rounded(nb);
    int bi = m.first_fit(n);
    if (bi < 0 && n <= kMaxPiece && m.total() + block_size_for(n) > kMemoryCap)
        return;
    void *ptr = &m; // a sentinel that a failure must leave alone
    int32_t status = he_alloc(&hp, &ptr, int32_t(nb), zero);
    if (bi < 0 && n > kMaxPiece) {
        FUZZ_CHECK(status == HE_ENOMEM && ptr == nullptr);
        return;
    }
    FUZZ_CHECK(status == 0);
    if (bi < 0) {
        FUZZ_CHECK(hp != nullptr && (m.blocks.empty() || hp != m.blocks[0].addr));
        FUZZ_CHECK(hp->next == (m.blocks.empty() ? nullptr : m.blocks[0].addr));
        m.blocks.insert(m.blocks.begin(), {hp, block_size_for(n), block_size_for(n) - kHeader});
        bi = 0;
    }
    add_piece(m, bi, static_cast<char *>(ptr), n, zero, false);
}

void op_prealloc(HeBlock *&hp, Model &m, ByteReader &in)
{
    uint32_t nb = decode_size(in);
    bool fits = m.first_fit(nb) >= 0;
    if (!fits && nb <= kMaxPiece && m.total() + block_size_for(nb) > kMemoryCap)
        return;
    int32_t status = he_prealloc(&hp, int32_t(nb));
    if (fits)
        FUZZ_CHECK(status == 0);
    else if (nb > kMaxPiece)
        FUZZ_CHECK(status == HE_ENOMEM);
    else {
        FUZZ_CHECK(status == 0);
        m.blocks.insert(m.blocks.begin(), {hp, block_size_for(nb), block_size_for(nb) - kHeader});
    }
}

void op_mark(HeBlock *&hp, Model &m)
{
    if (m.blocks.empty())
        return; // marking an empty arena is a programming error
    Mark k = {nullptr, m.blocks[0].addr, m.blocks[0].left};
    uint32_t n = rounded(sizeof(HeMark));
    int bi = m.first_fit(n);
    HeMark *rec = nullptr;
    FUZZ_CHECK(he_mark(&hp, &rec) == 0);
    if (bi < 0) {
        m.blocks.insert(m.blocks.begin(), {hp, HE_BLOCK_MIN, HE_BLOCK_MIN - kHeader});
        bi = 0;
    }
    add_piece(m, bi, reinterpret_cast<char *>(rec), n, false, true);
    k.rec = rec;
    m.marks.push_back(k);
}

void op_truncate(HeBlock *&hp, Model &m, ByteReader &in)
{
    if (m.marks.empty())
        return;
    size_t mi = in.u8() % m.marks.size();
    Mark k = m.marks[mi];
    he_truncate(&hp, k.rec);
    // Blocks newer than the marked one are gone; the marked block is back
    // at its fill point of mark time.
    size_t bi = 0;
    while (m.blocks[bi].addr != k.block)
        bi++;
    std::vector<Block> gone(m.blocks.begin(), m.blocks.begin() + long(bi));
    m.blocks.erase(m.blocks.begin(), m.blocks.begin() + long(bi));
    Block &b = m.blocks[0];
    b.left = k.left;
    char *start = reinterpret_cast<char *>(b.addr);
    char *cut = start + (b.size - k.left);
    auto lost = [&](const char *a) {
        for (const Block &g : gone)
            if (a >= reinterpret_cast<char *>(g.addr) && a < reinterpret_cast<char *>(g.addr) + g.size)
                return true;
        return a >= cut && a < start + b.size;
    };
    for (auto it = m.pieces.begin(); it != m.pieces.end();)
        it = lost(it->first) ? m.pieces.erase(it) : std::next(it);
    m.marks.resize(mi); // this mark and every later one are spent
    FUZZ_CHECK(all_bytes(cut, k.left, 0xC5));
}

void op_trim(HeBlock *&hp, Model &m)
{
    he_trim(hp);
    for (Block &b : m.blocks)
        b.left = b.size - kHeader;
    m.pieces.clear();
    m.marks.clear();
}

void op_free(HeBlock *&hp, Model &m)
{
    he_free(hp);
    hp = nullptr;
    m = Model();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ByteReader in = {data, size};
    HeBlock *hp = nullptr;
    Model m;
    for (int steps = 0; !in.done() && steps < 2000; steps++) {
        switch (in.u8() % 10) {
        case 0: case 1: case 2: op_alloc(hp, m, in); break;
        case 3: op_prealloc(hp, m, in); break;
        case 4: case 5: op_mark(hp, m); break;
        case 6: case 7: op_truncate(hp, m, in); break;
        case 8: op_trim(hp, m); break;
        default: if (in.u8() % 4 == 0) op_free(hp, m); break;
        }
        check_blocks(hp, m);
    }
    check_pieces(m);
    he_free(hp);
    return 0;
}
