// SPDX-License-Identifier: MIT
// Switches while other threads translate: four threads look keys up in two
// bound catalogues and the default one while a fifth switches between two
// locale lists thousands of times.  Every result must be the text that one
// of the two lists gives for it (the first file of the list's chain that
// has the key, a plural form by that file's rule, else the fallback), and a
// text a reader keeps across switches must still read the same until the
// next zo_collect.  The switcher stops the readers now and then, as an
// application would, and collects; after the last switch and collection,
// the library has given back every block, map and arena byte of the
// catalogues it replaced.  ZOLOCALE_TEST_LIGHT=1 takes fewer switches.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "catalog_dir.h"
#include "zolocale.h"

namespace {

constexpr int kKeys = 48;    // plain keys k0 .. k47 in every catalogue
constexpr int kPlurals = 16; // plural keys p0 .. p15 in netlib
constexpr int kReaders = 4;

const char kListA[] = "de_AT:de";
const char kListB[] = "fr_CA:fr";

// One file of a catalogue: which keys it holds, and for netlib its plural
// rule (nplurals and the form for n) and which plural keys.
struct File {
    const char *locale;
    int every;          // holds k<i> for i % every == 0 (0: none)
    int plural_every;   // holds p<i> for i % plural_every == 0 (0: none)
    int nplurals;
    const char *rule;   // the #plural line's rule
    int (*form)(unsigned long n);
};

int one_other(unsigned long n) { return n != 1; }
int zero_one(unsigned long n) { return n > 1; }
int three(unsigned long n) { return n == 0 ? 0 : n == 1 ? 1 : 2; }

struct Catalogue {
    const char *name; // null: the default catalogue, "app"
    std::vector<File> files;
};

const Catalogue kCatalogues[] = {
    {nullptr,
     {{"de_AT", 3, 0, 2, "n != 1", one_other},
      {"de", 2, 0, 2, "n != 1", one_other},
      {"fr_CA", 5, 0, 2, "n > 1", zero_one},
      {"fr", 1, 0, 2, "n > 1", zero_one}}},
    {"netlib",
     {{"de", 1, 1, 2, "n != 1", one_other},
      {"fr_CA", 4, 4, 3, "n == 0 ? 0 : n == 1 ? 1 : 2", three},
      {"fr", 2, 1, 2, "n > 1", zero_one}}},
    {"uilib",
     {{"de_AT", 2, 0, 2, "n != 1", one_other},
      {"de", 3, 0, 2, "n != 1", one_other},
      {"fr", 1, 0, 2, "n > 1", zero_one}}},
};

std::string tag(const Catalogue &c, const File &f)
{
    return std::string(c.name ? c.name : "app") + "." + f.locale;
}

std::string file_text(const Catalogue &c, const File &f)
{
    std::string s = "#zolocale escapes\n#plural nplurals=" + std::to_string(f.nplurals) +
                    "; plural=" + f.rule + ";\n";
    for (int i = 0; f.every != 0 && i < kKeys; i++)
        if (i % f.every == 0)
            s += "k" + std::to_string(i) + "=" + tag(c, f) + " " + std::to_string(i) + "\n";
    for (int i = 0; f.plural_every != 0 && i < kPlurals; i++)
        if (i % f.plural_every == 0) {
            s += "p" + std::to_string(i) + "\\|p" + std::to_string(i) + "s=";
            for (int k = 0; k < f.nplurals; k++)
                s += (k ? "\\|" : "") + tag(c, f) + " p" + std::to_string(i) + " form " +
                     std::to_string(k);
            s += "\n";
        }
    return s;
}

const unsigned long kNs[] = {0, 1, 2, 7};

// The texts a list gives, worked out from the files: for each catalogue,
// k<i> and each p<i> for each n of kNs.
struct Expected {
    std::string plain[3][kKeys];
    std::string plural[kPlurals][4];
};

Expected expected_for(const char *list)
{
    std::vector<std::string> chain;
    for (const char *p = list; *p != '\0';) {
        size_t n = strcspn(p, ":");
        chain.emplace_back(p, n);
        p += p[n] == ':' ? n + 1 : n;
    }
    // (de_AT expands to de_AT and de, fr_CA to fr_CA and fr: the lists'
    // chains are their elements.)
    Expected e;
    for (int c = 0; c < 3; c++) {
        const Catalogue &cat = kCatalogues[c];
        for (int i = 0; i < kKeys; i++) {
            e.plain[c][i] = "k" + std::to_string(i);
            for (const std::string &loc : chain) {
                const File *hit = nullptr;
                for (const File &f : cat.files)
                    if (loc == f.locale && f.every != 0 && i % f.every == 0)
                        hit = &f;
                if (hit != nullptr) {
                    e.plain[c][i] = tag(cat, *hit) + " " + std::to_string(i);
                    break;
                }
            }
        }
    }
    const Catalogue &net = kCatalogues[1];
    for (int i = 0; i < kPlurals; i++)
        for (int k = 0; k < 4; k++) {
            std::string key = "p" + std::to_string(i);
            e.plural[i][k] = kNs[k] == 1 ? key : key + "s";
            for (const std::string &loc : chain) {
                const File *hit = nullptr;
                for (const File &f : net.files)
                    if (loc == f.locale && f.plural_every != 0 && i % f.plural_every == 0)
                        hit = &f;
                if (hit != nullptr) {
                    e.plural[i][k] = tag(net, *hit) + " " + key + " form " +
                                     std::to_string(hit->form(kNs[k]));
                    break;
                }
            }
        }
    return e;
}

// The readers' side of the pauses: every few lookups a reader looks in here;
// while paused it drops the texts it keeps and waits.
struct Pauses {
    std::mutex m;
    std::condition_variable cv;
    bool pause = false, stop = false;
    int parked = 0;
};

struct Kept {
    const char *text;
    const std::string *a, *b; // the two texts it may be
};

struct Reader {
    unsigned long lookups = 0, kept_checks = 0, bad = 0;
    std::string first_bad;
};

void note_bad(Reader *r, const std::string &what)
{
    if (r->bad++ == 0)
        r->first_bad = what;
}

void read_loop(int id, const Expected *ea, const Expected *eb, Pauses *ps, Reader *r)
{
    static const char *const names[3] = {nullptr, "netlib", "uilib"};
    uint32_t x = 0x9e3779b9u * static_cast<uint32_t>(id + 1);
    std::vector<Kept> kept;
    char key[16], plural[16];
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(ps->m);
            if (ps->pause) {
                for (const Kept &k : kept) { // a text kept across switches still reads the same
                    r->kept_checks++;
                    if (*k.a != k.text && *k.b != k.text)
                        note_bad(r, std::string("a kept text changed: ") + k.text);
                }
                kept.clear();
                ps->parked++;
                ps->cv.notify_all();
                ps->cv.wait(lock, [ps] { return !ps->pause; });
                ps->parked--;
            }
            if (ps->stop)
                return;
        }
        for (int round = 0; round < 64; round++) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            int c = static_cast<int>(x % 3), i = static_cast<int>((x >> 8) % kKeys);
            const char *got;
            const std::string *a, *b;
            if (c == 1 && (x >> 16) % 2 == 0) {
                int p = i % kPlurals, k = static_cast<int>((x >> 20) % 4);
                snprintf(key, sizeof key, "p%d", p);
                snprintf(plural, sizeof plural, "p%ds", p);
                got = (x >> 24) % 2 ? zo_dngetsymbol("netlib", key, plural, kNs[k])
                                    : zo_dnpgetsymbol("netlib", nullptr, key, plural, kNs[k]);
                a = &ea->plural[p][k];
                b = &eb->plural[p][k];
            } else {
                snprintf(key, sizeof key, "k%d", i);
                got = c == 0 && (x >> 16) % 2 ? zo_getsymbol(key) : zo_dgetsymbol(names[c], key);
                a = &ea->plain[c][i];
                b = &eb->plain[c][i];
            }
            r->lookups++;
            if (got == nullptr || (*a != got && *b != got)) {
                note_bad(r, std::string("catalogue ") + (names[c] ? names[c] : "(default)") +
                                ", key " + key + ": " + (got ? got : "(null)"));
                continue;
            }
            if (got != key && got != plural && kept.size() < 16)
                kept.push_back({got, a, b});
        }
    }
}

// Bytes of the arena handed out so far, headers included.
uint32_t bytes_in_use(const HeBlock *hp)
{
    uint32_t n = 0;
    for (; hp != nullptr; hp = hp->next)
        n += hp->size - hp->left;
    return n;
}

TEST(HardeningSwitchStress, FourReadersWhileAFifthSwitches)
{
    // Where a tool replaces malloc past the shim (helgrind), the threads
    // still run and every text is checked; only the counts are left out.
    const bool counting = alloc_shim_active();
    CatalogDir dir;
    for (const Catalogue &c : kCatalogues)
        for (const File &f : c.files)
            dir.write(c.name ? c.name : "app", f.locale, file_text(c, f));
    const Expected ea = expected_for(kListA), eb = expected_for(kListB);
    // The expectations differ where they should: a switch is seen.
    ASSERT_NE(ea.plain[1][4], eb.plain[1][4]);
    ASSERT_NE(ea.plural[4][0], eb.plural[4][0]);

    // The live catalogues of list A, collected: the state every run ends in.
    ArmedAllocs setup;
    ASSERT_EQ(zo_bindcatalog("netlib", nullptr), 0);
    ASSERT_EQ(zo_bindcatalog("uilib", dir.path().c_str()), 0);
    ASSERT_EQ(zo_setlocale("app", "de"), 0);
    ASSERT_EQ(zo_switchlocale(kListA), 0);
    zo_collect();
    AllocCounts before = setup.stop();
    if (counting) {
        ASSERT_GT(before.mallocs, 0);
    }
    const uint32_t total = he_total_size(gbZOLocale.arena), used = bytes_in_use(gbZOLocale.arena);
    for (int i = 0; i < kKeys; i++)
        ASSERT_EQ(zo_dgetsymbol("uilib", ("k" + std::to_string(i)).c_str()), ea.plain[2][i]) << i;

    const long switches = heavy_size(6000, 200), batch = heavy_size(500, 50);
    Pauses ps;
    Reader readers[kReaders];
    int32_t failed_switch = 0;
    long collections = 0;
    {
        ArmedAllocs armed;
        std::vector<std::thread> threads;
        for (int t = 0; t < kReaders; t++)
            threads.emplace_back(read_loop, t, &ea, &eb, &ps, &readers[t]);
        std::thread switcher([&] {
            for (long s = 1; s <= switches; s++) {
                int32_t rc = zo_switchlocale(s % 2 ? kListB : kListA);
                if (rc != 0 && failed_switch == 0)
                    failed_switch = rc;
                if (s % batch == 0 || s == switches) {
                    // Stop the readers, collect while none holds a text.
                    std::unique_lock<std::mutex> lock(ps.m);
                    ps.pause = true;
                    ps.cv.wait(lock, [&] { return ps.parked == kReaders; });
                    zo_collect();
                    collections++;
                    ps.pause = false;
                    ps.stop = s == switches;
                    ps.cv.notify_all();
                }
            }
        });
        switcher.join();
        for (std::thread &t : threads)
            t.join();
        AllocCounts c = armed.stop();
        // Every catalogue replaced is back: the blocks of the live ones were
        // as many before as after.
        if (counting) {
            EXPECT_EQ(c.mallocs, c.frees) << "library blocks not given back";
            EXPECT_EQ(c.maps, c.unmaps) << "library maps not given back";
            EXPECT_EQ(c.failed, 0);
            EXPECT_GT(c.mallocs, switches); // every switch loaded something
        }
    }
    EXPECT_EQ(failed_switch, 0);
    EXPECT_EQ(collections, (switches + batch - 1) / batch);
    unsigned long lookups = 0, kept = 0;
    for (const Reader &r : readers) {
        EXPECT_EQ(r.bad, 0ul) << r.first_bad;
        EXPECT_GT(r.lookups, 0ul);
        lookups += r.lookups;
        kept += r.kept_checks;
    }
    printf("%ld switches, %ld collections, %lu lookups in %d threads, %lu kept texts checked; "
           "the library's blocks %s\n", switches, collections, lookups, kReaders, kept,
           counting ? "counted" : "not counted (malloc replaced past the shim)");
    // The default catalogue of list A again, in an arena of the same size.
    EXPECT_EQ(he_total_size(gbZOLocale.arena), total);
    EXPECT_EQ(bytes_in_use(gbZOLocale.arena), used);
    EXPECT_STREQ(zo_getsymbol("k6"), ea.plain[0][6].c_str());
    EXPECT_STREQ(zo_dngetsymbol("netlib", "p4", "p4s", 0), ea.plural[4][0].c_str());

    zo_setlocale(nullptr, nullptr);
    zo_collect();
}

} // namespace
