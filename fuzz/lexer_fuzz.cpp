// SPDX-License-Identifier: MIT
// Fuzz target: the source lexer of zocat extract.
//
// The input is a source text, scanned from a buffer of exactly its size so
// that AddressSanitizer stops any read past its end; libFuzzer's timeout
// catches a hang.  After each scan:
//  - every key and warning stands on a line of the text (1 up to the
//    number of line feeds plus 1);
//  - every key is the call of one of the keywords asked for, with a
//    plural and a context exactly where its keyword has them;
//  - the same text scanned for the names alone (the key in the first
//    argument) finds the same keys of the names whose key is first.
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
    static const std::vector<zocat::Keyword> keywords = {
        {"zo_getsymbol"}, {"_"}, {"tr"}, {"N"}, {"tr_n", 1, 2, 0}, {"P", 2, 0, 1}, {"NP", 3, 4, 2}};
    std::unique_ptr<char[]> text(new char[size]); // exactly the input, no NUL after it
    if (size != 0)
        memcpy(text.get(), data, size);
    zocat::SourceScan s = zocat::scan_source(text.get(), size, keywords);

    unsigned long lines = 1 + static_cast<unsigned long>(std::count(text.get(), text.get() + size, '\n'));
    std::vector<std::string> first; // the keys of the names whose key is first
    for (const zocat::SourceKey &k : s.keys) {
        FUZZ_CHECK(k.line >= 1 && k.line <= lines);
        auto kw = std::find_if(keywords.begin(), keywords.end(),
                               [&](const zocat::Keyword &w) { return w.name == k.name; });
        FUZZ_CHECK(kw != keywords.end());
        FUZZ_CHECK(k.has_plural == (kw->plural != 0) && k.has_context == (kw->context != 0));
        if (kw->plural == 0 && kw->context == 0)
            first.push_back(k.key);
    }
    std::vector<std::string> alone;
    for (const zocat::SourceKey &k : zocat::scan_source(text.get(), size, names).keys)
        alone.push_back(k.key);
    FUZZ_CHECK(first == alone);
    for (const zocat::SourceWarning &w : s.warnings) {
        FUZZ_CHECK(w.line >= 1 && w.line <= lines);
        FUZZ_CHECK(!w.text.empty());
    }
    return 0;
}
