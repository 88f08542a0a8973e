/* SPDX-License-Identifier: MIT */
/*
** netlib: every text goes through the lookups of its own catalogue,
** zo_dgetsymbol and the others with the name "netlib", so that
** "zocat extract" finds them without -k.
*/
#include <stdio.h>

#include <zolocale.h>

#include "netlib.h"

#ifndef NETLIB_CATALOG_DIR
#define NETLIB_CATALOG_DIR "/usr/share/netlib/locale"
#endif

#define NETLIB "netlib" /* the catalogue's name */

int32_t netlib_init(const char *dir)
{
    return zo_bindcatalog(NETLIB, dir != NULL ? dir : NETLIB_CATALOG_DIR);
}

const char *netlib_state(int connected)
{
    return connected ? zo_dgetsymbol(NETLIB, "Connected") : zo_dgetsymbol(NETLIB, "Disconnected");
}

const char *netlib_carrier(int up)
{
    return up ? zo_dpgetsymbol(NETLIB, "link", "Up") : zo_dpgetsymbol(NETLIB, "link", "Down");
}

int netlib_peers(char *buf, size_t size, unsigned long peers)
{
    return snprintf(buf, size, zo_dngetsymbol(NETLIB, "%lu peer", "%lu peers", peers), peers);
}
