/* SPDX-License-Identifier: MIT */
// A small .mo writer for tests: static entries, and system-dependent
// entries written as templates ("%<PRIu64> bytes": each <NAME> a segment),
// in either byte order and any revision, with the fields at known places
// (keys_at, key_string_at, ...) so that a test can spoil them.
#ifndef ZOLOCALE_TESTS_MO_WRITER_H
#define ZOLOCALE_TESTS_MO_WRITER_H

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Lays out a .mo image in one string: header, key and value tables, segment table,
// system-dependent tables, descriptors, then the strings. build() first parses the templates,
// because parsing collects the segment names whose number sets the table sizes, and then writes
// through put() in the chosen byte order. It also records where things went, so the position
// fields hold nothing useful until build() has run and describe its latest result. Entries are
// written in the order given, so any sorting is up to the caller.
struct MoWriter {
    bool big = false;
    uint32_t revision = 0;
    bool sysdep_tables = false; // write the revision-1 header part and tables
    std::vector<std::pair<std::string, std::string>> entries; // raw key, raw value
    std::vector<std::pair<std::string, std::string>> sysdeps; // templates

    // Where build() put things.
    size_t keys_at = 0, values_at = 0, segtab_at = 0, syskeys_at = 0, sysvalues_at = 0;
    std::vector<size_t> key_string_at, value_string_at, desc_at;
    std::vector<std::string> segment_names;

    void put(std::string &b, size_t at, uint32_t w) const
    {
        // Shifts rather than a memory copy keep the result independent of the host's byte order:
        // 0x950412de gives de 12 04 95 when big is false.
        for (int i = 0; i < 4; i++)
            b[at + i] = char(big ? w >> (24 - 8 * i) : w >> (8 * i));
    }
    uint32_t get(const std::string &b, size_t at) const
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; i++) {
            // The byte goes through uint8_t first, since a negative char would otherwise spread
            // its sign over the higher bytes of w.
            uint32_t byte = uint8_t(b[at + i]);
            w |= big ? byte << (24 - 8 * i) : byte << (8 * i);
        }
        return w;
    }
    size_t segment(const std::string &name)
    {
        // A name used by several templates gets one table row, so equal names share an index;
        // indexes follow first use.
        auto it = std::find(segment_names.begin(), segment_names.end(), name);
        if (it != segment_names.end())
            return size_t(it - segment_names.begin());
        segment_names.push_back(name);
        return segment_names.size() - 1;
    }
    // A template's static pieces (the last one with the NUL) and segments.
    struct Parsed {
        // There is one piece more than there are segments: "%<PRIu64> bytes" gives "%" and "
        // bytes" with its NUL, around one segment.
        std::vector<std::string> pieces;
        std::vector<size_t> segs;
    };
    Parsed parse(const std::string &t)
    {
        Parsed p;
        std::string cur;
        for (size_t i = 0; i < t.size(); i++) {
            // A '<' with no '>' after it is ordinary text.
            size_t close = t[i] == '<' ? t.find('>', i) : std::string::npos;
            if (close == std::string::npos) {
                cur += t[i];
                continue;
            }
            p.pieces.push_back(cur);
            p.segs.push_back(segment(t.substr(i + 1, close - i - 1)));
            cur.clear();
            // Continue after the '>', the loop's own increment stepping over it.
            i = close;
        }
        p.pieces.push_back(cur + '\0');
        return p;
    }

    std::string build()
    {
        // Templates or a nonzero minor revision bring the longer header by themselves; the
        // revision word is still written as set.
        bool rev1 = sysdep_tables || (revision & 0xffff) != 0 || !sysdeps.empty();
        // Cleared so that a second build() does not inherit names from the first.
        segment_names.clear();
        size_t n = entries.size(), m = sysdeps.size();
        std::vector<Parsed> sk, sv;
        for (auto &s : sysdeps) {
            sk.push_back(parse(s.first));
            sv.push_back(parse(s.second));
        }
        // Two entries without templates put keys_at at 28, values_at at 44 and the first string at
        // 60.
        std::string b(rev1 ? 48 : 28, '\0');
        keys_at = b.size();
        values_at = keys_at + 8 * n;
        b.resize(values_at + 8 * n);
        segtab_at = b.size();
        b.resize(segtab_at + 8 * segment_names.size());
        syskeys_at = b.size();
        sysvalues_at = syskeys_at + 4 * m;
        b.resize(sysvalues_at + 4 * m);
        put(b, 0, 0x950412de);
        put(b, 4, revision);
        put(b, 8, uint32_t(n));
        put(b, 12, uint32_t(keys_at));
        put(b, 16, uint32_t(values_at));
        // A hash table size of zero: readers have to search the key table instead.
        put(b, 20, 0);
        put(b, 24, uint32_t(b.size()));
        if (rev1) {
            put(b, 28, uint32_t(segment_names.size()));
            put(b, 32, uint32_t(segtab_at));
            put(b, 36, uint32_t(m));
            put(b, 40, uint32_t(syskeys_at));
            put(b, 44, uint32_t(sysvalues_at));
        }
        // descriptors, then the strings
        desc_at.clear();
        std::vector<size_t> desc_for;
        for (size_t i = 0; i < 2 * m; i++) {
            const Parsed &p = i % 2 == 0 ? sk[i / 2] : sv[i / 2];
            // Keys and values alternate here: desc_at[2 * i] is template i's key, desc_at[2 * i +
            // 1] its value.
            desc_at.push_back(b.size());
            put(b, i % 2 == 0 ? syskeys_at + 4 * (i / 2) : sysvalues_at + 4 * (i / 2),
                uint32_t(b.size()));
            b.resize(b.size() + 4 + 8 * p.pieces.size());
        }
        key_string_at.clear();
        value_string_at.clear();
        for (size_t i = 0; i < n; i++) {
            for (int side = 0; side < 2; side++) {
                const std::string &s = side == 0 ? entries[i].first : entries[i].second;
                size_t tab = side == 0 ? keys_at : values_at;
                (side == 0 ? key_string_at : value_string_at).push_back(b.size());
                // The length leaves out the final NUL but counts any NUL inside a raw key or
                // value.
                put(b, tab + 8 * i, uint32_t(s.size()));
                put(b, tab + 8 * i + 4, uint32_t(b.size()));
                b += s;
                b += '\0';
            }
        }
        for (size_t s = 0; s < segment_names.size(); s++) {
            // Unlike the string tables, a segment's length includes its NUL.
            put(b, segtab_at + 8 * s, uint32_t(segment_names[s].size() + 1));
            put(b, segtab_at + 8 * s + 4, uint32_t(b.size()));
            b += segment_names[s];
            b += '\0';
        }
        for (size_t i = 0; i < 2 * m; i++) {
            const Parsed &p = i % 2 == 0 ? sk[i / 2] : sv[i / 2];
            size_t d = desc_at[i];
            // One offset serves all pieces of a template, so they must follow each other without
            // gaps.
            put(b, d, uint32_t(b.size()));
            for (size_t j = 0; j < p.pieces.size(); j++) {
                put(b, d + 4 + 8 * j, uint32_t(p.pieces[j].size()));
                // The all-ones reference ends the list after the last piece, which has no segment
                // behind it.
                put(b, d + 8 + 8 * j, j < p.segs.size() ? uint32_t(p.segs[j]) : 0xffffffffu);
                b += p.pieces[j];
            }
        }
        return b;
    }
};

#endif
