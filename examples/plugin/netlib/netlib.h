/* SPDX-License-Identifier: MIT */
/*
** netlib: a small network library with translations of its own.
**
** Its texts live in the catalogue "netlib", beside the application's
** default catalogue, so that neither replaces the other: netlib_init binds
** it to netlib's own catalogue directory, and every later switch of the
** application's locale list (zo_switchlocale) reloads it with the others.
*/
#ifndef NETLIB_H
#define NETLIB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bind netlib's catalogue to dir (NULL: the directory it was built with):
** 0 or the status of zo_bindcatalog. */
int32_t netlib_init(const char *dir);

/* The translated state of the link: connected or not. */
const char *netlib_state(int connected);

/* The translated state of the link's carrier, in the context "link". */
const char *netlib_carrier(int up);

/* Write the translated count of peers into buf (snprintf's result). */
int netlib_peers(char *buf, size_t size, unsigned long peers);

#ifdef __cplusplus
}
#endif

#endif /* NETLIB_H */
