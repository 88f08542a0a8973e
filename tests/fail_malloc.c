/*
** A malloc and free that stand in front of the C library's for the whole
** test program, so that a test can make allocations fail and see what is
** released.  Both pass every call on to the C library's own functions.
*/
#include <errno.h>
#include <stddef.h>

#include "fail_malloc.h"

extern void *__libc_malloc(size_t n);
extern void __libc_free(void *p);

long fm_fail_after = -1;
long fm_mallocs;
long fm_live;
void *fm_watch;
long fm_watch_freed_at = -1;

void *malloc(size_t n)
{
    if (fm_fail_after == 0) {
        errno = ENOMEM;
        return NULL;
    }
    if (fm_fail_after > 0)
        fm_fail_after--;
    void *p = __libc_malloc(n);
    if (p != NULL) {
        fm_mallocs++;
        fm_live++;
    }
    return p;
}

void free(void *p)
{
    if (p != NULL && p == fm_watch && fm_watch_freed_at < 0)
        fm_watch_freed_at = fm_mallocs;
    if (p != NULL)
        fm_live--;
    __libc_free(p);
}

int fm_active(void)
{
    /* Called through a volatile pointer: the compiler knows malloc and
       would otherwise assume that it leaves fm_mallocs alone. */
    void *(*volatile m)(size_t) = malloc;
    long calls = fm_mallocs;
    free(m(1));
    return fm_mallocs != calls;
}
