// SPDX-License-Identifier: MIT
// Running zocat as a program (through the emulator in cross builds) in a
// scratch directory of its own, and loading catalogues in the test itself.
// Needs ZOCAT and ZOCAT_EMULATOR defined, as tests/CMakeLists.txt does.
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

// The visible translations of the current catalogue: what lookups give.
inline std::map<std::string, std::string> translations()
{
    std::map<std::string, std::string> m;
    hsPtab(gbZOLocale.table, [](void *isym, uintptr_t user) {
        auto *e = static_cast<const MsgEntry *>(isym);
        if (zo_getsymbol(e->key) == e->value)
            (*reinterpret_cast<std::map<std::string, std::string> *>(user))[e->key] = e->value;
        return 0;
    }, reinterpret_cast<uintptr_t>(&m), nullptr);
    return m;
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
    Output zocat(const std::string &args)
    {
        return run("cd " + sh_quoted(dir) + " && " ZOCAT_EMULATOR " " + sh_quoted(ZOCAT) + " " +
                       args + " </dev/null",
                   dir + "/.err");
    }

    // Load dir/catalog.locale in this process, as an application would.
    int32_t load(const char *catalog, const char *locale)
    {
        zo_setlocale_env(dir.c_str());
        return zo_setlocale(catalog, locale);
    }

    std::string dir;
};

} // namespace zocat_run

#endif
