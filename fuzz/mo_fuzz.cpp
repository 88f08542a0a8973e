// SPDX-License-Identifier: MIT
// Fuzz target: the .mo reader.
//
// The input is a .mo file, copied into a buffer of exactly its size so
// that AddressSanitizer stops any read past its end.  It is read twice,
// with system-dependent segments expanded and in their PO spelling.
// Checked:
//  - the status is 0, ZO_EOPEN, ZO_ECHARSET or ZO_ENOMEM; the sink hears
//    nothing of a charset refused, and both readings refuse the same files
//    before the header;
//  - on success the header comes once, first; no more entries than it
//    says; every text ends with its NUL at its length, a key and a plural
//    key hold no other NUL, a value's form count is one more than its
//    inner NULs; texts said to lie in the file do;
//  - all bytes handed stay within ZO_MO_BOUND of the file's size;
//  - the entries of the keys table come first and in its order, each its
//    key and (when nothing is converted) its translation as an
//    independent reading of the table finds them;
//  - both readings hand the same number of entries, when nothing is
//    converted.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "mo.h"

namespace {

struct Seen {
    Seen(const char *d, size_t n) : data(d), size(n) {}
    const char *data;
    size_t size;
    bool info = false;
    bool converts = false;
    uint32_t declared = 0;
    size_t bytes = 0;
    std::vector<std::pair<std::string, std::string>> in_file; // key, value of keys-table entries
    size_t entries = 0, sysdeps = 0;
};

bool inside(const Seen *s, const char *p, size_t n)
{
    return p >= s->data && p <= s->data + s->size && n < size_t(s->data + s->size - p);
}

int32_t on_info(void *ctx, const ZoMoInfo *i)
{
    Seen *s = static_cast<Seen *>(ctx);
    FUZZ_CHECK(!s->info);
    s->info = true;
    s->converts = i->converts;
    s->declared = i->entries;
    if (i->header != nullptr)
        FUZZ_CHECK(inside(s, i->header, i->header_len) && i->header[i->header_len] == '\0');
    if (i->charset != nullptr)
        FUZZ_CHECK(inside(s, i->charset, i->charset_len));
    if (i->plural != nullptr)
        FUZZ_CHECK(i->plural >= i->header && i->plural + i->plural_len == i->header + i->header_len);
    return 0;
}

int32_t on_entry(void *ctx, const ZoMoEntry *e)
{
    Seen *s = static_cast<Seen *>(ctx);
    FUZZ_CHECK(s->info);
    FUZZ_CHECK(++s->entries <= s->declared);
    FUZZ_CHECK(e->key[e->key_len] == '\0' && strlen(e->key) == e->key_len);
    if (e->plural != nullptr)
        FUZZ_CHECK(e->plural[e->plural_len] == '\0' && strlen(e->plural) == e->plural_len);
    FUZZ_CHECK(e->value[e->value_len] == '\0');
    uint32_t forms = 1;
    for (size_t i = 0; i < e->value_len; i++)
        forms += e->value[i] == '\0';
    FUZZ_CHECK(forms == e->forms);
    if (e->flags & ZO_MO_KEY_IN_FILE) {
        FUZZ_CHECK(inside(s, e->key, e->key_len));
        FUZZ_CHECK(s->sysdeps == 0); // the keys table's entries come first
        s->in_file.push_back({std::string(e->key, e->key_len), std::string(e->value, e->value_len)});
    } else {
        FUZZ_CHECK(e->flags & ZO_MO_SYSDEP);
        s->sysdeps++;
    }
    if (e->flags & ZO_MO_VALUE_IN_FILE)
        FUZZ_CHECK(inside(s, e->value, e->value_len));
    s->bytes += e->key_len + 1 + (e->plural ? e->plural_len + 1 : 0) + e->value_len + 1;
    FUZZ_CHECK(s->bytes <= ZO_MO_BOUND(s->size));
    return 0;
}

uint32_t word(const uint8_t *p, size_t at, bool swap)
{
    uint32_t w;
    memcpy(&w, p + at, 4);
    return swap ? __builtin_bswap32(w) : w;
}

// The independent reading of a file the reader took: the keys table's
// entries, key up to its first NUL, translation its whole length.
void check_table(const uint8_t *p, size_t n, const Seen &s)
{
    bool swap = word(p, 0, false) != ZO_MO_MAGIC;
    uint32_t count = word(p, 8, swap), keys = word(p, 12, swap), values = word(p, 16, swap);
    FUZZ_CHECK(s.in_file.size() <= count);
    size_t k = 0;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t klen = word(p, keys + 8ull * i, swap), koff = word(p, keys + 8ull * i + 4, swap);
        uint32_t vlen = word(p, values + 8ull * i, swap), voff = word(p, values + 8ull * i + 4, swap);
        FUZZ_CHECK(uint64_t(koff) + klen < n && uint64_t(voff) + vlen < n);
        std::string key(reinterpret_cast<const char *>(p) + koff);
        std::string value(reinterpret_cast<const char *>(p) + voff, vlen);
        if (k < s.in_file.size() && s.in_file[k].first == key &&
            (s.converts || s.in_file[k].second == value)) {
            k++;
            continue;
        }
        FUZZ_CHECK(s.converts); // only a conversion leaves an entry out
    }
    FUZZ_CHECK(k == s.in_file.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::unique_ptr<char[]> buf(new char[size ? size : 1]);
    memcpy(buf.get(), data, size);
    int32_t rc[2];
    Seen seen[2] = {Seen(buf.get(), size), Seen(buf.get(), size)};
    for (int po = 0; po < 2; po++) {
        ZoMoSink sink = {&seen[po], on_info, on_entry, nullptr};
        rc[po] = zo_mo_read(buf.get(), size, po ? ZO_MO_PO_FORM : 0, &sink);
        FUZZ_CHECK(rc[po] == 0 || rc[po] == ZO_EOPEN || rc[po] == ZO_ECHARSET ||
                   rc[po] == ZO_ENOMEM);
        if (rc[po] == ZO_ECHARSET) // found before the header is handed
            FUZZ_CHECK(!seen[po].info && seen[po].entries == 0);
    }
    // the check of the file does not depend on the spelling of segments
    if (rc[0] != ZO_ENOMEM && rc[1] != ZO_ENOMEM)
        FUZZ_CHECK(seen[0].info == seen[1].info);
    if (rc[0] == 0) {
        check_table(data, size, seen[0]);
        // (a converted text may be valid in one spelling only: "+2lx" and
        // "+2<PRIxMAX>" in UTF-7)
        if (rc[1] == 0 && !seen[0].converts)
            FUZZ_CHECK(seen[0].entries == seen[1].entries);
    }
    return 0;
}
