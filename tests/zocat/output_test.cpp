// SPDX-License-Identifier: MIT
// What zocat's -o does with each kind of file it may name (a new name, a
// regular file and its mode and owner, links, a FIFO, a device, "-"), and
// that a signal ending the process in the middle of the write leaves the
// old file and no temporary one.
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "zocat_run.h"

using namespace zocat_run;
namespace fs = std::filesystem;

namespace {

const char po_text[] = "msgid \"\"\n"
                       "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                       "msgid \"Open\"\nmsgstr \"\xc3\x96" "ffnen\"\n\n"
                       "msgid \"Close\"\nmsgstr \"Schlie\xc3\x9f" "en\"\n";

struct stat lstat_of(const std::string &path)
{
    struct stat st;
    memset(&st, 0, sizeof st);
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

void put(const std::string &path, const std::string &bytes, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

class ZocatOutput : public ZocatTest {
protected:
    void SetUp() override
    {
        ZocatTest::SetUp();
        write("app.po", po_text);
        catalogue = zocat("import app.po").out;
        ASSERT_EQ(catalogue, "Open=\xc3\x96" "ffnen\nClose=Schlie\xc3\x9f" "en\n");
    }

    // zocat import -o out app.po in the scratch directory, after the shell
    // words of before (such as "umask 077 &&").
    Output import_to(const std::string &out, const std::string &before = "")
    {
        return run_in(dir, before + " " + zocat_line("import -o " + sh_quoted(out) + " app.po"),
                      dir + "/.err");
    }

    // The files that a write left beside its output: ".NAME.XXXXXX".
    std::vector<std::string> temporaries()
    {
        std::vector<std::string> left;
        for (const auto &e : fs::recursive_directory_iterator(dir)) {
            std::string name = e.path().filename();
            if (name[0] == '.' && name != ".err" && name != ".in")
                left.push_back(name);
        }
        return left;
    }

    std::string catalogue; // what the import writes
};

// ---- regular files and links ---------------------------------------------

struct FileCase {
    const char *what;
    void (*make)(const std::string &dir); // what stands at OUT before
    const char *umask, *out;
    const char *written; // the file that holds the output afterwards
    mode_t mode;         // its permission bits
};

const FileCase file_cases[] = {
    {"a new file gets the mode that the umask leaves", [](const std::string &) {}, "022",
     "new.cat", "new.cat", 0644},
    {"the same under another umask", [](const std::string &) {}, "077", "new.cat", "new.cat",
     0600},
    {"a regular file is replaced and keeps its mode 0600",
     [](const std::string &d) { put(d + "/old.cat", "old\n", 0600); }, "022", "old.cat",
     "old.cat", 0600},
    {"a regular file keeps a mode wider than the umask's",
     [](const std::string &d) { put(d + "/old.cat", "old\n", 0664); }, "077", "old.cat",
     "old.cat", 0664},
    {"a read-only file is replaced too, as its directory allows",
     [](const std::string &d) { put(d + "/old.cat", "old\n", 0444); }, "022", "old.cat",
     "old.cat", 0444},
    {"a symbolic link: its target is replaced and keeps its mode",
     [](const std::string &d) {
         fs::create_directory(d + "/sub");
         put(d + "/sub/real.cat", "old\n", 0600);
         fs::create_symlink("sub/real.cat", d + "/link.cat");
     },
     "022", "link.cat", "sub/real.cat", 0600},
    {"links to links, relative to the directory of each",
     [](const std::string &d) {
         fs::create_directory(d + "/sub");
         put(d + "/sub/real.cat", "old\n", 0640);
         fs::create_symlink("real.cat", d + "/sub/hop");
         fs::create_symlink("sub/hop", d + "/top.cat");
     },
     "022", "top.cat", "sub/real.cat", 0640},
    {"a dangling link: the file it names is made",
     [](const std::string &d) {
         fs::create_directory(d + "/sub");
         fs::create_symlink("sub/made.cat", d + "/link.cat");
     },
     "022", "link.cat", "sub/made.cat", 0644},
};

TEST_F(ZocatOutput, ReplacesRegularFilesWholeAndFollowsLinks)
{
    for (const FileCase &c : file_cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir + "/sub");
        for (const char *name : {"new.cat", "old.cat", "link.cat", "top.cat"})
            fs::remove(dir + "/" + name);
        c.make(dir);
        bool via_link = fs::is_symlink(dir + "/" + c.out);
        Output r = import_to(c.out, std::string("umask ") + c.umask + " &&");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(read(c.written), catalogue);
        struct stat st = lstat_of(dir + "/" + c.written);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(fs::is_symlink(dir + "/" + c.out), via_link); // a link stays a link
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
    }
}

TEST_F(ZocatOutput, AHardLinkedNameGetsANewFileAndTheOtherNameKeepsTheOldText)
{
    put(dir + "/a.cat", "old\n", 0644);
    fs::create_hard_link(dir + "/a.cat", dir + "/b.cat");
    EXPECT_EQ(import_to("a.cat").status, 0);
    EXPECT_EQ(read("a.cat"), catalogue);
    EXPECT_EQ(read("b.cat"), "old\n");
    EXPECT_EQ(lstat_of(dir + "/b.cat").st_nlink, 1u);
}

TEST_F(ZocatOutput, ADirectoryIsRefused)
{
    fs::create_directory(dir + "/d");
    fs::create_symlink("d", dir + "/to_d");
    for (const char *out : {"d", "to_d"}) {
        Output r = import_to(out);
        EXPECT_EQ(r.status, 2) << out;
        EXPECT_EQ(r.err, std::string("zocat: ") + out + ": cannot write: Is a directory\n");
        EXPECT_TRUE(fs::is_empty(dir + "/d"));
    }
}

// ---- owner and group -----------------------------------------------------

TEST_F(ZocatOutput, KeepsTheOwnerAndGroupWhereItMaySetThem)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another owner";
    put(dir + "/old.cat", "old\n", 0640);
    ASSERT_EQ(chown((dir + "/old.cat").c_str(), 1234, 5678), 0);
    ASSERT_EQ(chmod((dir + "/old.cat").c_str(), 02750), 0); // chown has cleared set-group-ID
    EXPECT_EQ(import_to("old.cat").status, 0);
    struct stat st = lstat_of(dir + "/old.cat");
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(st.st_mode & 07777, 02750u);
    EXPECT_EQ(read("old.cat"), catalogue);
}

TEST_F(ZocatOutput, AnOwnerItMayNotSetIsLeftAndSetIdBitsWithIt)
{
    if (geteuid() != 0 || !have_program("setpriv"))
        GTEST_SKIP() << "needs root and setpriv to run zocat as another user";
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    put(dir + "/old.cat", "old\n", 06755); // root's, set-user-ID and set-group-ID
    Output r = import_to("old.cat", "setpriv --reuid=65534 --regid=65534 --clear-groups");
    if (r.status == 126 || r.status == 127)
        GTEST_SKIP() << "user 65534 cannot run the built zocat here: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st = lstat_of(dir + "/old.cat");
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(read("old.cat"), catalogue);
}

// ---- files written through -----------------------------------------------

TEST_F(ZocatOutput, AFifoIsWrittenThrough)
{
    ASSERT_EQ(mkfifo((dir + "/out.fifo").c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = slurp(dir + "/out.fifo"); });
    Output r = import_to("out.fifo");
    reader.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(got, catalogue);
    EXPECT_TRUE(S_ISFIFO(lstat_of(dir + "/out.fifo").st_mode));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(ZocatOutput, ADeviceIsWrittenThrough)
{
    // Copies of /dev/null and /dev/full, made in the scratch directory.
    if (mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod((dir + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "mknod: " << strerror(errno);
    fs::create_symlink("null", dir + "/to_null");
    struct stat before[] = {lstat_of(dir + "/null"), lstat_of(dir + "/full")};
    for (const char *out : {"null", "to_null"}) {
        Output r = import_to(out);
        EXPECT_EQ(r.status, 0) << out;
        EXPECT_EQ(r.out + r.err, "") << out;
    }
    Output r = import_to("full");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zocat: full: cannot write: No space left on device\n");
    for (const struct stat &b : before) { // the same devices, as they were
        struct stat st = lstat_of(dir + (b.st_rdev == makedev(1, 3) ? "/null" : "/full"));
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(st.st_ino, b.st_ino);
        EXPECT_EQ(st.st_mode, b.st_mode);
        EXPECT_EQ(st.st_rdev, b.st_rdev);
    }
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(ZocatOutput, DashIsStandardOutputForEveryCommand)
{
    write("s.c", "zo_getsymbol(\"Open\");\n");
    write("app.de_DE", "Open=\xc3\x96" "ffnen\n");
    write("app.en", "Open=Open\n");
    for (const char *args : {"extract --catalog s.c", "import app.po", "export app.de_DE",
                             "pseudo app.en"}) {
        std::string a = args, with_dash = a.substr(0, a.find(' ')) + " -o -" + a.substr(a.find(' '));
        Output plain = zocat(args), dashed = zocat(with_dash);
        EXPECT_NE(plain.out, "") << args;
        EXPECT_EQ(dashed.out, plain.out) << with_dash;
        EXPECT_EQ(dashed.err, plain.err) << with_dash; // the reports stay on standard error
        EXPECT_EQ(dashed.status, plain.status) << with_dash;
        EXPECT_FALSE(exists("-")) << with_dash;
    }
}

// ---- descriptors: /dev/stdout, /dev/fd/N --------------------------------

// -o naming an open descriptor writes through it, as the shell set it up.
// Each line runs in the scratch directory; after it, file holds expect.
TEST_F(ZocatOutput, DescriptorsAreWrittenThroughAsTheyStand)
{
    const std::string imp = zocat_line("import app.po -o");
    static const struct {
        const char *what;
        std::string line, file, expect;
    } cases[] = {
        {"/dev/stdout after >> appends to the log", "echo log >log && " + imp + " /dev/stdout >>log",
         "log", "log\n" + catalogue},
        {"/dev/stdout after > writes from the start", "echo old-text-longer-than-it >out && " + imp +
         " /dev/stdout >out", "out", catalogue},
        {"/dev/stdout into a pipe", imp + " /dev/stdout | cat >piped", "piped", catalogue},
        {"/dev/fd/3 opened with >>", "echo log >log && " + imp + " /dev/fd/3 3>>log", "log",
         "log\n" + catalogue},
        {"/proc/self/fd/3 of a deleted file: written to it, no file named after it",
         "exec 3>gone.txt && rm gone.txt && " + imp + " /dev/fd/3 && cat /dev/fd/3 >kept", "kept",
         catalogue},
        {"/dev/stderr", imp + " /dev/stderr 2>err", "err", catalogue},
    };
    for (const auto &c : cases) {
        Output r = run_in(dir, "(" + c.line + ")", dir + "/.err");
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(read(c.file), c.expect) << c.what;
        EXPECT_FALSE(exists("gone.txt (deleted)")) << c.what;
        EXPECT_EQ(temporaries(), std::vector<std::string>()) << c.what;
        std::filesystem::remove(dir + "/" + c.file);
    }
    Output bad = zocat("import app.po -o /dev/fd/9");
    EXPECT_EQ(bad.err, "zocat: /dev/fd/9: cannot write: Bad file descriptor\n");
    EXPECT_EQ(bad.status, 2);
}

// Another process's descriptor, named by /proc/PID/fd/N, is opened through
// the link: appending where that descriptor appends, else from the start.
TEST_F(ZocatOutput, AnotherProcesssDescriptorIsOpenedThroughItsLink)
{
    for (bool append : {true, false}) {
        write("log", "old text, longer than the catalogue\n");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t holder = fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) { // holds the log open as descriptor 7 until its pipe closes
            int fd = open((dir + "/log").c_str(), O_WRONLY | (append ? O_APPEND : 0));
            if (fd < 0 || dup2(fd, 7) < 0)
                _exit(1);
            close(fds[1]);
            char c;
            (void)!::read(fds[0], &c, 1);
            _exit(0);
        }
        close(fds[0]);
        std::string link = "/proc/" + std::to_string(holder) + "/fd/7";
        for (int i = 0; i < 500 && !fs::is_symlink(link); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Output r = import_to(link);
        close(fds[1]);
        waitpid(holder, nullptr, 0);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read("log"), append ? "old text, longer than the catalogue\n" + catalogue : catalogue)
            << (append ? "appending" : "not appending");
    }
}

// The output's place is checked before any work: no report comes first.
TEST_F(ZocatOutput, AMissingDirectoryFailsBeforeAnyWork)
{
    write("bad.po", std::string(po_text) + "\n#, c-format\nmsgid \"%d files\"\nmsgstr \"%s\"\n");
    write("s.c", "zo_getsymbol(x);\n");
    write("app.en", "Open=Open\n");
    write("app.de", "Open=Auf\n");
    for (const char *args : {"import bad.po", "extract s.c", "pseudo app.en", "export app.de"}) {
        std::string a = args;
        Output r = zocat(a.substr(0, a.find(' ')) + " -o no/such/dir/x" + a.substr(a.find(' ')));
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err, "zocat: no/such/dir/x: cannot create a file beside it: No such file or "
                         "directory\n") << args;
        EXPECT_EQ(r.status, 2) << args;
    }
}

// ---- signals during the write --------------------------------------------

// Run the shell line in the scratch directory with the four signals at
// their defaults, no core files, the extra environment and, when given,
// a file size limit.
pid_t spawn(const std::string &line, const std::vector<std::string> &env, rlim_t fsize = 0)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ})
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct rlimit no_core = {0, 0}, size = {fsize, fsize};
    setrlimit(RLIMIT_CORE, &no_core);
    if (fsize != 0)
        setrlimit(RLIMIT_FSIZE, &size);
    for (const std::string &e : env)
        putenv(strdup(e.c_str()));
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char *>(nullptr));
    _exit(127);
}

// The wait status of pid, or -1 (after killing it) when it runs for a minute.
int wait_for(pid_t pid)
{
    for (int i = 0; i < 6000; i++) {
        int st;
        if (waitpid(pid, &st, WNOHANG) == pid)
            return st;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST_F(ZocatOutput, ASignalDuringTheWriteRemovesTheTemporaryFile)
{
    // hold_write.c, preloaded, stops the first write of the temporary file
    // until a signal comes; under an emulator it goes to the emulated program.
    const std::string marker = dir + "/held";
    std::string preload = std::string(ZOCAT_EMULATOR).empty() ? "LD_PRELOAD=" ZOCAT_HOLD_WRITE
                                                              : "QEMU_SET_ENV=LD_PRELOAD=" ZOCAT_HOLD_WRITE;
    const char *asan = getenv("ASAN_OPTIONS");
    std::vector<std::string> env = {
        preload, "ZOCAT_HOLD_WRITE=" + marker,
        // A preloaded library comes before the sanitizer's run-time, which it does not mind.
        std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        put(dir + "/out.cat", "old\n", 0644);
        fs::remove(marker);
        pid_t pid = spawn("cd " + sh_quoted(dir) + " && exec " +
                              zocat_line("import -o out.cat app.po") + " </dev/null 2>.err",
                          env);
        bool held = false;
        for (int i = 0; i < 6000 && !held; i++) {
            held = exists("held");
            if (!held)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(held) << read(".err");
        EXPECT_EQ(temporaries().size(), 1u); // the write is under way
        kill(pid, sig);
        int st = wait_for(pid);
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << "wait status " << st;
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
        EXPECT_EQ(read("out.cat"), "old\n");
    }
}

TEST_F(ZocatOutput, AWriteBeyondTheFileSizeLimitRemovesTheTemporaryFile)
{
    put(dir + "/out.cat", "old\n", 0644);
    ASSERT_GT(catalogue.size(), 16u);
    // Its messages go to /dev/null: no file there, so no limit on them.
    pid_t pid = spawn("cd " + sh_quoted(dir) + " && exec " +
                          zocat_line("import -o out.cat app.po") + " </dev/null >/dev/null 2>&1",
                      {}, 16);
    int st = wait_for(pid);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGXFSZ) << "wait status " << st;
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_EQ(read("out.cat"), "old\n");
}

} // namespace
