/* SPDX-License-Identifier: MIT */
/*
** Preloaded into zocat by output_test, never part of the tool: the first
** write() to a regular file other than standard input, output and error
** (the output's temporary file) creates the file that ZOCAT_HOLD_WRITE
** names and then waits for a signal, for ever, so that the test can send
** one while the output is being written.  Without ZOCAT_HOLD_WRITE, and for
** every other file, write() goes on as usual.
*/
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

ssize_t write(int fd, const void *buf, size_t n)
{
    const char *marker = getenv("ZOCAT_HOLD_WRITE");
    struct stat st;
    if (marker != NULL && fd > 2 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        int m = open(marker, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m >= 0)
            close(m);
        for (;;)
            pause();
    }
    return syscall(SYS_write, fd, buf, n);
}
