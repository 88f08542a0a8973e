/* SPDX-License-Identifier: MIT */
// Helpers shared by the fuzz targets: a check that stays on in every build
// and a reader that decodes operations from the fuzzer's bytes.
#ifndef ZOLOCALE_FUZZ_SUPPORT_H
#define ZOLOCALE_FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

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

#endif
