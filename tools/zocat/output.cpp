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
    std::string path; /* the file at the end of the links */
    bool exists = false;
    struct stat st;   /* its status, when it exists */
};

/* Follow the links from path as open would; 0 or the errno value of the failure. */
int follow_links(const char *path, Target *t)
{
    t->path = path;
    for (int links = 0;; links++) {
        if (lstat(t->path.c_str(), &t->st) != 0) {
            if (errno != ENOENT)
                return errno;
            t->exists = false; /* a new file, perhaps at the end of a dangling link */
            return 0;
        }
        if (!S_ISLNK(t->st.st_mode)) {
            t->exists = true;
            return 0;
        }
        std::string to;
        if (links == 40) /* the kernel's limit for open */
            return ELOOP;
        if (!read_link(t->path, &to))
            return errno;
        t->path = to[0] == '/' ? to : directory_of(t->path) + to;
    }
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
    return o != nullptr && strcmp(o, "-") == 0 ? nullptr : o;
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
    if (err == 0)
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
