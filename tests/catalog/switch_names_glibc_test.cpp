// SPDX-License-Identifier: MIT
// Which files a locale list reaches, and in which order, against the C
// library's gettext.
//
// Each case makes a set of files of one catalogue, named by locales (de,
// de_AT, de@euro, sr_RS.utf8@latin, ...), both as our catalogues and as .mo
// files.  File f holds the key "f" (found only there), the key "*" (in every
// file: the first file of the chain gives it) and a key "f|g" for every
// other file g (in both: whichever of the two comes first gives it), each
// with the value "in f".  The C library's dgettext of every key then tells
// which files it reads and in which order, and ours must give the same texts.
//
// The list cases set LANGUAGE under the C.UTF-8 locale for the C library
// and give the same list to zo_switchlocale.  The environment cases set
// LANG, LC_ALL, LC_MESSAGES and LANGUAGE, make the C library take the
// locale with setlocale(LC_ALL, "") from locales that localedef generated in
// a temporary LOCPATH, and take ours from zo_switchlocale_from_environment.
// Skipped without the C.UTF-8 locale; the environment cases also without
// localedef or the locale sources.
#include <libintl.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tempdir.h"
#include "zolocale.h"
#include "zolocale/env.h"

namespace {

std::vector<std::string> words(const std::string &s)
{
    std::istringstream in(s);
    std::vector<std::string> v;
    for (std::string w; in >> w;)
        v.push_back(w);
    return v;
}

// A .mo file of these entries (a header for UTF-8 added), without a hash
// table: the C library then searches the sorted originals.
std::string mo_file(std::map<std::string, std::string> entries)
{
    entries[""] = "Content-Type: text/plain; charset=UTF-8\n";
    auto u32 = [](std::string *out, uint32_t v) {
        for (int i = 0; i < 4; i++)
            out->push_back(static_cast<char>(v >> (8 * i) & 0xff));
    };
    uint32_t n = static_cast<uint32_t>(entries.size());
    uint32_t orig = 28, trans = orig + 8 * n, texts = trans + 8 * n;
    std::string head, body;
    u32(&head, 0x950412de);
    u32(&head, 0);
    u32(&head, n);
    u32(&head, orig);
    u32(&head, trans);
    u32(&head, 0);
    u32(&head, texts);
    std::string otab, ttab;
    for (const auto &[k, v] : entries) { // std::map: byte order, as the search needs
        u32(&otab, static_cast<uint32_t>(k.size()));
        u32(&otab, static_cast<uint32_t>(texts + body.size()));
        body += k + '\0';
    }
    for (const auto &[k, v] : entries) {
        u32(&ttab, static_cast<uint32_t>(v.size()));
        u32(&ttab, static_cast<uint32_t>(texts + body.size()));
        body += v + '\0';
    }
    return head + otab + ttab + body;
}

// The entries of file f among files.
std::map<std::string, std::string> entries_of(const std::string &f,
                                              const std::vector<std::string> &files)
{
    std::map<std::string, std::string> m{{f, "in " + f}, {"*", "in " + f}};
    for (const std::string &g : files)
        if (g != f)
            m[std::min(f, g) + "|" + std::max(f, g)] = "in " + f;
    return m;
}

std::string catalogue_text(const std::map<std::string, std::string> &entries)
{
    std::string s;
    for (const auto &[k, v] : entries)
        s += k + "=" + v + "\n";
    return s;
}

// Every key the files of a case may hold, and one that none holds.
std::vector<std::string> keys_of(const std::vector<std::string> &files)
{
    std::vector<std::string> keys{"*", "none"};
    for (const std::string &f : files) {
        keys.push_back(f);
        for (const std::string &g : files)
            if (f < g)
                keys.push_back(f + "|" + g);
    }
    return keys;
}

struct ListCase {
    const char *what;
    const char *list;  // LANGUAGE, and the argument of zo_switchlocale
    const char *files; // the locales that have a file, by spaces
    // zolocale/env.h ends the list at an element of the C locale's family
    // (C.UTF-8, POSIX@x), where the C library ends it only at C and POSIX
    // and looks for the files of C.UTF-8 as of any other locale: through
    // the environment, such a list gives no catalogue.
    bool env_ends_early = false;
};

const ListCase kLists[] = {
    {"every name of a locale with codeset, territory and modifier, the codeset as given",
     "sr_RS.UTF-8@latin",
     "sr_RS.UTF-8@latin sr_RS@latin sr.UTF-8@latin sr@latin sr_RS.UTF-8 sr_RS sr.UTF-8 sr"},
    {"the modifier is kept longest: sr@latin before sr_RS", "sr_RS.UTF-8@latin",
     "sr sr_RS sr@latin sr@Latn sr_ME@latin"},
    {"the codeset normalised, no other spelling", "de_DE.ISO-8859-1",
     "de_DE.iso88591 de_DE.ISO8859-1 de_DE.iso-8859-1 de"},
    {"the codeset normalised from UTF-8", "de_DE.UTF-8", "de_DE.utf8 de_DE.UTF8 de.UTF-8 de"},
    {"the codeset normalised in the language's name", "de_DE.UTF-8", "de.utf8 de"},
    {"both spellings of every name", "sr_RS.UTF-8@latin",
     "sr_RS.UTF-8@latin sr_RS.utf8@latin sr_RS@latin sr.UTF-8@latin sr.utf8@latin sr@latin "
     "sr_RS.UTF-8 sr_RS.utf8 sr_RS sr.UTF-8 sr.utf8 sr"},
    {"a normalised name after the first file", "de_DE.UTF-8", "de_DE.utf8 de.utf8 de"},
    {"a normalised name after a first file without codeset", "sr_RS.UTF-8@latin",
     "sr@latin sr.utf8 sr"},
    {"both spellings of an ISO codeset", "de_DE.ISO-8859-1",
     "de_DE.ISO-8859-1 de_DE.iso88591 de.iso88591 de"},
    {"a modifier without codeset", "de_AT@euro", "de de@euro de_AT de_DE de_AT@EURO"},
    {"a modifier without codeset, only the plain files", "de_AT@euro", "de de_AT"},
    {"a territory only", "pt_BR", "pt_BR pt pt_PT"},
    {"a list, each element expanded", "pt_BR:pt", "pt_BR pt pt_PT"},
    {"a list whose first element has no file", "xx:de", "de de_DE"},
    {"a list whose elements share a file", "de_AT:de_CH:de", "de de_CH de_AT"},
    {"a list of three with a territory dropped", "pt_BR:de_DE:fr", "pt de fr fr_FR"},
    {"a language alone reaches no territory", "de", "de_DE de_AT"},
    {"C ends the list", "C:de", "de"},
    {"POSIX ends the list", "POSIX:de", "de"},
    {"C after an element", "pt:C:de", "pt de"},
    {"C.UTF-8 in the list", "C.UTF-8:de", "de", true},
    {"C.UTF-8 after an element", "pt:C.UTF-8:de", "pt de", true},
    {"empty elements", ":de::pt:", "pt de"},
    {"no file at all", "xx_YY.UTF-8@abc:zz", "de"},
    {"the modifier of the second element", "fr:sr@latin", "sr sr@latin"},
};

// The C library's texts and ours for every key of a case's files.
//
// The C library reads the files whose name has the codeset normalised
// (de_DE.utf8 for de_DE.UTF-8) only for the first lookup in a domain: the
// later lookups of this machine's C library skip them, so that its text for
// a key would depend on the keys looked up before.  Each key is therefore
// looked up in a domain of its own, with the same files (the first lookup,
// which reaches every name of the expansion).
class Judge {
public:
    Judge(const TempDir &tmp, const std::string &domain, const std::vector<std::string> &files)
        : domain_(domain), files_(files), keys_(keys_of(files)), mo_(tmp.path() + "/mo"),
          cat_(tmp.path() + "/cat")
    {
        mkdir(mo_.c_str(), 0700);
        mkdir(cat_.c_str(), 0700);
        for (const std::string &f : files) {
            std::map<std::string, std::string> e = entries_of(f, files);
            std::string mo = mo_file(e);
            mkdir((mo_ + "/" + f).c_str(), 0700);
            mkdir((mo_ + "/" + f + "/LC_MESSAGES").c_str(), 0700);
            for (size_t k = 0; k < keys_.size(); k++)
                tmp.write(mo_ + "/" + f + "/LC_MESSAGES/" + theirs(k) + ".mo", mo);
            tmp.write(cat_ + "/" + domain + "." + f, catalogue_text(e));
        }
        for (size_t k = 0; k < keys_.size(); k++) {
            bindtextdomain(theirs(k).c_str(), mo_.c_str());
            bind_textdomain_codeset(theirs(k).c_str(), "UTF-8");
        }
    }
    const std::string &catalogues() const { return cat_; }

    // Each key's text from the C library and from ours (the bound catalogue
    // and, when it is the default one, the plain lookups).
    void compare(bool is_default) const
    {
        for (size_t i = 0; i < keys_.size(); i++) {
            const std::string &k = keys_[i];
            std::string theirs = dgettext(this->theirs(i).c_str(), k.c_str());
            EXPECT_EQ(zo_dgetsymbol(domain_.c_str(), k.c_str()), theirs) << "key " << k;
            if (is_default) {
                EXPECT_EQ(zo_getsymbol(k.c_str()), theirs) << "key " << k << ", default catalogue";
            }
        }
    }

    // What the list before its first element of the C locale's family gives,
    // in the C library, and ours through the environment.
    void compare_before_c(const char *list) const
    {
        std::string head;
        for (const char *p = list; *p != '\0';) {
            size_t n = strcspn(p, ":"), lang = strcspn(p, ":_.@");
            std::string language(p, lang);
            if (language == "C" || language == "POSIX")
                break;
            head.append(p, n).append(":");
            p += p[n] == ':' ? n + 1 : n;
        }
        std::string saved = getenv("LANGUAGE");
        setenv("LANGUAGE", head.empty() ? "C" : head.c_str(), 1);
        for (size_t i = 0; i < keys_.size(); i++) {
            const std::string &k = keys_[i];
            std::string alone = theirs(i) + "_head";
            bindtextdomain(alone.c_str(), mo_.c_str());
            link_files(alone, theirs(i));
            std::string theirs = dgettext(alone.c_str(), k.c_str());
            EXPECT_EQ(zo_dgetsymbol(domain_.c_str(), k.c_str()), theirs)
                << "key " << k << " through the environment";
        }
        setenv("LANGUAGE", saved.c_str(), 1);
    }

private:
    // The .mo files of domain `from` under the name `to` as well.
    void link_files(const std::string &to, const std::string &from) const
    {
        for (const std::string &f : files_) {
            std::string dir = mo_ + "/" + f + "/LC_MESSAGES/";
            (void)link((dir + from + ".mo").c_str(), (dir + to + ".mo").c_str());
        }
    }
    std::string theirs(size_t key) const { return domain_ + "_" + std::to_string(key); }

    std::string domain_;
    std::vector<std::string> files_, keys_;
    std::string mo_, cat_;
};

class CatalogSwitchNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "LOCPATH"};
        for (const std::string &v : saved_) {
            const char *s = getenv(v.c_str());
            values_.push_back(s != nullptr ? std::make_unique<std::string>(s) : nullptr);
        }
    }
    void TearDown() override
    {
        for (size_t i = 0; i < saved_.size(); i++)
            if (values_[i])
                setenv(saved_[i].c_str(), values_[i]->c_str(), 1);
            else
                unsetenv(saved_[i].c_str());
        setlocale(LC_ALL, "C");
        zo_setlocale(nullptr, nullptr);
        zo_collect();
    }
    template <size_t N> void compare_lists(const ListCase (&cases)[N]);
    // A domain of its own for each case: the C library keeps what it read.
    std::string next_domain() { return "names" + std::to_string(counter_++); }

    static int counter_;
    std::vector<std::string> saved_;
    std::vector<std::unique_ptr<std::string>> values_;
};
int CatalogSwitchNames::counter_;

// Each case through zo_switchlocale, through the environment's LANGUAGE,
// and as the default catalogue.
template <size_t N> void CatalogSwitchNames::compare_lists(const ListCase (&cases)[N])
{
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    if (setlocale(LC_ALL, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale";
    for (const ListCase &c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.list);
        TempDir tmp;
        std::string domain = next_domain();
        Judge judge(tmp, domain, words(c.files));
        setenv("LANGUAGE", c.list, 1);
        ASSERT_EQ(zo_bindcatalog(domain.c_str(), judge.catalogues().c_str()), 0);
        ASSERT_EQ(zo_switchlocale(c.list), 0);
        judge.compare(false);
        // The same list through the environment: LANGUAGE, the locale not C.
        setenv("LANG", "C.UTF-8", 1);
        ASSERT_EQ(zo_switchlocale_from_environment(), 0);
        if (c.env_ends_early)
            judge.compare_before_c(c.list);
        else
            judge.compare(false);
        // And the same catalogue as the default one, loaded by name.
        ASSERT_EQ(zo_setlocale_env(judge.catalogues().c_str()), 0);
        std::vector<std::string> files = words(c.files);
        ASSERT_EQ(zo_setlocale(domain.c_str(), files[0].c_str()), 0);
        ASSERT_EQ(zo_switchlocale(c.list), 0);
        judge.compare(true);
        zo_setlocale(nullptr, nullptr);
    }
}

TEST_F(CatalogSwitchNames, ListsReachTheFilesOfTheCLibrary)
{
    compare_lists(kLists);
}


// ---- the environment, with locales that localedef generates ---------------

struct Generated {
    const char *name, *source, *charmap;
};

const Generated kLocales[] = {
    {"sr_RS.UTF-8@latin", "sr_RS@latin", "UTF-8"},
    {"de_AT@euro", "de_AT@euro", "ISO-8859-15"},
    {"de_DE.UTF-8", "de_DE", "UTF-8"},
};

struct EnvCase {
    const char *what;
    const char *lc_all, *lc_messages, *lang, *language; // null: unset
    const char *files;
};

const EnvCase kEnvs[] = {
    {"LANG with codeset and modifier", nullptr, nullptr, "sr_RS.UTF-8@latin", nullptr,
     "sr sr@latin sr_RS"},
    {"LANG with a modifier", nullptr, nullptr, "de_AT@euro", nullptr, "de de@euro de_DE"},
    {"LANG with codeset", nullptr, nullptr, "de_DE.UTF-8", nullptr, "de de_DE de_AT"},
    {"LANGUAGE without a file leaves the locale untranslated", nullptr, nullptr, "de_DE.UTF-8",
     "xx", "de de_DE"},
    {"LANGUAGE comes first", nullptr, nullptr, "de_DE.UTF-8", "pt_BR:pt", "pt de"},
    {"LANGUAGE set but empty", nullptr, nullptr, "de_DE.UTF-8", "", "de pt"},
    {"LANGUAGE under the C locale is ignored", nullptr, nullptr, "C", "de", "de"},
    {"LANGUAGE under the POSIX locale is ignored", nullptr, nullptr, "POSIX", "de", "de"},
    {"LANGUAGE under C.UTF-8 counts", nullptr, nullptr, "C.UTF-8", "de", "de"},
    {"LC_ALL before LANG", "de_DE.UTF-8", nullptr, "sr_RS.UTF-8@latin", nullptr, "de sr"},
    {"LC_MESSAGES before LANG", nullptr, "de_AT@euro", "de_DE.UTF-8", nullptr,
     "de_DE de@euro de"},
    {"LC_ALL of C with LANGUAGE", "C", nullptr, "de_DE.UTF-8", "de", "de"},
    {"no variable at all", nullptr, nullptr, nullptr, "de", "de"},
};

class CatalogSwitchEnvironment : public CatalogSwitchNames {
protected:
    static void SetUpTestSuite()
    {
        if (system("localedef --help >/dev/null 2>&1") != 0)
            return;
        locpath_ = new TempDir;
        for (const Generated &g : kLocales) {
            std::string out = locpath_->path() + "/" + g.name;
            std::string cmd = std::string("localedef -c -i ") + g.source + " -f " + g.charmap +
                              " '" + out + "' >/dev/null 2>&1";
            (void)system(cmd.c_str()); // warnings give a status of 1
            struct stat st;
            if (stat((out + "/LC_MESSAGES").c_str(), &st) == 0)
                generated_++;
        }
    }
    static void TearDownTestSuite()
    {
        delete locpath_;
        locpath_ = nullptr;
    }
    static void set(const char *name, const char *value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static TempDir *locpath_;
    static size_t generated_;
};
TempDir *CatalogSwitchEnvironment::locpath_;
size_t CatalogSwitchEnvironment::generated_;

TEST_F(CatalogSwitchEnvironment, ChoosesAsTheCLibrary)
{
    if (locpath_ == nullptr)
        GTEST_SKIP() << "localedef is not installed";
    if (generated_ != sizeof kLocales / sizeof kLocales[0])
        GTEST_SKIP() << "localedef could not generate the locales (locale sources missing?)";
    setenv("LOCPATH", locpath_->path().c_str(), 1);
    // (an emulated C library may not read the host's generated files)
    for (const Generated &g : kLocales)
        if (setlocale(LC_ALL, g.name) == nullptr)
            GTEST_SKIP() << "the C library cannot set the generated locale " << g.name;
    setlocale(LC_ALL, "C");
    for (const EnvCase &c : kEnvs) {
        SCOPED_TRACE(std::string(c.what) + ": LC_ALL=" + (c.lc_all ? c.lc_all : "(unset)") +
                     " LC_MESSAGES=" + (c.lc_messages ? c.lc_messages : "(unset)") +
                     " LANG=" + (c.lang ? c.lang : "(unset)") +
                     " LANGUAGE=" + (c.language ? c.language : "(unset)"));
        set("LC_ALL", c.lc_all);
        set("LC_MESSAGES", c.lc_messages);
        set("LANG", c.lang);
        set("LANGUAGE", c.language);
        ASSERT_NE(setlocale(LC_ALL, ""), nullptr) << "the C library cannot set the locale";
        const char *chosen = c.lc_all ? c.lc_all : c.lc_messages ? c.lc_messages : c.lang;
        if (chosen != nullptr) { // (the C library names POSIX C)
            ASSERT_STREQ(setlocale(LC_MESSAGES, nullptr),
                         strcmp(chosen, "POSIX") == 0 ? "C" : chosen);
        }
        TempDir tmp;
        std::string domain = next_domain();
        Judge judge(tmp, domain, words(c.files));
        ASSERT_EQ(zo_bindcatalog(domain.c_str(), judge.catalogues().c_str()), 0);
        ASSERT_EQ(zo_switchlocale_from_environment(), 0);
        judge.compare(false);
        setlocale(LC_ALL, "C");
    }
}

} // namespace
