// SPDX-License-Identifier: MIT
// Fuzz target: the source lexer of zocat extract.
//
// The input is a source text, scanned from a buffer of exactly its size so
// that AddressSanitizer stops any read past its end; libFuzzer's timeout
// catches a hang.  After each scan:
//  - every key and warning stands on a line of the text (1 up to the
//    number of line feeds plus 1);
//  - every key is the call of one of the names asked for.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<std::string> names = {"zo_getsymbol", "_", "tr", "N"};
    std::unique_ptr<char[]> text(new char[size]); // exactly the input, no NUL after it
    if (size != 0)
        memcpy(text.get(), data, size);
    zocat::SourceScan s = zocat::scan_source(text.get(), size, names);

    unsigned long lines = 1 + static_cast<unsigned long>(std::count(text.get(), text.get() + size, '\n'));
    for (const zocat::SourceKey &k : s.keys) {
        FUZZ_CHECK(k.line >= 1 && k.line <= lines);
        FUZZ_CHECK(std::find(names.begin(), names.end(), k.name) != names.end());
    }
    for (const zocat::SourceWarning &w : s.warnings) {
        FUZZ_CHECK(w.line >= 1 && w.line <= lines);
        FUZZ_CHECK(!w.text.empty());
    }
    return 0;
}
