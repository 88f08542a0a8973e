/* Control of the test program's malloc and free (fail_malloc.c). */
#ifndef ZOLOCALE_TESTS_FAIL_MALLOC_H
#define ZOLOCALE_TESTS_FAIL_MALLOC_H

#ifdef __cplusplus
extern "C" {
#endif

/* Calls of malloc that still succeed; from then on every call fails until
   this is set back to -1 (never fail). */
extern long fm_fail_after;
/* Successful calls of malloc so far. */
extern long fm_mallocs;
/* Blocks from malloc not yet freed, counting from 0 at the start (a
   difference between two points in time is what means something). */
extern long fm_live;
/* When free gets fm_watch, the value of fm_mallocs then (-1: not yet). */
extern void *fm_watch;
extern long fm_watch_freed_at;

/* Whether calls of malloc reach the functions above. */
int fm_active(void);

#ifdef __cplusplus
}
#endif

#endif
