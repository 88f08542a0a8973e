/* SPDX-License-Identifier: MIT */
// Whether the C library's iconv converts a charset here.
#ifndef ZOLOCALE_TESTS_CHARSET_H
#define ZOLOCALE_TESTS_CHARSET_H

#include <iconv.h>

// Whether iconv converts from charset to UTF-8 here: emulated targets may
// lack its modules, and the C library's gettext then converts nothing
// either.
inline bool have_charset(const char *charset)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

#endif
