/* SPDX-License-Identifier: MIT */
// A test-only malloc/free shim: counts the library's own calls and can make
// the n-th of them fail.
//
// Linking alloc_shim.cpp into a test executable defines malloc and free (and
// mmap and munmap, counted and failed the same way) in
// the executable, which the dynamic linker then prefers for every object,
// the shared library's calls through its PLT included.  Each call forwards
// to the next definition (the C library's, or a sanitizer's or valgrind's).
// Only calls made directly from libzolocale's code, and only while armed,
// are counted or failed: GoogleTest, the C++ runtime and stdio inside the
// library (fopen's own buffers) are left alone.
#ifndef ZOLOCALE_TESTS_ALLOC_SHIM_H
#define ZOLOCALE_TESTS_ALLOC_SHIM_H

struct AllocCounts {
    long mallocs; // calls that returned memory
    long frees;   // calls with a non-null pointer
    long failed;  // calls made to fail
    long watch_freed_after; // mallocs counted when the watched block was
                            // freed; -1 while it has not been
    long maps;              // mmap calls that returned memory
    long unmaps;            // munmap calls
};

// Count the library's calls from now on; fail its fail_at-th malloc call
// (1 for the first) and only that one, or none when fail_at is 0.
void alloc_arm(long fail_at = 0);

// While on (and armed), every mmap call of the library fails.  The library
// maps the memory of its lookup index; malloc stays for the arena.
void alloc_fail_maps(bool on);

// Watch the block p from the next alloc_arm on: the counts then tell how
// many of the library's mallocs had succeeded when it went back to free.
void alloc_watch(const void *p);

// Stop counting; the counts since alloc_arm.
AllocCounts alloc_disarm();

// Whether the shim sees the library's calls.  It does not when a tool
// replaces malloc in the executable too (valgrind does unless run with
// --soname-synonyms=somalloc=nouserintercepts).
bool alloc_shim_active();

// Skips the current test when the shim is not in the path of the library's
// calls: its counts would mean nothing.
#define SKIP_WITHOUT_ALLOC_SHIM()                                                \
    do {                                                                       \
        if (!alloc_shim_active())                                              \
            GTEST_SKIP() << "malloc is replaced past the test's shim";          \
    } while (0)

// Arms on construction and disarms at the end of the scope at the latest.
class ArmedAllocs {
public:
    explicit ArmedAllocs(long fail_at = 0) { alloc_arm(fail_at); }
    ~ArmedAllocs() { stop(); }
    ArmedAllocs(const ArmedAllocs &) = delete;
    ArmedAllocs &operator=(const ArmedAllocs &) = delete;
    AllocCounts stop()
    {
        if (armed_) {
            counts_ = alloc_disarm();
            armed_ = false;
        }
        return counts_;
    }

private:
    bool armed_ = true;
    AllocCounts counts_ = {0, 0, 0, -1, 0, 0};
};

#endif
