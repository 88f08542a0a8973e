// SPDX-License-Identifier: MIT
// Running zocat as a program (through the emulator in cross builds) in a
// scratch directory of its own, and loading catalogues in the test itself.
// Needs ZOCAT and ZOCAT_EMULATOR defined, as tests/zocat/CMakeLists.txt does.
#ifndef ZOLOCALE_TESTS_ZOCAT_RUN_H
#define ZOLOCALE_TESTS_ZOCAT_RUN_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <zolocale.h>

#include "catalog_view.h"

namespace zocat_run {

struct Output {
    int status; // exit status, or -1 when the program did not exit
    std::string out, err;
};

inline std::string sh_quoted(const std::string &s) // for the shell
{
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

inline std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Output of a shell command line, its standard error from a file.
inline Output run(const std::string &cmd, const std::string &errfile)
{
    Output r{-1, "", ""};
    FILE *p = popen((cmd + " 2>" + sh_quoted(errfile)).c_str(), "r");
    if (p == nullptr)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = slurp(errfile);
    return r;
}

// Output of a shell command line run in cwd with nothing on its standard
// input, its standard error from a file.
inline Output run_in(const std::string &cwd, const std::string &cmdline, const std::string &errfile)
{
    return run("cd " + sh_quoted(cwd) + " && " + cmdline + " </dev/null", errfile);
}

// Whether the shell finds the program, for tests that need a peer tool.
inline bool have_program(const char *name)
{
    return system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// The visible translations of the current catalogue: what lookups give.
inline std::map<std::string, std::string> translations()
{
    return visible_translations();
}

// A fresh scratch directory per test, zocat run inside it.
class ZocatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = ::testing::TempDir() + "zocat-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        zo_setlocale(nullptr, nullptr);
        std::filesystem::remove_all(dir);
    }

    void write(const std::string &name, const std::string &bytes)
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    std::string read(const std::string &name) { return slurp(dir + "/" + name); }
    bool exists(const std::string &name) { return std::filesystem::exists(dir + "/" + name); }

    // zocat with the shell-quoted args in the scratch directory.
    Output zocat(const std::string &args) { return zocat_in(dir, args); }

    // The same, run in cwd; its standard error still goes to the scratch directory.
    Output zocat_in(const std::string &cwd, const std::string &args)
    {
        return run_in(cwd, zocat_line(args), dir + "/.err");
    }

    // The same in the scratch directory, with input (kept in .in there) on its
    // standard input.
    Output zocat(const std::string &args, const std::string &input)
    {
        write(".in", input);
        return run("cd " + sh_quoted(dir) + " && " + zocat_line(args) + " <.in", dir + "/.err");
    }

    // Each command fails with the exact error line, prints nothing and exits 2.
    struct Failure {
        const char *args, *err;
    };
    template <size_t N> void expect_failures(const Failure (&cases)[N])
    {
        for (const Failure &c : cases) {
            Output r = zocat(c.args);
            EXPECT_EQ(r.err, c.err) << c.args;
            EXPECT_EQ(r.out, "") << c.args;
            EXPECT_EQ(r.status, 2) << c.args;
        }
    }

    // Load dir/catalog.locale in this process, as an application would.
    int32_t load(const char *catalog, const char *locale) { return load(dir, catalog, locale); }

    // Load from/catalog.locale in this process.
    int32_t load(const std::string &from, const char *catalog, const char *locale)
    {
        zo_setlocale_env(from.c_str());
        return zo_setlocale(catalog, locale);
    }

    std::string dir;

    // The shell command that runs zocat with args.
    static std::string zocat_line(const std::string &args)
    {
        return ZOCAT_EMULATOR " " + sh_quoted(ZOCAT) + " " + args;
    }
};

} // namespace zocat_run

#endif
