// SPDX-License-Identifier: MIT
// zo::set_locale_from_environment: which variable counts, the LANGUAGE
// list, the names tried for each value, and values that are never tried.
#include <cstdlib>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "catalog_dir.h"
#include "zolocale.hpp"

namespace {

const char *const g_vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the four variables for one case and puts the old values back.
class Environment {
public:
    Environment()
    {
        for (int i = 0; i < 4; i++) {
            const char *v = std::getenv(g_vars[i]);
            had_[i] = v != nullptr;
            saved_[i] = v != nullptr ? v : "";
        }
    }
    ~Environment()
    {
        for (int i = 0; i < 4; i++)
            set(i, had_[i] ? saved_[i].c_str() : nullptr);
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    // Set variable i to v, or unset it for a null v.
    static void set(int i, const char *v)
    {
        if (v != nullptr)
            setenv(g_vars[i], v, 1);
        else
            unsetenv(g_vars[i]);
    }

private:
    bool had_[4];
    std::string saved_[4];
};

TEST(HppEnvironment, ChoosesTheCatalogueTheWayGettextDoes)
{
    const std::string too_long(300, 'a');
    struct {
        const char *language, *lc_all, *lc_messages, *lang;
        const char *which; // the loaded file's Which, "prev" or "Which" (none)
        std::error_code ec;
    } rows[] = {
        // Each value as given, then without @modifier, .codeset, _TERRITORY.
        {nullptr, nullptr, nullptr, "de_DE.UTF-8@euro", "de", {}},
        {nullptr, nullptr, nullptr, "es_ES.UTF-8", "es_ES.UTF-8", {}},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", "fr_FR", {}},
        {nullptr, nullptr, nullptr, "fr_FR@euro", "fr_FR", {}},
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8@x", "pt_BR.UTF-8@x", {}},
        // The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty.
        {nullptr, "fr_FR", "es_ES.UTF-8", "de", "fr_FR", {}},
        {nullptr, "", "fr_FR", "de", "fr_FR", {}},
        {nullptr, nullptr, "", "de", "de", {}},
        // LANGUAGE entries in turn; an empty list is no list.  A list
        // replaces the locale, as gettext's does: LANGUAGE=it with
        // LANG=de_AT finds no file (and keeps the previous one).
        {"it:fr_FR:de", nullptr, nullptr, "de", "fr_FR", {}},
        {"::it", nullptr, nullptr, "de_AT", "prev", zo::errc::cannot_open},
        {"it:de_AT", nullptr, nullptr, "fr_FR", "de", {}},
        {"", nullptr, nullptr, "de", "de", {}},
        // Each name expands with its modifier kept longest.
        {nullptr, nullptr, nullptr, "sr_RS.UTF-8@latin", "sr@latin", {}},
        {"it_IT@euro", nullptr, nullptr, "fr_FR", "it@euro", {}},
        // C and POSIX: no catalogue (the previous one is unloaded).
        {nullptr, nullptr, nullptr, "C", "Which", {}},
        {nullptr, "POSIX", nullptr, "de", "Which", {}},
        {nullptr, nullptr, nullptr, nullptr, "Which", {}},
        {"fr_FR", nullptr, nullptr, "C", "Which", {}}, // LANGUAGE ignored for C
        {"fr_FR", nullptr, nullptr, nullptr, "Which", {}},
        {"it:C:fr_FR", nullptr, nullptr, "de", "Which", {}}, // C ends the list
        {"it:C.UTF-8:fr_FR", nullptr, nullptr, "de", "Which", {}},
        // A variant of C is not C itself: LANGUAGE counts, then no catalogue.
        {"fr_FR", nullptr, nullptr, "C.UTF-8", "fr_FR", {}},
        {"it", nullptr, nullptr, "C.UTF-8", "prev", zo::errc::cannot_open},
        {nullptr, nullptr, nullptr, "POSIX@x", "Which", {}},
        {nullptr, nullptr, nullptr, "Ca_ES", "prev", zo::errc::cannot_open}, // not C
        // Nothing loads: the last attempt's error, the previous catalogue kept.
        {nullptr, nullptr, nullptr, "it_IT", "prev", zo::errc::cannot_open},
        {"it", nullptr, nullptr, too_long.c_str(), "prev", zo::errc::cannot_open},
        {too_long.c_str(), nullptr, nullptr, "de", "prev",
         std::make_error_code(std::errc::filename_too_long)},
        // A value holding '/' is never tried, not even cut short.
        {nullptr, nullptr, nullptr, "de_x/y", "prev", zo::errc::cannot_open},
        {nullptr, nullptr, nullptr, "../app.de", "prev", zo::errc::cannot_open},
        {"de_/x:fr_FR", nullptr, nullptr, "es", "fr_FR", {}},
        {nullptr, "fr/FR", nullptr, "de", "prev", zo::errc::cannot_open},
    };
    CatalogDir dir;
    for (const char *name : {"de", "fr_FR", "es_ES.UTF-8", "pt_BR.UTF-8@x", "sr", "sr@latin",
                             "it@euro"})
        dir.write("app", name, std::string("Which=") + name + "\n");
    dir.write("app", "prev", "Which=prev\n");
    // Files a value with '/' would reach if it were used.
    dir.write_name("app.de_x", "Which=de_x\n");
    Environment env;
    for (const auto &r : rows) {
        ASSERT_FALSE(zo::set_locale("app", "prev"));
        const char *values[] = {r.language, r.lc_all, r.lc_messages, r.lang};
        for (int i = 0; i < 4; i++)
            Environment::set(i, values[i]);
        std::string what = std::string("LANGUAGE=") + (r.language ? r.language : "(unset)") +
                           " LC_ALL=" + (r.lc_all ? r.lc_all : "(unset)") + " LC_MESSAGES=" +
                           (r.lc_messages ? r.lc_messages : "(unset)") +
                           " LANG=" + (r.lang ? r.lang : "(unset)");
        std::error_code ec = zo::set_locale_from_environment("app");
        EXPECT_EQ(ec, r.ec) << what << ": " << ec.message();
        EXPECT_STREQ(zo::tr("Which"), r.which) << what;
    }
}

} // namespace
