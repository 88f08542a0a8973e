// SPDX-License-Identifier: MIT
// The catalogue calls: error codes, loads, lookups and the locale chosen
// from the environment.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "catalog_dir.h"
#include "zolocale.hpp"

namespace {

// An ASSERT inside a helper returns from the helper only: if the file cannot be opened, the
// failure is recorded and the calling test carries on without the file. Binary mode keeps the
// bytes exactly as given.
void write_file(const std::string &path, const std::string &bytes)
{
    FILE *fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr) << path;
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), fp), bytes.size());
    std::fclose(fp);
}

// Each row sends a raw C status through zo::status_code and checks the resulting std::error_code
// from every side: number, category, message, and the comparisons with zo::errc and std::errc that
// callers write.
TEST(HppErrors, EachStatusHasItsMessageAndCondition)
{
    struct {
        std::int32_t status;
        zo::errc e;
        const char *message;
        std::errc condition; // std::errc{} when none is equivalent
    } rows[] = {
        {ZO_EARG, zo::errc::bad_argument, "a required text is null", std::errc::invalid_argument},
        {ZO_EOPEN, zo::errc::cannot_open, "the catalogue file cannot be opened or read", std::errc{}},
        {ZO_ENOMEM, zo::errc::out_of_memory, "no memory for the catalogue's table or an entry",
         std::errc::not_enough_memory},
        {HE_ENOMEM, zo::errc::arena_out_of_memory, "the arena can get no memory",
         std::errc::not_enough_memory},
        {HS_ENOMEM, zo::errc::listing_out_of_memory,
         "no memory for the sorted listing's scratch array", std::errc::not_enough_memory},
    };
    for (const auto &r : rows) {
        std::error_code ec = zo::status_code(r.status);
        EXPECT_TRUE(ec);
        EXPECT_EQ(ec.value(), r.status);
        // Compared by address, because std::error_code equality relies on there being one category
        // object.
        EXPECT_EQ(&ec.category(), &zo::category());
        EXPECT_STREQ(ec.category().name(), "zolocale");
        EXPECT_EQ(ec, r.e);
        EXPECT_EQ(ec.message(), r.message);
        // std::errc{} has the value 0, which no real condition uses, so it can mark a row without
        // a portable equivalent. The default condition of such a code stays in zo's own category.
        if (r.condition != std::errc{})
            EXPECT_EQ(ec, r.condition) << r.message;
        else
            EXPECT_EQ(ec.default_error_condition().category(), zo::category());
    }
    // Zero is success and converts to false; an unlisted status still gives a message that carries
    // its number.
    EXPECT_FALSE(zo::status_code(0));
    EXPECT_EQ(zo::status_code(-1).message(), "unknown zolocale status -1");
}

// The loaded catalogue and its directory are process-wide state, so the steps depend on their
// order: look-ups with nothing loaded, then a load, failed loads on top of it, and the unload.
TEST(HppCatalogue, LoadLookupAndUnload)
{
    CatalogDir dir;
    dir.write("app", "de_DE", "Cancel=Abbrechen\nEmpty=\n");
    ASSERT_FALSE(zo::set_directory(dir.path()));
    EXPECT_STREQ(zo::tr("Cancel"), "Cancel");
    EXPECT_EQ(zo::locale(), "");
    EXPECT_EQ(zo::locale_id(), 0);

    EXPECT_FALSE(zo::set_locale("app", "de_DE"));
    EXPECT_EQ(zo::locale(), "de_DE");
    EXPECT_EQ(zo::locale_id(), 214573696);
    EXPECT_STREQ(zo::tr("Cancel"), "Abbrechen");
    // An empty translation counts as found: the result is "" and not the key.
    EXPECT_STREQ(zo::tr("Empty"), "");
    const char *missing = "Missing";
    // EXPECT_EQ on two char pointers compares addresses, so this asks for the caller's own pointer
    // back, not merely equal text.
    EXPECT_EQ(zo::tr(missing), missing);
    EXPECT_EQ(zo::tr(nullptr), nullptr);
    // Named strings, since the result may point into the key and must not outlive it.
    std::string key = "Cancel", other = "Other";
    EXPECT_STREQ(zo::tr(key), "Abbrechen");
    EXPECT_EQ(zo::tr(other), other.c_str()); // no translation: the key's own text

    EXPECT_EQ(zo::set_locale("app", "fr_FR"), zo::errc::cannot_open);
    EXPECT_EQ(zo::set_locale(nullptr, "de_DE"), zo::errc::bad_argument);
    EXPECT_EQ(zo::set_locale("app", "../app.de_DE"), zo::errc::cannot_open);
    EXPECT_EQ(zo::locale(), "de_DE"); // failed loads changed nothing
    EXPECT_EQ(zo::set_directory(nullptr), zo::errc::bad_argument);

    zo::unload();
    EXPECT_EQ(zo::locale(), "");
    EXPECT_STREQ(zo::tr("Cancel"), "Cancel");
}

TEST(HppCatalogue, NamesTheCCallsWouldCutShortAreRefused)
{
    // The path may have at most 126 characters, as the subtraction below is unsigned and would
    // wrap. With 40 characters, 86 d's are added: 40 + 1 + 86 = 127.
    CatalogDir dir;
    // A directory of 127 bytes is kept whole; one of 128 would be cut.
    std::string dir127 = dir.path() + "/" + std::string(126 - dir.path().size(), 'd');
    ASSERT_EQ(::mkdir(dir127.c_str(), 0700), 0);
    EXPECT_EQ(zo::set_directory(dir127 + "x"), std::errc::filename_too_long);
    EXPECT_STREQ(gbZOLocale.dir, dir.path().c_str()); // unchanged
    ASSERT_FALSE(zo::set_directory(dir127));
    EXPECT_EQ(std::string(gbZOLocale.dir), dir127);

    // 127 + "/" + catalog + "." + locale: 255 bytes are whole, 256 are not.
    std::string cat(120, 'c');
    // Six characters: 127 + 1 + 120 + 1 + 6 = 255.
    std::string loc_fits(255 - 127 - 1 - 120 - 1, 'l');
    write_file(dir127 + "/" + cat + "." + loc_fits, "K=V\n");
    EXPECT_FALSE(zo::set_locale(cat.c_str(), loc_fits.c_str()));
    EXPECT_STREQ(zo::tr("K"), "V");
    // The C call would open the 255-byte prefix, the file above.
    EXPECT_EQ(zo::set_locale(cat.c_str(), (loc_fits + "X").c_str()), std::errc::filename_too_long);
    // The directory setting outlasts this test's locals, so it is put back to the shorter path.
    ASSERT_FALSE(zo::set_directory(dir.path()));
}

// Every failure here returns the same cannot_open; only the optional third argument tells the
// causes apart.
TEST(HppCatalogue, AFailedOpenKeepsItsErrno)
{
    CatalogDir dir;
    dir.write("app", "de_DE", "K=V\n");
    ASSERT_EQ(::mkdir((dir.path() + "/app.xx_DIR").c_str(), 0700), 0); // opens, cannot be read
    ASSERT_FALSE(zo::set_directory(dir.path()));
    struct {
        const char *locale;
        std::errc cause;
    } rows[] = {
        {"fr_FR", std::errc::no_such_file_or_directory},
        {"xx_DIR", std::errc::is_a_directory},
        {"../app.de_DE", std::errc::invalid_argument}, // never opened
    };
    for (const auto &r : rows) {
        std::error_code cause = std::make_error_code(std::errc::io_error); // overwritten
        EXPECT_EQ(zo::set_locale("app", r.locale, &cause), zo::errc::cannot_open) << r.locale;
        EXPECT_EQ(cause, r.cause) << r.locale << ": " << cause.message();
        // The cause is in the generic category, not zo's.
        EXPECT_EQ(&cause.category(), &std::generic_category()) << r.locale;
    }
    if (::geteuid() != 0) { // root opens anything
        // Written first and locked afterwards, because mode 0 would also stop the write.
        dir.write("app", "xx_NOPE", "K=W\n");
        ASSERT_EQ(::chmod((dir.path() + "/app.xx_NOPE").c_str(), 0), 0);
        std::error_code cause;
        EXPECT_EQ(zo::set_locale("app", "xx_NOPE", &cause), zo::errc::cannot_open);
        EXPECT_EQ(cause, std::errc::permission_denied);
    }
    // Starts as an error, so that the clearing can be seen; a default error_code would be false
    // anyway.
    std::error_code cause = std::make_error_code(std::errc::io_error);
    EXPECT_FALSE(zo::set_locale("app", "de_DE", &cause));
    EXPECT_FALSE(cause); // cleared on success
    // Leaves no catalogue loaded for whatever runs next in the process.
    zo::unload();
}

} // namespace
