/* SPDX-License-Identifier: MIT */
/* Symbol visibility for the zolocale shared library. */
#ifndef ZOLOCALE_EXPORT_H
#define ZOLOCALE_EXPORT_H

#if defined(ZOLOCALE_BUILDING) && defined(__GNUC__)
#define ZO_API __attribute__((visibility("default")))
#else
#define ZO_API
#endif

#endif /* ZOLOCALE_EXPORT_H */
