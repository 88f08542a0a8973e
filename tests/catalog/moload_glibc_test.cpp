// SPDX-License-Identifier: MIT
// This machine's .mo files (every one under /usr/share/locale) loaded as catalogues, against the C library's
// gettext on the same files: every plain, context and plural lookup of
// every entry, and the fallbacks of keys and contexts a file lacks, give
// what dgettext, pgettext and dngettext give in a UTF-8 locale, the
// system-dependent strings expanded for this platform included.
//
// The suite runs a sample (every 40th file, and files rich in
// system-dependent strings); ZOLOCALE_MO_GLIBC_ALL=1 in the environment
// runs every file and prints the figures.
#include <dirent.h>
#include <errno.h>
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <inttypes.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine_files.h"
#include "mo/mo.h"
#include "tempdir.h"
#include "zolocale.h"

namespace {

// One entry as the reader hands it.
struct Entry {
    std::string key, plural;
    bool has_plural, sysdep;
};

struct Entries {
    std::vector<Entry> got;
    static int32_t on_entry(void *ctx, const ZoMoEntry *e)
    {
        Entries *c = static_cast<Entries *>(ctx);
        c->got.push_back({std::string(e->key, e->key_len),
                          e->plural ? std::string(e->plural, e->plural_len) : std::string(),
                          e->plural != nullptr, (e->flags & ZO_MO_SYSDEP) != 0});
        return 0;
    }
};

// The entries of the .mo file at path: its status from the reader.
int32_t entries_of(const std::string &path, Entries *out)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ZO_EOPEN;
    struct stat st;
    int32_t status = ZO_EOPEN;
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        void *p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            ZoMoSink sink = {out, nullptr, Entries::on_entry, nullptr};
            status = zo_mo_read(static_cast<const char *>(p), size_t(st.st_size), 0, &sink);
            munmap(p, size_t(st.st_size));
        }
    }
    close(fd);
    return status;
}

// The C library's lookups with a context, as gettext's own header spells
// pgettext and npgettext: the joined key, and the key when it comes back.
std::string their_p(const char *domain, const std::string &ctx, const std::string &key)
{
    std::string joined = ctx + '\x04' + key;
    const char *r = dcgettext(domain, joined.c_str(), LC_MESSAGES);
    return r == joined.c_str() || strcmp(r, joined.c_str()) == 0 ? key : r;
}

std::string their_np(const char *domain, const std::string &ctx, const std::string &key,
                     const std::string &plural, unsigned long n)
{
    std::string joined = ctx + '\x04' + key;
    const char *r = dcngettext(domain, joined.c_str(), plural.c_str(), n, LC_MESSAGES);
    if (r == joined.c_str() || r == plural.c_str() || strcmp(r, joined.c_str()) == 0)
        return n == 1 ? key : plural;
    return r;
}

// The counts every plural entry is looked up with.
const unsigned long kCounts[] = {0,  1,  2,  3,  4,   5,   6,   7,   10,   11,   12,     13,
                                 14, 19, 20, 21, 22,  25,  100, 101, 102,  103,  111,    112,
                                 200, 1000, 1001, 1002, 10000, 100000, 1000000, 4294967295ul};

struct Figures {
    size_t files = 0, entries = 0, sysdep = 0, lookups = 0, mismatches = 0;
    size_t charset_refused = 0, other_refused = 0, empty = 0;
};


class CatalogMoLoadGlibc : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (setlocale(LC_ALL, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "no C.UTF-8 locale";
        setenv("LANGUAGE", "xx", 1);
        ASSERT_EQ(zo_switchlocale("xx"), 0);
    }
    void TearDown() override
    {
        unsetenv("LANGUAGE");
        setlocale(LC_ALL, "C");
        zo_switchlocale("");
        zo_collect();
    }

    // Note a difference (the first few in full).
    void differ(const std::string &file, const std::string &what, const std::string &ours,
                const std::string &theirs)
    {
        if (fig_.mismatches++ < 20)
            ADD_FAILURE() << file << ": " << what << ": ours \"" << ours << "\", the C library's \""
                          << theirs << "\"";
    }
    void same(const std::string &file, const std::string &what, const char *ours,
              const std::string &theirs)
    {
        fig_.lookups++;
        if (theirs != ours)
            differ(file, what, ours, theirs);
    }

    // Bind the file's layout to both, and compare every lookup.
    void compare(const std::string &file, int serial)
    {
        Entries e;
        int32_t read = entries_of(file, &e);
        std::string sub = dir_.path() + "/" + std::to_string(serial);
        dir_.mkdir(sub);
        dir_.mkdir(sub + "/xx");
        dir_.mkdir(sub + "/xx/LC_MESSAGES");
        std::string domain = "d" + std::to_string(serial);
        ASSERT_EQ(symlink(file.c_str(), (sub + "/xx/LC_MESSAGES/cmp.mo").c_str()), 0);
        ASSERT_EQ(symlink(file.c_str(), (sub + "/xx/LC_MESSAGES/" + domain + ".mo").c_str()), 0);
        bindtextdomain(domain.c_str(), sub.c_str());
        bind_textdomain_codeset(domain.c_str(), "UTF-8");
        const char *d = domain.c_str();
        int32_t status = zo_bindcatalog("cmp", sub.c_str());
        zo_collect();
        fig_.files++;
        if (ZO_STATUS_KIND(status) == ZO_ECHARSET) {
            fig_.charset_refused++;
            return;
        }
        if (status != 0 || read != 0) {
            fig_.other_refused++;
            ADD_FAILURE() << file << ": load " << status << ", read " << read;
            return;
        }
        if (e.got.empty())
            fig_.empty++;
        for (const Entry &en : e.got) {
            if (en.key.empty())
                continue; // the header, which the catalogue leaves out
            fig_.entries++;
            fig_.sysdep += en.sysdep;
            size_t eot = en.key.find('\x04');
            bool ctx = eot != std::string::npos;
            std::string c = ctx ? en.key.substr(0, eot) : std::string();
            std::string k = ctx ? en.key.substr(eot + 1) : en.key;
            std::string p = en.has_plural ? en.plural : k + " (plural)";
            if (ctx)
                same(file, "p " + en.key, zo_dpgetsymbol("cmp", c.c_str(), k.c_str()),
                     their_p(d, c, k));
            else
                same(file, k, zo_dgetsymbol("cmp", k.c_str()), dgettext(d, k.c_str()));
            for (unsigned long n : kCounts) {
                if (!en.has_plural && n > 3)
                    break; // a plain entry gives its value for every count
                std::string what = "n " + std::to_string(n) + " " + en.key;
                if (ctx)
                    same(file, what,
                         zo_dnpgetsymbol("cmp", c.c_str(), k.c_str(), p.c_str(), n),
                         their_np(d, c, k, p, n));
                else
                    same(file, what, zo_dngetsymbol("cmp", k.c_str(), p.c_str(), n),
                         dngettext(d, k.c_str(), p.c_str(), n));
            }
        }
        // Fallbacks: a key the file lacks, and a context it lacks.
        static const char miss[] = "zolocale: no such key in any file";
        static const char missp[] = "zolocale: no such keys in any file";
        same(file, "missing", zo_dgetsymbol("cmp", miss), dgettext(d, miss));
        for (unsigned long n : {0ul, 1ul, 2ul, 5ul})
            same(file, "missing n", zo_dngetsymbol("cmp", miss, missp, n),
                 dngettext(d, miss, missp, n));
        if (!e.got.empty()) {
            const Entry &last = e.got.back();
            std::string k = last.key.substr(last.key.find('\x04') + 1);
            same(file, "missing context", zo_dpgetsymbol("cmp", "zolocale: none", k.c_str()),
                 their_p(d, "zolocale: none", k));
            same(file, "missing context n",
                 zo_dnpgetsymbol("cmp", "zolocale: none", k.c_str(), missp, 2),
                 their_np(d, "zolocale: none", k, missp, 2));
        }
    }

    TempDir dir_;
    Figures fig_;
};

TEST_F(CatalogMoLoadGlibc, MachineFiles)
{
    const char *root = "/usr/share/locale";
    std::vector<std::string> files = machine_mo_files(root);
    if (files.empty())
        GTEST_SKIP() << "no .mo files under " << root;
    const char *all = getenv("ZOLOCALE_MO_GLIBC_ALL");
    bool every = all != nullptr && *all != '\0' && strcmp(all, "0") != 0;
    std::vector<std::string> sample;
    if (every) {
        sample = files;
    } else {
        for (size_t i = 0; i < files.size(); i += 40)
            sample.push_back(files[i]);
        // files with many system-dependent strings, where there are
        for (const char *f : {"ro/LC_MESSAGES/binutils.mo", "pl/LC_MESSAGES/coreutils.mo",
                              "de/LC_MESSAGES/git.mo", "pl/LC_MESSAGES/tar.mo",
                              "pt_BR/LC_MESSAGES/wget.mo"})
            if (access((std::string(root) + "/" + f).c_str(), R_OK) == 0)
                sample.push_back(std::string(root) + "/" + f);
    }
    int serial = 0;
    for (const std::string &f : sample)
        compare(f, serial++);
    printf("[ figures  ] %zu files (of %zu), %zu entries (%zu system-dependent, expanded as "
           "%%%s), %zu lookups, %zu differ; "
           "%zu refused for their charset, %zu refused otherwise, %zu without entries\n",
           fig_.files, files.size(), fig_.entries, fig_.sysdep, PRIu64, fig_.lookups, fig_.mismatches,
           fig_.charset_refused, fig_.other_refused, fig_.empty);
    RecordProperty("lookups", std::to_string(fig_.lookups));
    EXPECT_EQ(fig_.mismatches, 0u);
    EXPECT_GT(fig_.entries, 0u);
}

} // namespace
