// SPDX-License-Identifier: MIT
// zolocale.hpp's formatting calls built with _FORTIFY_SOURCE=2, where the
// C library aborts where a bad translation makes printf read an argument
// that no directive types (an unread %N$) instead of reading garbage: such
// translations are shown to abort when printf takes them as they are, and
// the calls print the key instead; those the judge accepts are printed.
// Each call runs in a child process.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "catalog_dir.h"
#include "zolocale.hpp"

#if defined(__clang__)
#pragma clang diagnostic ignored "-Wuser-defined-warnings" // a key that misreads its plural, on purpose
#endif
#pragma GCC diagnostic ignored "-Wformat" // %m, which ISO C lacks, and arguments the texts here misread
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

#if defined(__SANITIZE_ADDRESS__)
#define ZO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZO_SANITIZED 1
#endif
#endif
#ifndef ZO_SANITIZED
#define ZO_SANITIZED 0
#endif
// Whether the C library's checking snprintf is the one called: it needs
// the compiler's __builtin_va_arg_pack (g++ has it, clang++ does not).
#if defined(__va_arg_pack) && !ZO_SANITIZED
#define ZO_CHECKED_PRINTF 1
#else
#define ZO_CHECKED_PRINTF 0
#endif

namespace {

const char *const g_german =
    "#zolocale escapes\n"
    "#plural nplurals=2; plural=(n != 1);\n"
    "%s: %d file\\|%s: %d files=%2$s\\|%1$s: %2$d Dateien\n"
    "%s : %m=%1$s : %2$m\n"
    "%s : %m!=%1$s : %1$m!\n"
    "Thermostat=%s%n\n"
    "%d files=%hs Dateien\n"
    "%d files in %s=%d Dateien\n"
    "%s : %d=%2$d : %1$s\n";

class HppFortifyDeathTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir.write("app", "de_DE", g_german);
        ASSERT_FALSE(zo::set_locale("app", "de_DE"));
    }
    void TearDown() override { zo::unload(); }
    CatalogDir dir;
};

// Exit 0 when buf holds want, 1 otherwise: what the child reports.
[[noreturn]] void expect_text(const char *buf, const char *want)
{
    std::fflush(stdout);
    std::_Exit(std::strcmp(buf, want) == 0 ? 0 : 1);
}

TEST_F(HppFortifyDeathTest, RefusedTranslationsWouldAbortAndArePrintedAsTheKey)
{
#if !defined(_FORTIFY_SOURCE) || !defined(__GLIBC__)
    GTEST_SKIP() << "needs the GNU C library's _FORTIFY_SOURCE";
#else
    char buf[128];
    // As printf takes them, the refused translations abort (unchecked, as
    // the sanitizers' own printf or clang++'s call is, they read garbage).
#if ZO_CHECKED_PRINTF
    EXPECT_EXIT(std::snprintf(buf, sizeof buf, zo::tr("%s : %m"), "x"), testing::KilledBySignal(SIGABRT), "");
    EXPECT_EXIT(std::snprintf(buf, sizeof buf, zo::tr_n("%s: %d file", "%s: %d files", 1), "disk", 1),
                testing::KilledBySignal(SIGABRT), "");
#endif
    // The calls print the key (or the plural) instead.
    std::string enoent = "x : " + std::string(std::strerror(ENOENT));
    EXPECT_EXIT((errno = ENOENT, zo::tr_snprintf(buf, sizeof buf, "%s : %m", "x"), expect_text(buf, enoent.c_str())),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT((zo::tr_snprintf(buf, sizeof buf, "Thermostat"), expect_text(buf, "Thermostat")),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT((zo::tr_snprintf(buf, sizeof buf, "%d files", 3), expect_text(buf, "3 files")),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT((zo::tr_snprintf_n(buf, sizeof buf, "%s: %d file", "%s: %d files", 1, "disk", 1),
                 expect_text(buf, "disk: 1 file")),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT((zo::tr_snprintf_n(buf, sizeof buf, "%s: %d file", "%s: %d files", 2, "disk", 2),
                 expect_text(buf, "disk: 2 Dateien")),
                testing::ExitedWithCode(0), "");
    // A key that its plural's arguments would misread: the plural for n == 1.
    zo::unload();
    EXPECT_EXIT((zo::tr_snprintf_n(buf, sizeof buf, "%s file", "%lu files", 1, 1ul), expect_text(buf, "1 files")),
                testing::ExitedWithCode(0), "");
#endif
}

TEST_F(HppFortifyDeathTest, AcceptedTranslationsArePrinted)
{
#if !defined(_FORTIFY_SOURCE) || !defined(__GLIBC__)
    GTEST_SKIP() << "needs the GNU C library's _FORTIFY_SOURCE";
#else
    char buf[128];
    EXPECT_EXIT((zo::tr_snprintf(buf, sizeof buf, "%d files in %s", 3, "/tmp"), expect_text(buf, "3 Dateien")),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT((zo::tr_snprintf(buf, sizeof buf, "%s : %d", "disk", 7), expect_text(buf, "7 : disk")),
                testing::ExitedWithCode(0), "");
    std::string eacces = "x : " + std::string(std::strerror(EACCES)) + "!";
    EXPECT_EXIT((errno = EACCES, zo::tr_snprintf(buf, sizeof buf, "%s : %m!", "x"), expect_text(buf, eacces.c_str())),
                testing::ExitedWithCode(0), "");
#endif
}

} // namespace
