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

/*
** What one thread publishes to others: written by a release store after
** everything it points at is complete, read by an acquire load before
** anything it points at is read.  helgrind knows only of locks, not of
** this order; a build with ZOLOCALE_HELGRIND (the option of that name)
** tells it of each such load and store, so that it reports only real
** races.  In every other build the annotations are nothing at all.
*/
#if defined(ZOLOCALE_HELGRIND) && defined(__has_include)
#if __has_include(<valgrind/helgrind.h>)
#include <valgrind/helgrind.h>
/* The word itself is read and written atomically: never a race. */
#define ZO_ATOMIC_WORD(p) ANNOTATE_BENIGN_RACE_SIZED(p, sizeof *(p), "atomic")
#define ZO_HAPPENS_BEFORE(p)                                                   \
    do {                                                                       \
        ZO_ATOMIC_WORD(p);                                                     \
        ANNOTATE_HAPPENS_BEFORE(p);                                            \
    } while (0)
#define ZO_HAPPENS_AFTER(p)                                                    \
    do {                                                                       \
        ZO_ATOMIC_WORD(p);                                                     \
        ANNOTATE_HAPPENS_AFTER(p);                                             \
    } while (0)
#endif
#endif
#ifndef ZO_HAPPENS_BEFORE
#define ZO_HAPPENS_BEFORE(p) ((void)0)
#define ZO_HAPPENS_AFTER(p) ((void)0)
#endif

#ifdef __cplusplus
/* An atomic load and store of Order (__ATOMIC_ACQUIRE, _RELEASE, _RELAXED). */
template <int Order, class T>
static inline T zo_load(T const *p)
{
    T v = __atomic_load_n(p, Order);
    ZO_HAPPENS_AFTER(p);
    return v;
}

template <int Order, class T>
static inline void zo_store(T *p, T v)
{
    ZO_HAPPENS_BEFORE(p);
    __atomic_store_n(p, v, Order);
}

template <class T>
static inline T zo_load_acquire(T const *p)
{
    return zo_load<__ATOMIC_ACQUIRE>(p);
}

template <class T>
static inline void zo_store_release(T *p, T v)
{
    zo_store<__ATOMIC_RELEASE>(p, v);
}
#endif

#endif /* ZOLOCALE_PRIVATE_H */
