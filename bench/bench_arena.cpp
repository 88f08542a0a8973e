// SPDX-License-Identifier: MIT
/*
** Arena: N pieces of mixed sizes (8..64 bytes, a fixed-seed sequence),
** then everything released, per iteration.  Against a bare bump pointer
** over 8 KiB blocks from malloc (the floor: no first fit, no checks),
** std::pmr::monotonic_buffer_resource, glibc's obstack and malloc/free of
** every piece.  The bump pointer is kept out of line, as an allocator in
** a library of one's own would be; the others are library calls as well.
**
** Names: arena/N/IMPL, IMPL one of he, he_prealloc (he_alloc after a
** he_prealloc of a 4 MiB block for every 65 000 or so pieces), bump, pmr,
** obstack, malloc.
**
** malloc is told (mallopt) to keep freed memory and to take no block
** from mmap: with glibc's default settings a release of more than 128 KiB
** at the top of the heap goes back to the kernel and the next iteration
** pays page faults for it again, and the thresholds move whenever a block
** of more than 128 KiB is freed, so the times would depend on the order
** in which the benchmarks run and measure the kernel, not the allocators.
*/
#include <malloc.h>
#include <benchmark/benchmark.h>
#include <obstack.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <vector>

#include <zolocale.h>

#include "benchdata.h"

#define obstack_chunk_alloc std::malloc
#define obstack_chunk_free std::free

using namespace zobench;

namespace {

std::vector<int32_t> piece_sizes(size_t n)
{
    std::vector<int32_t> sizes(n);
    Lcg rng(64);
    for (int32_t &s : sizes)
        s = 8 + static_cast<int32_t>(rng.next() % 57);
    return sizes;
}

/* The floor: blocks of 8 KiB from malloc, a pointer bumped through each. */
struct BumpBlock {
    BumpBlock *next;
};
struct Bump {
    char *cur = nullptr;
    char *end = nullptr;
    BumpBlock *blocks = nullptr;
};

__attribute__((noinline)) void *bump_alloc(Bump *b, size_t nb)
{
    nb = (nb + 7) & ~size_t(7);
    if (static_cast<size_t>(b->end - b->cur) < nb) {
        const size_t size = 8192 - 8;
        BumpBlock *blk = static_cast<BumpBlock *>(std::malloc(size));
        if (blk == nullptr)
            return nullptr;
        blk->next = b->blocks;
        b->blocks = blk;
        b->cur = reinterpret_cast<char *>(blk + 1);
        b->end = reinterpret_cast<char *>(blk) + size;
    }
    void *p = b->cur;
    b->cur += nb;
    return p;
}

__attribute__((noinline)) void bump_free(Bump *b)
{
    for (BumpBlock *blk = b->blocks; blk != nullptr;) {
        BumpBlock *next = blk->next;
        std::free(blk);
        blk = next;
    }
    *b = Bump();
}

bool g_failed;

void arena_he(benchmark::State &state, int64_t n)
{
    std::vector<int32_t> sizes = piece_sizes(size_t(n));
    uint32_t total = 0;
    for (auto _ : state) {
        HeBlock *hp = nullptr;
        for (int32_t nb : sizes) {
            void *p;
            if (he_alloc(&hp, &p, nb, 0) != 0) {
                g_failed = true;
                state.SkipWithError("he_alloc failed");
                he_free(hp);
                return;
            }
            benchmark::DoNotOptimize(p);
        }
        total = he_total_size(hp);
        he_free(hp);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["blocks_bytes"] = double(total);
}

void arena_he_prealloc(benchmark::State &state, int64_t n)
{
    std::vector<int32_t> sizes = piece_sizes(size_t(n));
    /* One large block for as many pieces of the largest size as it holds. */
    const int32_t big = int32_t(HE_BLOCK_MAX - sizeof(HeBlock));
    const size_t per_block = size_t(big) / 64;
    for (auto _ : state) {
        HeBlock *hp = nullptr;
        for (size_t i = 0; i < sizes.size(); i++) {
            void *p;
            if (i % per_block == 0)
                he_prealloc(&hp, int32_t(std::min(sizes.size() - i, per_block) * 64));
            if (he_alloc(&hp, &p, sizes[i], 0) != 0) {
                g_failed = true;
                state.SkipWithError("he_alloc failed");
                he_free(hp);
                return;
            }
            benchmark::DoNotOptimize(p);
        }
        he_free(hp);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void arena_bump(benchmark::State &state, int64_t n)
{
    std::vector<int32_t> sizes = piece_sizes(size_t(n));
    for (auto _ : state) {
        Bump b;
        for (int32_t nb : sizes)
            benchmark::DoNotOptimize(bump_alloc(&b, size_t(nb)));
        bump_free(&b);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void arena_pmr(benchmark::State &state, int64_t n)
{
    std::vector<int32_t> sizes = piece_sizes(size_t(n));
    for (auto _ : state) {
        std::pmr::monotonic_buffer_resource r;
        for (int32_t nb : sizes)
            benchmark::DoNotOptimize(r.allocate(size_t(nb), alignof(void *)));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void arena_obstack(benchmark::State &state, int64_t n)
{
    std::vector<int32_t> sizes = piece_sizes(size_t(n));
    for (auto _ : state) {
        struct obstack ob;
        obstack_init(&ob);
        for (int32_t nb : sizes)
            benchmark::DoNotOptimize(obstack_alloc(&ob, nb));
        obstack_free(&ob, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void arena_malloc(benchmark::State &state, int64_t n)
{
    std::vector<int32_t> sizes = piece_sizes(size_t(n));
    std::vector<void *> ptrs(sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); i++)
            benchmark::DoNotOptimize(ptrs[i] = std::malloc(size_t(sizes[i])));
        for (void *p : ptrs)
            std::free(p);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

int main(int argc, char **argv)
{
    const struct {
        const char *name;
        void (*fn)(benchmark::State &, int64_t);
    } impls[] = {{"he", arena_he},         {"he_prealloc", arena_he_prealloc},
                 {"bump", arena_bump},     {"pmr", arena_pmr},
                 {"obstack", arena_obstack}, {"malloc", arena_malloc}};
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    for (int64_t n : {int64_t(10000), int64_t(1000000)})
        for (const auto &im : impls)
            benchmark::RegisterBenchmark(("arena/" + std::to_string(n) + "/" + im.name).c_str(),
                                         im.fn, n)
                ->Unit(benchmark::kMicrosecond);
    return zobench::run_benchmarks(argc, argv, g_failed);
}
