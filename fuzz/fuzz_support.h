/* SPDX-License-Identifier: MIT */
// Helpers shared by the fuzz targets: a check that stays on in every build,
// a reader that decodes operations from the fuzzer's bytes, and a private
// directory to load catalogues from (the tests' own).
#ifndef ZOLOCALE_FUZZ_SUPPORT_H
#define ZOLOCALE_FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "zolocale.h"

// A broken expectation is a finding: report it and abort, so libFuzzer
// keeps the input as a crash.
#define FUZZ_CHECK(cond)                                                        \
    do {                                                                       \
        if (!(cond)) {                                                         \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__,   \
                    #cond);                                                    \
            abort();                                                           \
        }                                                                      \
    } while (0)

// Reads the input front to back; past its end every read gives 0.
struct ByteReader {
    const uint8_t *p;
    size_t n;

    bool done() const { return n == 0; }
    uint8_t u8()
    {
        if (n == 0)
            return 0;
        n--;
        return *p++;
    }
    uint32_t u16() { return u8() | uint32_t(u8()) << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
};

// ---- Catalogues in a private directory --------------------------------
// The tests' own helpers (tests/support), their checks made fuzz checks.
#define ZO_SUPPORT_CHECK(cond, what) FUZZ_CHECK(cond)
#include "catalog_dir.h"
#include "catalog_view.h"

// A target that loads catalogues calls fuzz_make_catalogue_dir once, from
// LLVMFuzzerInitialize; each input then becomes the catalogue "fz" of the
// locale "xx" there, which zo_setlocale("fz", "xx") loads.

// The directory, made by fuzz_make_catalogue_dir.
inline CatalogDir *fuzz_catalogue_dir;

// Remove the directory with the catalogue file (run at exit).
inline void fuzz_remove_catalogue_dir()
{
    delete fuzz_catalogue_dir;
}

// Make the directory, have it removed at exit and the library load from it.
inline void fuzz_make_catalogue_dir()
{
    fuzz_catalogue_dir = new CatalogDir;
    atexit(fuzz_remove_catalogue_dir);
}

// Write bytes as the catalogue file fz.xx, replacing the last one.
inline void fuzz_write_catalogue(const std::string &bytes)
{
    fuzz_catalogue_dir->write("fz", "xx", bytes);
}

#endif
