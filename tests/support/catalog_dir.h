/* SPDX-License-Identifier: MIT */
// A private catalogue directory for one test: made empty, set as the
// library's catalogue directory, removed with everything in it at the end.
#ifndef ZOLOCALE_TESTS_CATALOG_DIR_H
#define ZOLOCALE_TESTS_CATALOG_DIR_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "check.h"
#include "tempdir.h"
#include "zolocale.h"

class CatalogDir {
public:
    CatalogDir() { ZO_SUPPORT_CHECK(zo_setlocale_env(tmp_.path().c_str()) == 0, tmp_.path()); }
    ~CatalogDir() { zo_setlocale(nullptr, nullptr); } // nothing of ours stays loaded
    CatalogDir(const CatalogDir &) = delete;
    CatalogDir &operator=(const CatalogDir &) = delete;

    const std::string &path() const { return tmp_.path(); }
    std::string file(const std::string &catalog, const std::string &locale) const
    {
        return path() + "/" + catalog + "." + locale;
    }

    // Write the catalogue file <catalog>.<locale> with exactly these bytes.
    void write(const std::string &catalog, const std::string &locale,
               const std::string &bytes) const
    {
        tmp_.write(catalog + "." + locale, bytes);
    }

    // Write the file of this name in the directory.
    void write_name(const std::string &name, const std::string &bytes) const
    {
        tmp_.write(name, bytes);
    }

private:
    TempDir tmp_;
};

// Sizes of the heavy cases: smaller where the tests run emulated or under
// valgrind, which set ZOLOCALE_TEST_LIGHT in the environment.
inline long heavy_size(long full, long light)
{
    const char *v = getenv("ZOLOCALE_TEST_LIGHT");
    return v != nullptr && *v != '\0' && strcmp(v, "0") != 0 ? light : full;
}

#endif
