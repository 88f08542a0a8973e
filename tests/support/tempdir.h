/* SPDX-License-Identifier: MIT */
// A fresh directory of fixture files under /tmp, removed with everything
// in it when the object goes.
#ifndef ZOLOCALE_TESTS_TEMPDIR_H
#define ZOLOCALE_TESTS_TEMPDIR_H

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "check.h"

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/zolocale-test.XXXXXX";
        if (mkdtemp(tmpl) == nullptr) {
            perror("mkdtemp");
            abort();
        }
        path_ = tmpl;
    }
    ~TempDir() { nftw(path_.c_str(), remove_one, 8, FTW_DEPTH | FTW_PHYS); }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }

    // Write bytes (NULs included) to name, a path under the directory or
    // an absolute one; returns the absolute path.
    std::string write(const std::string &name, const std::string &bytes) const
    {
        std::string p = name[0] == '/' ? name : path_ + "/" + name;
        FILE *fp = fopen(p.c_str(), "wb");
        ZO_SUPPORT_CHECK(fp != nullptr, p);
        if (fp != nullptr) {
            ZO_SUPPORT_CHECK(fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size(), p);
            fclose(fp);
        }
        return p;
    }

    std::string mkdir(const std::string &name) const
    {
        std::string p = name[0] == '/' ? name : path_ + "/" + name;
        ZO_SUPPORT_CHECK(::mkdir(p.c_str(), 0700) == 0, p);
        return p;
    }

private:
    static int remove_one(const char *p, const struct stat *, int, struct FTW *)
    {
        return remove(p);
    }
    std::string path_;
};

#endif
