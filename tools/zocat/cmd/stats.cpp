// SPDX-License-Identifier: MIT
/*
** zocat stats [-d DIR] CATALOG LOCALE: the loaded catalogue's entries, the
** memory it takes against the file's size, and its hash chains; of a
** declared catalogue also its contexts, plural entries and plural rule.
*/
#include <math.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catfile.h"
#include "commands.h"
#include "common.h"
#include "plurals.h"

using namespace zocat;

namespace {

/* The chains' lengths, the first of the longest, and the hidden entries. */
struct Chains {
    std::vector<unsigned long> len;
    unsigned long longest = 0, empty = 0;
    int32_t at = 0;           /* chain number of the first longest chain */
    unsigned long hidden = 0; /* entries that a later one of the same key hides */
};

const MsgEntry *entry_of(const SymLink *lp)
{
    return reinterpret_cast<const MsgEntry *>(lp + 1); /* the payload follows its link */
}

Chains measure(const SymTab *tabp)
{
    Chains c;
    for (int32_t i = 0; i < tabp->nBuckets; i++) {
        unsigned long n = 0;
        for (const SymLink *lp = tabp->bucket[i]; lp != nullptr; lp = lp->next) {
            n++;
            c.hidden += zo_getsymbol(entry_of(lp)->key) != entry_of(lp)->value;
        }
        c.len.push_back(n);
        c.empty += n == 0;
        if (n > c.longest) {
            c.longest = n;
            c.at = i;
        }
    }
    return c;
}

/* Chains per length: 0 to 7 one by one, then 8-15, 16-31 and so on. */
void print_histogram(const Chains &c)
{
    std::vector<std::pair<unsigned long, unsigned long>> rows; /* first length, last */
    for (unsigned long lo = 0; lo <= c.longest; lo = lo < 8 ? lo + 1 : lo * 2)
        rows.push_back({lo, lo < 8 ? lo : lo * 2 - 1});
    std::vector<unsigned long> count(rows.size());
    for (unsigned long n : c.len)
        for (size_t r = 0; r < rows.size(); r++)
            count[r] += n >= rows[r].first && n <= rows[r].second;
    unsigned long most = *std::max_element(count.begin(), count.end());
    printf("  length   chains\n");
    for (size_t r = 0; r < rows.size(); r++) {
        std::string label = rows[r].first == rows[r].second
                                ? format("%lu", rows[r].first)
                                : format("%lu-%lu", rows[r].first, rows[r].second);
        size_t bar = count[r] == 0 ? 0 : std::max<size_t>(1, count[r] * 40 / most);
        printf("  %6s %8lu %s\n", label.c_str(), count[r], std::string(bar, '#').c_str());
    }
}

void print_memory(const char *path)
{
    unsigned long blocks = 0;
    for (const HeBlock *b = gbZOLocale.arena; b != nullptr; b = b->next)
        blocks++;
    unsigned long arena = he_total_size(gbZOLocale.arena);
    struct stat st;
    if (stat(path, &st) == 0) {
        printf("file       %lld bytes\n", static_cast<long long>(st.st_size));
        printf("arena      %lu bytes in %lu %s", arena, blocks, plural(blocks, "block", "blocks"));
        if (st.st_size > 0)
            printf(", %.1f times the file", static_cast<double>(arena) / st.st_size);
        printf("\n");
    } else {
        printf("arena      %lu bytes in %lu %s\n", arena, blocks, plural(blocks, "block", "blocks"));
    }
}

/* Far above the mean: beyond what a hash that spread keys evenly would give. */
bool far_above(unsigned long longest, double mean)
{
    return longest > mean + 4 * sqrt(mean) + 4;
}

} // namespace

int cmd_stats(const Args &a)
{
    if (!load(a.value("-d"), a.pos[0], a.pos[1]))
        return EXIT_ERROR;
    const SymTab *tabp = gbZOLocale.table;
    std::string path = catalogue_path(a.pos[0], a.pos[1]);
    unsigned long entries = static_cast<unsigned long>(tabp->nSyms);
    Chains c = measure(tabp);
    std::vector<CatEntry> visible;
    CatInfo info;
    if (!read_visible_entries(path.c_str(), &visible, &info))
        return EXIT_ERROR; /* not what was loaded, or no catalogue: a PO file */
    printf("catalogue  %s\n", printable(path).c_str());
    printf("entries    %lu (%lu %s, %lu hidden by a later line)\n", entries, entries - c.hidden,
           plural(entries - c.hidden, "key", "keys"), c.hidden);
    if (info.declared) {
        unsigned long contexts = 0, plurals = 0;
        for (const CatEntry &e : visible) {
            contexts += e.key.find('\x04') != std::string::npos;
            plurals += e.has_plural;
        }
        Rule rule = compile_rule(info.rule);
        printf("declared   %lu with a context, %lu with plural forms; rule %s (%u forms)%s\n", contexts,
               plurals, info.has_rule ? printable(info.rule).c_str() : "n != 1", rule.nplurals,
               info.has_rule && !rule.ok ? ", malformed: n != 1 stands" : "");
    }
    print_memory(path.c_str());
    double mean = static_cast<double>(entries) / tabp->nBuckets;
    printf("chains     %d: %lu empty, mean %.2f, longest %lu\n", static_cast<int>(tabp->nBuckets),
           c.empty, mean, c.longest);
    print_histogram(c);
    if (c.longest == 0)
        return EXIT_CLEAN;
    printf("keys of the longest chain (chain %d), newest first:\n", static_cast<int>(c.at));
    for (const SymLink *lp = tabp->bucket[c.at]; lp != nullptr; lp = lp->next)
        printf("  %s\n", shown_key(entry_of(lp)->key).c_str());
    if (!far_above(c.longest, mean))
        return EXIT_CLEAN;
    printf("warning: the longest chain holds %lu entries, far above the mean of %.2f; "
           "keys that end in the same 8 bytes always share a chain\n",
           c.longest, mean);
    return EXIT_WARNINGS;
}

const Usage stats_usage = {
    {{"-d", "a directory"}}, 2, 2, "[-d DIR] CATALOG LOCALE",
    "Load DIR/CATALOG.LOCALE and print its entries, the memory it takes\n"
    "against the file's size, and the lengths of its hash chains with the keys\n"
    "of the longest.  Exit status 1 when the longest chain is far above the mean.\n\n"
    "  -d DIR          catalogue directory (default: the library's)\n"};
