/* SPDX-License-Identifier: MIT */
/* zolocale: message catalogues, symbol tables, arenas and Shell sorts. */
#ifndef ZOLOCALE_H
#define ZOLOCALE_H

#include "zolocale/heap.h"
#include "zolocale/hash.h"
#include "zolocale/sort.h"
#include "zolocale/locale.h"

#endif /* ZOLOCALE_H */
