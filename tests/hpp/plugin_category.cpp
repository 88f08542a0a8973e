// SPDX-License-Identifier: MIT
// A plugin built with -fvisibility=hidden that reports zolocale errors to
// the program that loads it (see plugin_test.cpp).
#include "zolocale.hpp"

extern "C" __attribute__((visibility("default"))) const std::error_category *plugin_category()
{
    return &zo::category();
}

extern "C" __attribute__((visibility("default"))) void plugin_open_error(std::error_code *out)
{
    *out = zo::set_locale("no-such-catalogue", "xx_XX");
}
