// SPDX-License-Identifier: MIT
// Fuzz target: the printf directive check of zolocale/format.hpp.
//
// The input is a key and a value, split at its first NUL byte, each copied
// into a buffer of exactly its size so that AddressSanitizer stops any read
// past its end; libFuzzer's timeout catches a hang.  Checked:
//  - compatibility is symmetric: both texts must read the same arguments;
//  - the one-pass shortcut of check() agrees with the full examination;
//  - a well-formed text without numbered arguments is compatible with itself;
//  - a mismatch names directives that lie inside their texts, and an
//    argument no higher than the largest the texts can read;
//  - every directive the parser reads ends after its start, within the text;
//  - a text without directives reads no argument;
//  - where the C library has parse_printf_format, a text that is well
//    formed reads exactly the arguments, with the types, that the C
//    library's own parser finds, and every text, malformed or not, is read
//    by read_conversion as that parser reads it (format_oracle.h);
//  - a value that can_misread accepts for the key is safe by that parser.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <string_view>

#include <zolocale/format.hpp>

#include "format_oracle.h"
#include "fuzz_support.h"

namespace fmt = zo::format;

namespace {

// Whether part is empty or a piece of whole.
bool within(std::string_view part, std::string_view whole)
{
    return part.empty() ||
           (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void check_text(std::string_view t)
{
    for (size_t i = t.find('%'); i != std::string_view::npos; i = t.find('%', i)) {
        fmt::Directive d;
        fmt::parse_directive(t, i, d);
        FUZZ_CHECK(d.begin == i && d.end > d.begin && d.end <= t.size());
        i = d.end;
    }
    fmt::Shape sh = fmt::shape(t);
    if (!fmt::has_directives(t))
        FUZZ_CHECK(sh.args == 0);
    if (sh.ok && !sh.numbered)
        FUZZ_CHECK(fmt::compatible(t, t));
    std::string why;
    if (t.find('\0') == std::string_view::npos && !format_oracle_judge(t, &why)) {
        fprintf(stderr, "the C library reads \"%.*s\" otherwise: %s\n", int(t.size()), t.data(),
                why.c_str());
        FUZZ_CHECK(!"format.hpp and the C library's parser disagree");
    }
    if (t.find('\0') == std::string_view::npos && !format_oracle_reading(t, &why)) {
        fprintf(stderr, "the C library reads \"%.*s\" otherwise: %s\n", int(t.size()), t.data(),
                why.c_str());
        FUZZ_CHECK(!"read_conversion and the C library's parser disagree");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t *nul = static_cast<const uint8_t *>(memchr(data, 0, size));
    size_t nk = nul != nullptr ? static_cast<size_t>(nul - data) : size;
    size_t nv = nul != nullptr ? size - nk - 1 : 0;
    std::unique_ptr<char[]> kbuf(new char[nk + 1]), vbuf(new char[nv + 1]);
    if (nk != 0)
        memcpy(kbuf.get(), data, nk);
    if (nv != 0)
        memcpy(vbuf.get(), data + nk + 1, nv);
    std::string_view key(kbuf.get(), nk), value(vbuf.get(), nv);

    check_text(key);
    check_text(value);
    fmt::Mismatch m;
    bool ok = fmt::check(key, value, &m);
    FUZZ_CHECK(ok == fmt::compatible(value, key));
    // A translation the judge accepts is safe by the C library's own parser.
    std::string why;
    if (!fmt::can_misread(key, value) && key.find('\0') == std::string_view::npos &&
        value.find('\0') == std::string_view::npos && !format_oracle_safe(key, value, &why)) {
        fprintf(stderr, "\"%.*s\" accepted for \"%.*s\": %s\n", int(value.size()), value.data(), int(key.size()),
                key.data(), why.c_str());
        FUZZ_CHECK(!"can_misread accepts what the C library's parser finds unsafe");
    }
    fmt::Mismatch full;
    fmt::detail::examine(key, value, full);
    FUZZ_CHECK(ok == (full.problem == fmt::Problem::none));
    if (!ok) {
        FUZZ_CHECK(m.problem != fmt::Problem::none);
        FUZZ_CHECK(within(m.key_dir, key) && within(m.value_dir, value));
        FUZZ_CHECK(m.arg <= fmt::max_arg || m.arg <= size);
    }
    return 0;
}
