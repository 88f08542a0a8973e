// SPDX-License-Identifier: MIT
/*
** Writing a command's output (see write_output in common.h) as the tools
** users know do it:
**
**  - to standard output when there is no file (no -o, or "-o -");
**  - through a device, FIFO or socket-like file as it stands: opened for
**    writing and written, never replaced (so -o /dev/null stays a device);
**  - a symbolic link is followed, link after link, and the file it ends
**    at is written as below; the link itself stays;
**  - a link of /proc (/dev/stdout, /dev/fd/N and /proc/self/fd/N lead to
**    one) names an open file rather than a path: one of this process's
**    descriptors is written as it stands, at its offset and appending
**    where it appends (a pipe, a deleted file, a log opened with >>), and
**    -o naming standard output is standard output; another process's is
**    opened through the link, appending where that descriptor appends;
**  - a regular file, or a name that does not exist yet, is replaced whole:
**    the text goes into a temporary file beside it, which is synced and
**    then renamed over it, so that a reader sees the old file or the new
**    one and a failure leaves the old one untouched.  The new file keeps
**    the old one's permission bits and, where the process may set them,
**    its owner and group (a set-user-ID or set-group-ID bit is dropped
**    with an owner or group that could not be kept); a file that did not
**    exist gets the mode that the umask leaves of 0666.  Other hard links
**    to the old file keep the old text: the name now points at a new file.
**
** While the temporary file exists, SIGINT, SIGTERM, SIGHUP and SIGXFSZ
** (a write beyond the file size limit) remove it before they end the
** process as they would have; a signal that the process ignores stays
** ignored.  The path the handler removes is built before the file exists,
** and it changes only while those signals are blocked.
*/
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <linux/magic.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common.h"

namespace zocat {

namespace {

/* All of text to the descriptor fd; false with errno set on a failure. */
bool write_all(int fd, const std::string &text)
{
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

/* ---- Where the text goes ----------------------------------------------- */

/* The directory part of path with its slash ("a/b" gives "a/", "b" gives ""). */
std::string directory_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

/* The text of the symbolic link at path into *to; false with errno set. */
bool read_link(const std::string &path, std::string *to)
{
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) < buf.size()) {
            to->assign(buf.data(), static_cast<size_t>(n));
            return true;
        }
        buf.resize(buf.size() * 2); /* cut off: read it again into more room */
    }
}

/* What a path names once its symbolic links are followed. */
struct Target {
    std::string path; /* the file at the end of the links, or the magic link */
    bool exists = false;
    bool magic = false; /* path is a link of /proc, which names an open file, not a path */
    struct stat st;   /* its status, when it exists */
};

/* Whether the link at path is one of /proc's (/proc/self/fd/1, ...), whose text is no path. */
bool is_magic_link(const std::string &path)
{
    std::string dir = directory_of(path);
    struct statfs fs;
    return statfs(dir.empty() ? "." : dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

/* Follow the links from path as open would; 0 or the errno value of the failure. */
int follow_links(const char *path, Target *t)
{
    t->path = path;
    for (int links = 0;; links++) {
        if (lstat(t->path.c_str(), &t->st) != 0) {
            if (errno != ENOENT)
                return errno;
            if (is_magic_link(t->path))
                return EBADF; /* /dev/fd/N of a descriptor that is not open: no file to make */
            t->exists = false; /* a new file, perhaps at the end of a dangling link */
            return 0;
        }
        if (!S_ISLNK(t->st.st_mode)) {
            t->exists = true;
            return 0;
        }
        if (is_magic_link(t->path)) {
            t->exists = t->magic = true; /* the open file it names, deleted or a pipe as it may be */
            return stat(t->path.c_str(), &t->st) == 0 ? 0 : errno;
        }
        std::string to;
        if (links == 40) /* the kernel's limit for open */
            return ELOOP;
        if (!read_link(t->path, &to))
            return errno;
        t->path = to[0] == '/' ? to : directory_of(t->path) + to;
    }
}

/*
** The descriptor of this process that the magic link at path names
** (/proc/PID/fd/N or /proc/PID/task/TID/fd/N with this process's PID, as
** /dev/stdout, /dev/fd/N and /proc/self/fd/N lead to), or -1.
*/
int own_descriptor(const std::string &path)
{
    std::string dir = directory_of(path), name = path.substr(dir.size());
    char *real = realpath(dir.empty() ? "." : dir.c_str(), nullptr);
    if (real == nullptr)
        return -1;
    std::string d = real;
    free(real);
    std::string self = "/proc/" + std::to_string(getpid()) + "/";
    bool ours = d.compare(0, self.size(), self) == 0 &&
                (d.size() == self.size() + 2 || d.compare(self.size(), 5, "task/") == 0) &&
                d.compare(d.size() - 3, 3, "/fd") == 0;
    if (!ours || name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    int fd = atoi(name.c_str());
    return fcntl(fd, F_GETFD) >= 0 ? fd : -1;
}

/*
** The flags that the descriptor behind the magic link /proc/PID/fd/N was
** opened with, from /proc/PID/fdinfo/N ("flags: 02101"), or 0.
*/
int descriptor_flags(const std::string &path)
{
    std::string dir = directory_of(path);
    if (dir.size() < 4 || dir.compare(dir.size() - 4, 4, "/fd/") != 0)
        return 0;
    FILE *fp = fopen((dir.substr(0, dir.size() - 3) + "fdinfo/" + path.substr(dir.size())).c_str(), "r");
    if (fp == nullptr)
        return 0;
    char line[128];
    unsigned long flags = 0;
    while (fgets(line, sizeof line, fp) != nullptr)
        if (sscanf(line, "flags: %lo", &flags) == 1)
            break;
    fclose(fp);
    return static_cast<int>(flags);
}

/*
** Write text through the open file that the magic link t.path names: this
** process's own descriptor as it stands (at its offset, appending where it
** appends), or another's opened anew through the link, appending where
** that descriptor appends and else from the start of a regular file.
*/
int write_descriptor(const Target &t, const std::string &text)
{
    int fd = own_descriptor(t.path);
    if (fd >= 0) {
        int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY)
            return EBADF;
        fflush(nullptr); /* what went to its stream before goes first */
        return write_all(fd, text) ? 0 : errno;
    }
    bool append = (descriptor_flags(t.path) & O_APPEND) != 0;
    fd = open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0));
    if (fd < 0)
        return errno;
    struct stat st;
    int err = 0;
    if (!append && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)
        err = errno;
    if (err == 0 && !write_all(fd, text))
        err = errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    return err;
}

/* ---- Removing the temporary file on a signal --------------------------- */

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

/* The temporary file now being written, or null: what the handler removes. */
const char *volatile temporary_path = nullptr;

/* Only async-signal-safe calls: remove the file, then end as the signal would. */
void remove_temporary(int sig)
{
    const char *p = temporary_path;
    if (p != nullptr)
        unlink(p);
    signal(sig, SIG_DFL);
    raise(sig); /* blocked in the handler: delivered, by default, as it returns */
}

/*
** While it lives, the ending signals that the process does not ignore
** remove temporary_path first.  Between block() and unblock() they wait.
*/
class SignalCleanup {
public:
    SignalCleanup()
    {
        sigemptyset(&set_);
        for (int sig : ending_signals)
            sigaddset(&set_, sig);
        block();
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = remove_temporary;
        sa.sa_mask = set_;
        for (size_t i = 0; i < count; i++) {
            sigaction(ending_signals[i], nullptr, &old_[i]);
            if (old_[i].sa_handler != SIG_IGN)
                sigaction(ending_signals[i], &sa, nullptr);
        }
        unblock();
    }
    ~SignalCleanup()
    {
        block();
        temporary_path = nullptr;
        for (size_t i = 0; i < count; i++)
            sigaction(ending_signals[i], &old_[i], nullptr);
        sigprocmask(SIG_SETMASK, &saved_, nullptr); /* one that came meanwhile ends us now */
    }
    SignalCleanup(const SignalCleanup &) = delete;
    SignalCleanup &operator=(const SignalCleanup &) = delete;

    void block() { sigprocmask(SIG_BLOCK, &set_, &saved_); }
    void unblock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

private:
    static constexpr size_t count = sizeof ending_signals / sizeof ending_signals[0];
    sigset_t set_, saved_;
    struct sigaction old_[count];
};

/* ---- The two ways of writing a file ------------------------------------ */

/* Write text into the file at path as it stands (a device, a FIFO). */
int write_through(const std::string &path, const std::string &text)
{
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = write_all(fd, text) ? 0 : errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    return err;
}

/*
** Give the temporary file fd the owner, group and mode of the file that it
** replaces (old), or for a new file the mode that the umask leaves.
*/
int take_over_attributes(int fd, const struct stat *old)
{
    if (old == nullptr) {
        mode_t mask = umask(0);
        umask(mask);
        return fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    }
    struct stat now;
    if (fstat(fd, &now) != 0)
        return errno;
    mode_t mode = old->st_mode & 07777;
    if (now.st_uid != old->st_uid || now.st_gid != old->st_gid) {
        /* Owner and group where the process may set them, else the group alone. */
        if (fchown(fd, old->st_uid, old->st_gid) != 0) {
            if (errno != EPERM)
                return errno;
            if (fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0 && errno != EPERM)
                return errno;
        }
        if (fstat(fd, &now) != 0)
            return errno;
        if (now.st_uid != old->st_uid)
            mode &= ~static_cast<mode_t>(S_ISUID); /* never set-user-ID to another user */
        if (now.st_gid != old->st_gid)
            mode &= ~static_cast<mode_t>(S_ISGID);
    }
    return fchmod(fd, mode) == 0 ? 0 : errno; /* after fchown, which may clear those bits */
}

/*
** Replace the file at t.path whole by text, through a temporary file beside
** it.  Returns 0 or the errno value; *creating tells whether the failure
** was in making the temporary file.
*/
int replace_whole(const Target &t, const std::string &text, bool *creating)
{
    std::string dir = directory_of(t.path);
    std::string tmp = dir + "." + t.path.substr(dir.size(), 200) + ".XXXXXX"; /* within NAME_MAX */
    SignalCleanup cleanup;
    cleanup.block();
    int fd = mkstemp(&tmp[0]);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0)
        temporary_path = tmp.c_str();
    cleanup.unblock();
    *creating = fd < 0;
    if (fd < 0)
        return err;
    err = take_over_attributes(fd, t.exists ? &t.st : nullptr);
    if (err == 0 && !(write_all(fd, text) && fsync(fd) == 0))
        err = errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    cleanup.block();
    if (err == 0 && rename(tmp.c_str(), t.path.c_str()) != 0)
        err = errno;
    if (err != 0)
        unlink(tmp.c_str());
    temporary_path = nullptr;
    cleanup.unblock();
    return err;
}

} // namespace

const char *output_option(const Args &a)
{
    const char *o = a.value("-o");
    if (o == nullptr || strcmp(o, "-") == 0)
        return nullptr;
    Target t;
    if (follow_links(o, &t) == 0 && t.magic && own_descriptor(t.path) == STDOUT_FILENO)
        return nullptr; /* -o /dev/stdout: standard output, with the reports apart */
    return o;
}

bool output_ready(const char *path)
{
    if (path == nullptr)
        return true;
    Target t;
    int err = follow_links(path, &t);
    bool beside = false; /* the failure is of the file that would go beside it */
    if (err == 0 && t.exists && S_ISDIR(t.st.st_mode))
        err = EISDIR;
    if (err == 0 && t.magic && own_descriptor(t.path) >= 0) {
        int flags = fcntl(own_descriptor(t.path), F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY)
            err = EBADF;
    } else if (err == 0 && !t.magic && (!t.exists || S_ISREG(t.st.st_mode))) {
        std::string dir = directory_of(t.path);
        struct stat st;
        const char *d = dir.empty() ? "." : dir.c_str();
        beside = true;
        if (stat(d, &st) != 0)
            err = errno;
        else if (!S_ISDIR(st.st_mode))
            err = ENOTDIR;
        else if (access(d, W_OK | X_OK) != 0)
            err = errno;
    }
    if (err == 0)
        return true;
    if (beside)
        print_error(std::string(path) + ": cannot create a file beside " +
                    (t.path == path ? "it" : t.path) + ": " + strerror(err));
    else
        print_file_error(path, "cannot write", err);
    return false;
}

bool write_output(const char *path, const std::string &text)
{
    if (path == nullptr) {
        fwrite(text.data(), 1, text.size(), stdout);
        return true; /* checked when the command ends */
    }
    Target t;
    int err = follow_links(path, &t);
    if (err == 0 && t.exists && S_ISDIR(t.st.st_mode))
        err = EISDIR;
    bool creating = false;
    if (err == 0 && t.magic)
        err = write_descriptor(t, text);
    else if (err == 0)
        err = t.exists && !S_ISREG(t.st.st_mode) ? write_through(t.path, text)
                                                 : replace_whole(t, text, &creating);
    if (err == 0)
        return true;
    if (creating)
        print_error(std::string(path) + ": cannot create a file beside " +
                    (t.path == path ? "it" : t.path) + ": " + strerror(err));
    else
        print_file_error(path, "cannot write", err);
    return false;
}

} // namespace zocat
