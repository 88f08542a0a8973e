// SPDX-License-Identifier: MIT
// The "zolocale" error category is one object in the process: two plugins
// built with -fvisibility=hidden and the program (which exports its
// symbols, as programs that load plugins do) share it, so error codes
// from a plugin compare equal to zo::errc values in the program.
#include <dlfcn.h>

#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "zolocale.hpp"

namespace {

struct Plugin {
    void *handle;
    const std::error_category *(*category)();
    void (*open_error)(std::error_code *);
};

Plugin load(const char *path)
{
    Plugin p{dlopen(path, RTLD_NOW | RTLD_LOCAL), nullptr, nullptr};
    EXPECT_NE(p.handle, nullptr) << dlerror();
    if (p.handle != nullptr) {
        p.category = reinterpret_cast<const std::error_category *(*)()>(dlsym(p.handle, "plugin_category"));
        p.open_error = reinterpret_cast<void (*)(std::error_code *)>(dlsym(p.handle, "plugin_open_error"));
    }
    return p;
}

TEST(HppPluginCategory, OneObjectAcrossHiddenVisibilityPlugins)
{
    const std::error_category *mine = &zo::category(); // the program's first
    Plugin a = load(ZO_PLUGIN_A), b = load(ZO_PLUGIN_B);
    ASSERT_TRUE(a.category && a.open_error && b.category && b.open_error);
    EXPECT_EQ(a.category(), mine);
    EXPECT_EQ(b.category(), mine);
    std::error_code ec;
    a.open_error(&ec);
    EXPECT_EQ(ec, zo::errc::cannot_open);
    EXPECT_EQ(ec.message(), "the catalogue file cannot be opened or read");
    b.open_error(&ec);
    EXPECT_EQ(ec, zo::errc::cannot_open);
    dlclose(a.handle);
    dlclose(b.handle);
}

} // namespace
