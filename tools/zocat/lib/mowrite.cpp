// SPDX-License-Identifier: MIT
// The writer of .mo files (see mowrite.h).
#include "mowrite.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "cformat.h"

namespace zocat {

namespace {

/* One entry: its key (context and plural key joined) and its value (the forms). */
struct Pair {
    std::string key, value;
};

/* The hash the C library's lookups use on a key: 4 bits a byte, the top nibble folded back. */
uint32_t key_hash(const std::string &key)
{
    uint32_t h = 0;
    for (const char *p = key.c_str(); *p != '\0'; p++) {
        h = (h << 4) + static_cast<unsigned char>(*p);
        uint32_t g = h & 0xf0000000u;
        if (g != 0)
            h ^= (g >> 24) ^ g;
    }
    return h;
}

bool is_prime(uint32_t n)
{
    if (n < 2)
        return false;
    for (uint32_t d = 2; d * d <= n; d++)
        if (n % d == 0)
            return false;
    return true;
}

/* The hash table's size for n entries: a prime above 4/3 n, at least 3. */
uint32_t table_size(size_t n)
{
    uint32_t s = static_cast<uint32_t>(n + n / 3 + 1);
    if (s < 3)
        s = 3;
    while (!is_prime(s))
        s++;
    return s;
}

void put(std::string &out, uint32_t w)
{
    for (int i = 0; i < 4; i++)
        out += static_cast<char>((w >> (8 * i)) & 0xff);
}

void put_at(std::string &out, size_t at, uint32_t w)
{
    for (int i = 0; i < 4; i++)
        out[at + i] = static_cast<char>((w >> (8 * i)) & 0xff);
}

/*
** A system-dependent string cut into its pieces: static bytes, then a
** segment (the macro's name), and so on; the last piece's static bytes
** end with the NUL.
*/
struct Cut {
    std::vector<std::string> stat;  /* one more than names */
    std::vector<std::string> names;
};

Cut cut(const std::string &s)
{
    Cut c;
    size_t at = 0, from = 0, n;
    bool known;
    while (find_pri(s, &at, &n, &known)) {
        if (!known) {
            at++; /* its brackets may hold a directive */
            continue;
        }
        c.stat.push_back(s.substr(from, at - from));
        c.names.push_back(s.substr(at + 1, n - 2));
        at += n;
        from = at;
    }
    c.stat.push_back(s.substr(from) + '\0');
    return c;
}

} // namespace

std::string mo_file(const std::vector<po::Message> &messages)
{
    std::vector<Pair> fixed, sysdep;
    for (const po::Message &m : messages) {
        if (m.obsolete || (m.fuzzy() && !m.is_header()) || m.msgstr.empty() || m.msgstr[0].empty())
            continue;
        Pair p;
        p.key = m.has_msgctxt ? m.msgctxt + '\x04' + m.msgid : m.msgid;
        if (m.has_plural)
            p.key += '\0' + m.msgid_plural;
        for (size_t j = 0; j < m.msgstr.size(); j++)
            p.value += (j == 0 ? "" : std::string(1, '\0')) + m.msgstr[j];
        bool macros = has_pri_macro(p.key);
        for (const std::string &f : m.msgstr)
            macros = macros || has_pri_macro(f);
        (m.has_flag("c-format") && macros ? sysdep : fixed).push_back(std::move(p));
    }
    auto by_key = [](const Pair &a, const Pair &b) {
        return strcmp(a.key.c_str(), b.key.c_str()) < 0; /* up to the plural key, as lookups compare */
    };
    std::stable_sort(fixed.begin(), fixed.end(), by_key);

    const uint32_t n = static_cast<uint32_t>(fixed.size()), s = static_cast<uint32_t>(sysdep.size());
    const uint32_t hsize = table_size(fixed.size() + sysdep.size());
    std::vector<Cut> keys, values;
    std::map<std::string, uint32_t> segment_of;
    std::vector<std::string> segments;
    for (const Pair &p : sysdep) {
        keys.push_back(cut(p.key));
        values.push_back(cut(p.value));
        for (const Cut *c : {&keys.back(), &values.back()})
            for (const std::string &name : c->names)
                if (segment_of.emplace(name, static_cast<uint32_t>(segments.size())).second)
                    segments.push_back(name);
    }
    const bool rev1 = s > 0;
    const uint32_t m = static_cast<uint32_t>(segments.size());
    /* the tables, in order after the header */
    uint32_t at = rev1 ? 48 : 28;
    const uint32_t keytab = at, valtab = keytab + 8 * n, hashtab = valtab + 8 * n;
    at = hashtab + 4 * hsize;
    const uint32_t segtab = at, syskeys = segtab + 8 * m, sysvalues = syskeys + 4 * s;
    at = sysvalues + 4 * s;

    std::string out;
    put(out, 0x950412deu);
    put(out, rev1 ? 1 : 0);
    put(out, n);
    put(out, keytab);
    put(out, valtab);
    put(out, hsize);
    put(out, hashtab);
    if (rev1) {
        put(out, m);
        put(out, segtab);
        put(out, s);
        put(out, syskeys);
        put(out, sysvalues);
    }
    out.resize(at, '\0'); /* every table, filled below */
    auto add = [&out](const std::string &bytes) {
        uint32_t off = static_cast<uint32_t>(out.size());
        out += bytes;
        return off;
    };
    /* the descriptors of the system-dependent strings */
    std::vector<uint32_t> key_desc(s), value_desc(s), key_stat(s), value_stat(s);
    for (uint32_t i = 0; i < s; i++) {
        for (int side = 0; side < 2; side++) {
            const Cut &c = side == 0 ? keys[i] : values[i];
            (side == 0 ? key_desc : value_desc)[i] = static_cast<uint32_t>(out.size());
            put(out, 0); /* the offset of its static bytes, once written */
            for (size_t j = 0; j < c.stat.size(); j++) {
                put(out, static_cast<uint32_t>(c.stat[j].size()));
                put(out, j < c.names.size() ? segment_of[c.names[j]] : 0xffffffffu);
            }
        }
    }
    /* the strings: keys, values, segment names, static bytes */
    for (uint32_t i = 0; i < n; i++) {
        put_at(out, keytab + 8 * i, static_cast<uint32_t>(fixed[i].key.size()));
        put_at(out, keytab + 8 * i + 4, add(fixed[i].key + '\0'));
    }
    for (uint32_t i = 0; i < n; i++) {
        put_at(out, valtab + 8 * i, static_cast<uint32_t>(fixed[i].value.size()));
        put_at(out, valtab + 8 * i + 4, add(fixed[i].value + '\0'));
    }
    for (uint32_t i = 0; i < m; i++) {
        put_at(out, segtab + 8 * i, static_cast<uint32_t>(segments[i].size() + 1));
        put_at(out, segtab + 8 * i + 4, add(segments[i] + '\0'));
    }
    for (uint32_t i = 0; i < s; i++) {
        for (int side = 0; side < 2; side++) {
            const Cut &c = side == 0 ? keys[i] : values[i];
            std::string all;
            for (const std::string &piece : c.stat)
                all += piece;
            uint32_t desc = (side == 0 ? key_desc : value_desc)[i];
            put_at(out, desc, add(all));
            put_at(out, (side == 0 ? syskeys : sysvalues) + 4 * i, desc);
        }
    }
    /* the hash table of the static keys; the reader adds the others once expanded */
    for (uint32_t i = 0; i < n; i++) {
        uint32_t h = key_hash(fixed[i].key), idx = h % hsize, incr = 1 + h % (hsize - 2);
        for (;;) {
            size_t slot = hashtab + 4 * size_t{idx};
            if (out[slot] == 0 && out[slot + 1] == 0 && out[slot + 2] == 0 && out[slot + 3] == 0) {
                put_at(out, slot, i + 1);
                break;
            }
            idx = idx >= hsize - incr ? idx - (hsize - incr) : idx + incr;
        }
    }
    return out;
}

} // namespace zocat
