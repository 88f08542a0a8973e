// SPDX-License-Identifier: MIT
// Locale lists against the C library on this machine's real .mo files.
//
// For the text domains that have a catalogue in both locales of a pair
// (pt_BR and pt, de_CH and de, en_GB and en, sr@latin and sr, zh_HK and
// zh_TW), both .mo files are made into catalogues by msgunfmt and zocat
// import, every domain of a pair is bound at once (the first one is the
// default catalogue too), and zo_switchlocale("pt_BR:pt") is compared with
// the C library's dgettext and dngettext under LANGUAGE=pt_BR:pt on the
// .mo files themselves: every key of either file, with and without its
// context, every plural form for a range of counts.  The C library keeps
// looking along the list for a key the first file lacks, and so must we;
// and so for the first locale alone where its name reaches the second
// (LANGUAGE=pt_BR reads pt_BR, then pt).
//
// The suite takes a small sample: a few small domains of each pair.
// ZOLOCALE_SWITCH_GLIBC_ALL=1 takes every domain of every size and counts
// up to 1000, and prints the figures.  Skipped without msgunfmt, the C.UTF-8
// locale or such pairs.
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cformat.h"
#include "po.h"
#include "tempdir.h"
#include "zocat_run.h"
#include "zolocale.h"

using namespace zocat_run;
namespace fs = std::filesystem;

namespace {

struct Pair {
    const char *first, *second;
    bool reaches; // the first's own expansion reaches the second (pt_BR: pt)
};

const Pair kPairs[] = {
    {"pt_BR", "pt", true},    {"de_CH", "de", true},       {"en_GB", "en", true},
    {"sr@latin", "sr", true}, {"zh_HK", "zh_TW", false},
};

const char kLocaleRoot[] = "/usr/share/locale";

bool all_of_them()
{
    const char *v = getenv("ZOLOCALE_SWITCH_GLIBC_ALL");
    return v != nullptr && *v != '\0' && strcmp(v, "0") != 0;
}

std::string mo_path(const std::string &locale, const std::string &domain)
{
    return std::string(kLocaleRoot) + "/" + locale + "/LC_MESSAGES/" + domain + ".mo";
}

// The domains with a .mo file in both locales of the pair, in name order:
// all of them, or at most `most` of those whose two files together have at
// most max_bytes, spread over the list.
std::vector<std::string> domains_of(const Pair &p, bool all, size_t most, uintmax_t max_bytes)
{
    std::vector<std::string> found;
    std::error_code ec;
    fs::path dir = std::string(kLocaleRoot) + "/" + p.first + "/LC_MESSAGES";
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->path().extension() != ".mo")
            continue;
        std::string domain = it->path().stem();
        std::string other = mo_path(p.second, domain);
        if (!fs::is_regular_file(other, ec))
            continue;
        if (!all && fs::file_size(it->path(), ec) + fs::file_size(other, ec) > max_bytes)
            continue;
        found.push_back(domain);
    }
    std::sort(found.begin(), found.end());
    if (all || found.size() <= most)
        return found;
    std::vector<std::string> some;
    for (size_t i = 0; i < most; i++)
        some.push_back(found[i * found.size() / most]);
    return some;
}

// One locale's catalogue of a domain, as msgunfmt and zocat import made it.
struct Side {
    std::vector<zocat::po::Message> messages;
    std::set<unsigned long> reported;    // PO lines import refused
    std::set<std::string> translated;    // joined keys with a translation
    std::set<std::string> excused;       // joined keys import refused or
                                         // whose PO text is not the .mo's
};

std::string joined_key(const zocat::po::Message &m)
{
    return m.has_msgctxt ? m.msgctxt + '\x04' + m.msgid : m.msgid;
}

bool usable(const zocat::po::Message &m)
{
    return !m.is_header() && !m.obsolete && !m.msgstr.empty() && !m.msgstr[0].empty() &&
           !zocat::has_pri_macro(m.msgid);
}

// The C library's lookup of a joined key in a domain, with the fallback of
// gettext's header for a context: the key itself.
std::string c_lookup(const std::string &domain, const std::string &joined, const char *key,
                     const char *plural, unsigned long n)
{
    const char *t = plural == nullptr ? dgettext(domain.c_str(), joined.c_str())
                                      : dngettext(domain.c_str(), joined.c_str(), plural, n);
    return t == joined.c_str() ? key : t;
}

struct Figures {
    unsigned long domains = 0, keys = 0, plain = 0, context = 0, plural = 0, same = 0;
    unsigned long from_second = 0, excused = 0, differ = 0, lookups = 0;
};

class CatalogSwitchGlibc : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!have_program("msgunfmt"))
            GTEST_SKIP() << "msgunfmt (gettext) not installed";
        if (setlocale(LC_ALL, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "no C.UTF-8 locale";
        fs::create_directories(tmp_.path() + "/cat");
    }
    void TearDown() override
    {
        zo_setlocale(nullptr, nullptr);
        zo_collect();
        unsetenv("LANGUAGE");
        setlocale(LC_ALL, "C");
    }

    // Make the catalogue of domain in locale from its .mo file, and the
    // C library's directories: mo/ with both locales' files, and one
    // directory for each locale alone (domain "<domain>.<which>"), which
    // tells what the C library reads from that file alone.  False when
    // gettext's tools or zocat fail on it (said on the output).
    bool prepare(const std::string &domain, const std::string &locale, int which, Side *side)
    {
        std::string mo = mo_path(locale, domain);
        std::string work = tmp_.path() + "/work";
        fs::create_directories(work);
        for (const std::string &d : {tmp_.path() + "/mo/" + locale + "/LC_MESSAGES",
                                     tmp_.path() + "/one/" + locale + "/LC_MESSAGES"})
            fs::create_directories(d);
        std::error_code ec;
        std::string theirs = glibc_domain(domain);
        fs::create_symlink(mo, tmp_.path() + "/mo/" + locale + "/LC_MESSAGES/" + theirs + ".mo",
                           ec);
        fs::create_symlink(mo, tmp_.path() + "/one/" + locale + "/LC_MESSAGES/" + theirs + "." +
                                   std::to_string(which) + ".mo", ec);
        Output g = run_in(work, "(rm -f in.po && msgunfmt -o in.po " + sh_quoted(mo) +
                                    " && touch in.po)", work + "/.gerr");
        zocat::po::Error err;
        if (g.status != 0 || !zocat::po::read(slurp(work + "/in.po"), &side->messages, &err)) {
            printf("%s: not read (%s%s), not tried\n", mo.c_str(), g.err.c_str(), err.text.c_str());
            return false;
        }
        std::string out = tmp_.path() + "/cat/" + domain + "." + locale;
        Output r = run_in(work, ZOCAT_EMULATOR " " + sh_quoted(ZOCAT) + " import -o " +
                                    sh_quoted(out) + " in.po", work + "/.zerr");
        if (r.status == 2) {
            printf("%s: zocat import fails (%s), not tried\n", mo.c_str(), r.err.c_str());
            return false;
        }
        for (size_t at = 0; (at = r.out.find("in.po:", at)) != std::string::npos; at++)
            side->reported.insert(strtoul(r.out.c_str() + at + 6, nullptr, 10));
        return true;
    }

    // After the C library's directories are bound: which keys of the side
    // are translated, and which are excused (refused by import, or a PO text
    // that is not what the C library reads from the .mo: msgunfmt drops bytes
    // that are not valid in the charset it assumes).
    void classify(const std::string &domain, int which, Side *side)
    {
        std::string alone = glibc_domain(domain) + "." + std::to_string(which);
        for (const zocat::po::Message &m : side->messages) {
            if (!usable(m))
                continue;
            std::string joined = joined_key(m);
            side->translated.insert(joined);
            if (side->reported.count(m.line) != 0 || side->reported.count(m.msgstr_line) != 0 ||
                (!m.fault.empty() && side->reported.count(m.fault_line) != 0) ||
                (!m.has_plural &&
                 c_lookup(alone, joined, m.msgid.c_str(), nullptr, 0) != m.msgstr[0]))
                side->excused.insert(joined);
        }
    }

    // Every domain of the pair bound at once, the first also the default
    // catalogue; then the switch to the list ("first:second", or "first"
    // where that reaches the second) and every key of both files compared
    // with the C library.
    void compare_pair(const Pair &p, const std::string &list, Figures *fig)
    {
        round_++;
        bool all = all_of_them();
        std::vector<std::string> domains = domains_of(p, all, 3, 120000);
        if (domains.empty()) {
            printf("%s and %s: no domain has both\n", p.first, p.second);
            return;
        }
        std::vector<std::string> ready;
        std::map<std::string, Side[2]> sides;
        for (const std::string &d : domains)
            if (prepare(d, p.first, 1, &sides[d][0]) && prepare(d, p.second, 2, &sides[d][1]))
                ready.push_back(d);
            else
                sides.erase(d);
        setenv("LANGUAGE", list.c_str(), 1);
        std::string cat = tmp_.path() + "/cat";
        for (const std::string &d : ready) {
            for (int which : {1, 2}) {
                std::string alone = glibc_domain(d) + "." + std::to_string(which);
                bindtextdomain(alone.c_str(), (tmp_.path() + "/one").c_str());
                bind_textdomain_codeset(alone.c_str(), "UTF-8");
            }
            bindtextdomain(glibc_domain(d).c_str(), (tmp_.path() + "/mo").c_str());
            bind_textdomain_codeset(glibc_domain(d).c_str(), "UTF-8");
            classify(d, 1, &sides[d][0]);
            classify(d, 2, &sides[d][1]);
            ASSERT_EQ(zo_bindcatalog(d.c_str(), cat.c_str()), 0) << d;
        }
        if (ready.empty())
            return;
        // The first domain is the default catalogue too, loaded for the
        // first locale alone before the switch.
        ASSERT_EQ(zo_setlocale_env(cat.c_str()), 0);
        ASSERT_EQ(zo_setlocale(ready[0].c_str(), p.first), 0);
        ASSERT_EQ(zo_switchlocale(list.c_str()), 0) << list;

        const Figures before = *fig;
        std::vector<unsigned long> ns;
        for (unsigned long n = 0; n <= (all ? 1000ul : 120ul); n++)
            ns.push_back(n);
        for (unsigned long n : {1001ul, 1011ul, 10000ul, 12345ul, 100001ul, 1000000ul})
            ns.push_back(n);
        for (const std::string &d : ready) {
            SCOPED_TRACE(d + " in " + list);
            fig->domains++;
            compare_domain(d, d == ready[0], sides[d], ns, fig);
        }
        printf("LANGUAGE=%s: %zu domains bound at once, %lu keys, %lu from the second file, "
               "%lu differ\n", list.c_str(), ready.size(), fig->keys - before.keys,
               fig->from_second - before.from_second, fig->differ - before.differ);
    }

    void compare_domain(const std::string &domain, bool is_default, const Side (&side)[2],
                        const std::vector<unsigned long> &ns, Figures *fig)
    {
        const char *dn = domain.c_str();
        const std::string theirs = glibc_domain(domain);
        std::set<std::string> seen;
        for (const Side &s : side)
            for (const zocat::po::Message &m : s.messages) {
                if (m.is_header() || m.obsolete || zocat::has_pri_macro(m.msgid))
                    continue;
                std::string joined = joined_key(m);
                std::string tag = joined + (m.has_plural ? "\x01" + m.msgid_plural : "");
                if (!seen.insert(tag).second)
                    continue;
                fig->keys++;
                (m.has_plural ? fig->plural : m.has_msgctxt ? fig->context : fig->plain)++;
                const char *ctx = m.has_msgctxt ? m.msgctxt.c_str() : nullptr;
                const char *key = m.msgid.c_str();
                const char *pl = m.has_plural ? m.msgid_plural.c_str() : nullptr;
                auto ours = [&](const char *name, bool d, const char *plural, unsigned long n) {
                    if (!d)
                        return std::string(plural == nullptr
                                               ? (ctx ? zo_pgetsymbol(ctx, key) : zo_getsymbol(key))
                                               : (ctx ? zo_npgetsymbol(ctx, key, plural, n)
                                                      : zo_ngetsymbol(key, plural, n)));
                    return std::string(plural == nullptr
                                           ? (ctx ? zo_dpgetsymbol(name, ctx, key)
                                                  : zo_dgetsymbol(name, key))
                                           : (ctx ? zo_dnpgetsymbol(name, ctx, key, plural, n)
                                                  : zo_dngetsymbol(name, key, plural, n)));
                };
                bool ok = true;
                std::string shown; // the first difference
                auto check = [&](bool d, const char *plural, unsigned long n) {
                    std::string a = ours(dn, d, plural, n);
                    std::string b = c_lookup(theirs, joined, key, plural, n);
                    fig->lookups++;
                    if (a != b && ok) {
                        ok = false;
                        shown = std::string(d ? "zo_d" : "zo_") + (plural ? "n" : "") +
                                (ctx ? "p" : "") + "getsymbol" +
                                (plural ? " n=" + std::to_string(n) : "") + " gives " +
                                testing::PrintToString(a) + ", the C library " +
                                testing::PrintToString(b);
                    }
                };
                for (bool d : {true, false}) {
                    if (!d && !is_default)
                        continue;
                    check(d, nullptr, 0);
                    if (pl != nullptr)
                        for (unsigned long n : ns)
                            check(d, pl, n);
                }
                // Which file the C library's text came from: the second
                // when the first lacks the key.
                bool in_first = side[0].translated.count(joined) != 0;
                if (!in_first && side[1].translated.count(joined) != 0)
                    fig->from_second++;
                bool excused = side[0].excused.count(joined) != 0 ||
                               (!in_first && side[1].excused.count(joined) != 0);
                if (ok)
                    fig->same++;
                else if (excused)
                    fig->excused++;
                else {
                    fig->differ++;
                    ADD_FAILURE() << "differs from the C library: "
                                  << testing::PrintToString(joined)
                                  << (in_first ? " (in the first file): "
                                               : " (not in the first file): ")
                                  << shown;
                }
            }
    }

    // The C library's name of a domain in this round of comparisons: a
    // name of its own for each pair, since the C library keeps what it
    // found for a domain when LANGUAGE changes.
    std::string glibc_domain(const std::string &domain) const
    {
        return domain + "." + std::to_string(round_);
    }

    TempDir tmp_;
    int round_ = 0;
};

TEST_F(CatalogSwitchGlibc, PairsOfLocalesLookUpAsTheCLibrary)
{
    Figures fig;
    for (const Pair &p : kPairs) {
        // The list of both, and where the first reaches the second by
        // itself (pt_BR expands to pt_BR and pt), the first alone.
        compare_pair(p, std::string(p.first) + ":" + p.second, &fig);
        if (p.reaches && !HasFatalFailure())
            compare_pair(p, p.first, &fig);
        if (HasFatalFailure())
            return;
    }
    if (fig.domains == 0)
        GTEST_SKIP() << "no domain of this machine has a catalogue in both locales of a pair";
    printf("%lu domains under a list, %lu keys (%lu plain, %lu with a context, %lu plural), "
           "%lu lookups: %lu keys as the C library (%lu of them from the second file), %lu excused "
           "(refused by import or not msgunfmt's text), %lu differ\n",
           fig.domains, fig.keys, fig.plain, fig.context, fig.plural, fig.lookups, fig.same,
           fig.from_second, fig.excused, fig.differ);
    EXPECT_GT(fig.from_second, 0ul) << "no key came from the second file: the chain is not tried";
}

} // namespace
