// SPDX-License-Identifier: MIT
// The malloc/free shim of alloc_shim.h.  Test-only: never linked into the
// shipped library.
#include "alloc_shim.h"

#include "zolocale/heap.h"

#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <sys/mman.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

using MallocFn = void *(*)(size_t);
using FreeFn = void (*)(void *);
using MmapFn = void *(*)(void *, size_t, int, int, int, off_t);
using MunmapFn = int (*)(void *, size_t);

// The four pointers stay null until resolve() fills them; each wrapper tests its own before
// forwarding.
MallocFn next_malloc;
FreeFn next_free;
MmapFn next_mmap;
MunmapFn next_munmap;

// Calls made while the next definitions are looked up (dlsym may allocate)
// are served from here; free ignores this range.
alignas(16) char boot[4096];
// Grows only, since free never returns boot memory.
size_t boot_used;

bool armed;
// Compared with malloc_calls after that has been incremented, so 1 means the first call and 0
// never matches.
long fail_at;
bool fail_maps;
long malloc_calls; // the library's calls while armed, failed ones included
AllocCounts counts;
// Compared by address only, never dereferenced.
const void *watched;

// Where libzolocale's code lies: its executable segments.
struct Range {
    uintptr_t lo, hi;
};
// Executable segments past the fourth are not recorded.
Range lib_code[4];
int lib_ranges = -1; // not looked up yet

// Callback for dl_iterate_phdr: 0 moves on to the next loaded object, 1 ends the walk. If no name
// matches, lib_ranges stays -1, so from_library matches nothing and the next alloc_arm searches
// again.
int find_library(struct dl_phdr_info *info, size_t, void *)
{
    if (info->dlpi_name == nullptr || strstr(info->dlpi_name, "libzolocale") == nullptr)
        return 0;
    lib_ranges = 0;
    for (int i = 0; i < info->dlpi_phnum && lib_ranges < 4; i++) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X)) {
            // p_vaddr is relative to the object's load address, so dlpi_addr must be added before
            // comparing with return addresses.
            uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
            lib_code[lib_ranges++] = {lo, lo + ph.p_memsz};
        }
    }
    return 1;
}

bool from_library(void *ret)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(ret);
    for (int i = 0; i < lib_ranges; i++)
        if (a >= lib_code[i].lo && a < lib_code[i].hi)
            return true;
    return false;
}

void resolve()
{
    // A malloc made by dlsym comes back here while next_malloc is still null; returning at once
    // stops the recursion and lets malloc fall back to boot.
    static bool busy;
    if (busy)
        return;
    busy = true;
    next_malloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    next_free = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
    next_mmap = reinterpret_cast<MmapFn>(dlsym(RTLD_NEXT, "mmap"));
    next_munmap = reinterpret_cast<MunmapFn>(dlsym(RTLD_NEXT, "munmap"));
    busy = false;
}

bool in_boot(void *p)
{
    return static_cast<char *>(p) >= boot && static_cast<char *>(p) < boot + sizeof boot;
}

} // namespace

extern "C" void *malloc(size_t n)
{
    if (next_malloc == nullptr)
        resolve();
    if (next_malloc == nullptr) { // only while dlsym itself runs
        // Rounds up to a multiple of 16: with boot_used at 20, (20 + 15) & ~15 gives 32.
        size_t at = (boot_used + 15) & ~size_t(15);
        if (at + n > sizeof boot)
            return nullptr;
        boot_used = at + n;
        return boot + at;
    }
    // The return address has to be taken in the wrapper itself; inside a helper it would point
    // back into this shim.
    if (armed && from_library(__builtin_return_address(0))) {
        if (++malloc_calls == fail_at) {
            counts.failed++;
            errno = ENOMEM;
            return nullptr;
        }
        void *p = next_malloc(n);
        if (p != nullptr)
            counts.mallocs++;
        return p;
    }
    return next_malloc(n);
}

extern "C" void free(void *p)
{
    // Boot blocks did not come from the next malloc, so they must not reach next_free.
    if (p == nullptr || in_boot(p))
        return;
    if (armed && from_library(__builtin_return_address(0))) {
        counts.frees++;
        // With two mallocs counted before the watched block is freed, this records 2.
        if (p == watched)
            counts.watch_freed_after = counts.mallocs;
    }
    if (next_free == nullptr)
        resolve();
    next_free(p);
}

extern "C" void *mmap(void *addr, size_t n, int prot, int flags, int fd, off_t off)
{
    if (next_mmap == nullptr)
        resolve();
    if (armed && from_library(__builtin_return_address(0))) {
        if (fail_maps) {
            counts.failed++;
            errno = ENOMEM;
            return MAP_FAILED;
        }
        void *p = next_mmap(addr, n, prot, flags, fd, off);
        if (p != MAP_FAILED)
            counts.maps++;
        return p;
    }
    return next_mmap(addr, n, prot, flags, fd, off);
}

extern "C" int munmap(void *addr, size_t n)
{
    if (next_munmap == nullptr)
        resolve();
    if (armed && from_library(__builtin_return_address(0)))
        counts.unmaps++;
    return next_munmap(addr, n);
}

void alloc_fail_maps(bool on)
{
    fail_maps = on;
}

void alloc_arm(long fail)
{
    // Done before arming, and only until the library has been found.
    if (lib_ranges < 0)
        dl_iterate_phdr(find_library, nullptr);
    // The -1 is watch_freed_after. The watched pointer and fail_maps keep their values across
    // arming.
    counts = {0, 0, 0, -1, 0, 0};
    malloc_calls = 0;
    fail_at = fail;
    armed = true;
}

void alloc_watch(const void *p)
{
    watched = p;
}

AllocCounts alloc_disarm()
{
    armed = false;
    return counts;
}

// Arms and disarms by itself, which resets the counts and ends any counting in progress, so call
// it before arming for a test.
bool alloc_shim_active()
{
    HeBlock *probe = nullptr; // one block from the library's own malloc call
    alloc_arm();
    int32_t status = he_prealloc(&probe, 0);
    AllocCounts c = alloc_disarm();
    he_free(probe);
    return status == 0 && c.mallocs == 1;
}
