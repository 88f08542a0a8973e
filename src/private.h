/* SPDX-License-Identifier: MIT */
/*
** Private declarations of the library's units.
**
** Every function and variable that a header of src/ declares for the
** library's own use is marked ZO_PRIVATE: hidden in the shared library, so
** that only the names of exports.txt are seen from outside, whatever the
** compiler options of the unit that includes the header.  The exported
** names carry ZO_API (zolocale/export.h) instead.
*/
#ifndef ZOLOCALE_PRIVATE_H
#define ZOLOCALE_PRIVATE_H

#if defined(__GNUC__)
#define ZO_PRIVATE __attribute__((visibility("hidden")))
#else
#define ZO_PRIVATE
#endif

#endif /* ZOLOCALE_PRIVATE_H */
