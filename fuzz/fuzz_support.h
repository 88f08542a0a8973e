/* SPDX-License-Identifier: MIT */
// Helpers shared by the fuzz targets: a check that stays on in every build,
// a reader that decodes operations from the fuzzer's bytes, and a private
// directory to load catalogues from.
#ifndef ZOLOCALE_FUZZ_SUPPORT_H
#define ZOLOCALE_FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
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
// A target that loads catalogues calls fuzz_make_catalogue_dir once, from
// LLVMFuzzerInitialize; each input then becomes the catalogue "fz" of the
// locale "xx" there, which zo_setlocale("fz", "xx") loads.

// The directory, made by fuzz_make_catalogue_dir.
inline char fuzz_catalogue_dir[64];

// Remove the catalogue file and the directory (run at exit).
inline void fuzz_remove_catalogue_dir()
{
    char path[128];
    snprintf(path, sizeof path, "%s/fz.xx", fuzz_catalogue_dir);
    unlink(path);
    rmdir(fuzz_catalogue_dir);
}

// Make the directory, have it removed at exit and the library load from it.
inline void fuzz_make_catalogue_dir()
{
    snprintf(fuzz_catalogue_dir, sizeof fuzz_catalogue_dir, "/tmp/zolocale-fuzz-XXXXXX");
    FUZZ_CHECK(mkdtemp(fuzz_catalogue_dir) != nullptr);
    atexit(fuzz_remove_catalogue_dir);
    FUZZ_CHECK(zo_setlocale_env(fuzz_catalogue_dir) == 0);
}

// Write bytes as the catalogue file fz.xx, replacing the last one.
inline void fuzz_write_catalogue(const std::string &bytes)
{
    char path[128];
    snprintf(path, sizeof path, "%s/fz.xx", fuzz_catalogue_dir);
    FILE *fp = fopen(path, "wb");
    FUZZ_CHECK(fp != nullptr);
    FUZZ_CHECK(fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size());
    FUZZ_CHECK(fclose(fp) == 0);
}

// The visible translations of the loaded catalogue: each key with the value
// a lookup gives, hidden entries left out.
inline std::map<std::string, std::string> fuzz_visible_translations()
{
    std::map<std::string, std::string> m;
    hsPtab(gbZOLocale.table, [](void *isym, uintptr_t user) {
        auto *e = static_cast<const MsgEntry *>(isym);
        if (zo_getsymbol(e->key) == e->value)
            (*reinterpret_cast<std::map<std::string, std::string> *>(user))[e->key] = e->value;
        return 0;
    }, reinterpret_cast<uintptr_t>(&m), nullptr);
    return m;
}

#endif
