// wxr-host: a stand-in for the host font editor. It owns a host window, allocates
// option blocks, starts `wxr` beside itself, serves the filter's messages (one line
// on stdout for each) and keeps or moves the exchange files.
#include <fcntl.h>
#include <signal.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/host_link.h"
#include "model/import_options.h"
#include "app/preferences.h"
#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/leftovers.h"
#include "platform/profile.h"
#include "platform/runtime_dir.h"
#include "platform/window.h"

extern char** environ;

namespace wxr {
namespace {

// Ctrl-C: the first one is passed on to the filter, which cancels its job and answers
// with no result, and the session sends no further font; a second one kills the filter.
// Either way the host then cleans up after the filter and keeps the answered results.
volatile sig_atomic_t g_interrupts = 0;
volatile pid_t g_filter = 0;

void OnInterrupt(int) {
    g_interrupts = g_interrupts + 1;
    pid_t f = g_filter;
    if (f > 0) ::kill(f, g_interrupts == 1 ? SIGINT : SIGKILL);
}

void CatchInterrupts() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
}

// A descriptor that becomes readable when the child ends: a pidfd, else a pipe written by
// the SIGCHLD handler. It sits in the same poll as the window sockets.
int g_childPipe[2] = {-1, -1};

void OnChild(int) {
    int saved = errno;
    char c = 1;
    if (g_childPipe[1] >= 0) (void)!::write(g_childPipe[1], &c, 1);
    errno = saved;
}

int WatchChild(pid_t child) {
#ifdef SYS_pidfd_open
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (fd >= 0) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        return fd;
    }
#endif
    return g_childPipe[0];
}

void CatchChildEnd() {
    if (::pipe2(g_childPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnChild;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &sa, nullptr);
}

// Starts the filter: vfork and execve, with all signals blocked in between so that no
// handler of the host runs in the child. posix_spawn does the same, but it resets every
// one of the 64 signals in the child, one system call each; only SIGINT and SIGCHLD have
// handlers here (an ignored SIGPIPE stays ignored, as with posix_spawn). Returns 0 or
// the error of the start.
int StartProgram(const std::string& exe, char* const argv[], pid_t* child) {
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &old);
    volatile int startError = 0;  // the child shares the memory until it has started
    pid_t pid = ::vfork();
    if (pid == 0) {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        ::sigaction(SIGINT, &dfl, nullptr);
        ::sigaction(SIGCHLD, &dfl, nullptr);
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        ::execve(exe.c_str(), argv, environ);
        startError = errno;
        ::_exit(127);
    }
    int e = pid < 0 ? errno : startError;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (pid > 0 && e != 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    if (e == 0) *child = pid;
    return e;
}

// How a child ended, in words.
std::string EndedHow(int status) {
    if (WIFSIGNALED(status)) {
        std::string name = ::strsignal(WTERMSIG(status)) ? ::strsignal(WTERMSIG(status)) : "";
        return "killed by signal " + std::to_string(WTERMSIG(status)) + (name.empty() ? "" : " (" + name + ")");
    }
    return "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// The path of a result is taken only when it names an exchange file as the filter makes
// them: "ZEZ" and six characters in the filter's temporary directory, a regular file of
// this user with one name. Anything else could be a file the filter was never meant to
// hand over.
bool IsExchangeFileOfFilter(const std::string& path) {
    if (path.empty() || path.size() > 79) return false;
    std::string dir = TempDirectoryFor("ZEZ");
    std::string name = path.substr(path.rfind('/') + 1);
    if (DirectoryOf(path) != dir || name.size() != 9 || name.compare(0, 3, "ZEZ") != 0) return false;
    for (char c : name.substr(3))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

constexpr int kExitResult = 0, kExitNoResult = 1, kExitUsage = 2;
constexpr int kQuitWaitMs = 10000;   // how long a filter may take to end after its last answer
// How long one job may take before the filter is given up: 300 s, or
// $WXR_HOST_JOB_LIMIT seconds.
int JobLimitMs() {
    const char* v = std::getenv("WXR_HOST_JOB_LIMIT");
    long s = v && *v ? std::strtol(v, nullptr, 10) : 0;
    return s > 0 && s < 86400 ? static_cast<int>(s * 1000) : 300000;
}

// The filter to start: $WXR_FILTER when set (another filter, or a stand-in in tests),
// else wxr beside wxr-host.
std::string FilterProgram() {
    const char* f = std::getenv("WXR_FILTER");
    return f && *f ? std::string(f) : ProgramDirectory() + "/wxr";
}

void Usage(FILE* to) {
    std::fprintf(to,
                 "Usage: wxr-host import FONT [-o OUT] [--option KEY=VALUE]... [--no-options] [--batch]\n"
                 "       wxr-host session FONT... [-o DIR] [--option KEY=VALUE]... [--no-options]\n"
                 "       wxr-host pick [-o OUT]\n"
                 "Keys: PasteSubrs, PasteComposites, Connections, SkipEmptyChars, Trace (yes/no);\n"
                 "      HintReplace (read/ignore/paste/drop); Kerning (afm/pfm/none);\n"
                 "      AFMPath, PFMPath, INFPath (directory lists separated by ';').\n"
                 "The filter is $WXR_FILTER, else %s beside wxr-host; a job that gets no answer within\n"
                 "$WXR_HOST_JOB_LIMIT seconds (default 300) ends the filter.\n"
                 "A session names each result DIR/NAME.wxr after its font; a name taken by an earlier\n"
                 "font of the same session becomes NAME-2.wxr, NAME-3.wxr, ... (reported on stderr).\n"
                 "Exit status: 0 a result came (session: every font gave one), 1 none came (or a result could\n"
                 "not be moved), 2 bad usage, 130 a second Ctrl-C.\n",
                 "wxr");
}

int BadUsage(const std::string& why) {
    std::fprintf(stderr, "wxr-host: %s\n", why.c_str());
    Usage(stderr);
    return kExitUsage;
}

// Puts the file at from in the place of to, on one file system. A rename over an existing
// file makes ext4 write the new file's data out before it returns (its guard for programs
// that replace files without syncing them), which costs more than the whole rest of the
// move. So an existing target that is no directory is swapped with from in one step, and
// the old file, now at from, is removed: at every moment to names either the old or the
// new whole file, as with a rename. Where the swap is not supported, a rename does it.
bool RenameInto(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
            // A directory put at to meanwhile goes back: a file never replaces one.
            if (::lstat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
                errno = EISDIR;
                return false;
            }
            ::unlink(from.c_str());
            return true;
        }
        if (errno == EXDEV) return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Moves a result to its place. Across file systems it is copied to a new file of its own
// in the target directory (created exclusively, so no link there is followed) and renamed
// over the target; a rename replaces a link at the target, never writes through it.
// On failure the target is untouched and errno says why.
bool MoveFile(const std::string& from, const std::string& to) {
    if (RenameInto(from, to)) return true;
    if (errno != EXDEV) return false;
    std::string name = to.substr(to.rfind('/') == std::string::npos ? 0 : to.rfind('/') + 1);
    std::string temp = DirectoryOf(to) + "/." + name + ".XXXXXX";
    int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) return false;
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = in >= 0;
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    int saved = ok ? 0 : errno;
    if (in >= 0) ::close(in);
    if (ok && ::fsync(out) != 0) { ok = false; saved = errno; }
    if (::close(out) != 0 && ok) { ok = false; saved = errno; }
    if (ok && ::rename(temp.c_str(), to.c_str()) != 0) { ok = false; saved = errno; }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

struct Request {
    std::string command;
    std::vector<std::string> fonts;
    std::string out;
    ImportOptions options;
    bool noOptions = false;
    bool batch = false;
};

// The host's window and the filter child it serves.
class Host {
public:
    ~Host() {
        if (window_ != 0) DestroyMessageWindow(window_);
        if (childFd_ >= 0 && childFd_ != g_childPipe[0]) ::close(childFd_);
    }

    bool open() {
        window_ = CreateMessageWindow([this](Hwnd, std::uint16_t msg, std::uint16_t w, std::uint32_t l) {
            return handle(msg, w, l);
        });
        return window_ != 0;
    }

    bool start(const std::vector<std::string>& args) {
        std::string exe = FilterProgram();
        std::vector<std::string> all{exe};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (int e = StartProgram(exe, argv.data(), &child_); e != 0) {
            std::fprintf(stderr, "wxr-host: cannot start %s: %s\n", exe.c_str(), std::strerror(e));
            return false;
        }
        // Only the filter started here may talk to the host window.
        RestrictWindowPeer(window_, child_);
        running_ = true;
        g_filter = child_;
        childFd_ = WatchChild(child_);
        return true;
    }

    // Serves messages until done() holds or the filter has ended; waitMs < 0: no limit.
    // The filter's end wakes the wait at once.
    bool waitFor(const std::function<bool()>& done, int waitMs = -1) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!done()) {
            if (!reap()) {
                FlushPendingMessages();
                return done();
            }
            int wait = -1;
            if (waitMs >= 0) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
                if (left.count() <= 0) return false;
                wait = static_cast<int>(left.count());
            }
            ServeMessagesOrFd(wait, childFd_);
        }
        return true;
    }

    // Waits for the filter to end; it is killed when it does not within the limit.
    void finish() {
        if (!waitFor([] { return false; }, kQuitWaitMs)) kill("the filter did not end");
    }

    // Ends a filter that does not answer any more.
    void kill(const char* why) {
        if (!reap()) return;
        std::fprintf(stderr, "wxr-host: %s; the filter was killed\n", why);
        killed_ = true;
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
        ended(status);
    }

    // Sends WM_FILTER_IMPORT to the filter: the wait ends when it answers, ends or the
    // job limit passes.
    std::optional<std::int32_t> import(GlobalHandle block, GlobalHandle path) {
        SendOptions o;
        o.timeoutMs = JobLimitMs();
        o.peer = child_;
        o.abortFd = childFd_;
        return TrySendWindowMessage(filter_, WM_FILTER_IMPORT, block, path, o);
    }
    void quit() {
        SendOptions o;
        o.timeoutMs = kQuitWaitMs;
        o.peer = child_;
        o.abortFd = childFd_;
        TrySendWindowMessage(filter_, WM_FILTER_QUIT, 0, 0, o);
    }

    // Says how a filter ended that had not answered its job, and removes what it left:
    // its window endpoint, its blocks and the exchange files it had not handed over.
    void cleanUp(bool answeredEveryJob) {
        if (reap()) return;
        if (!killed_ && (!answeredEveryJob || !WIFEXITED(status_) || WEXITSTATUS(status_) != 0))
            std::fprintf(stderr, "wxr-host: the filter ended %s(%s)\n", answeredEveryJob ? "" : "without an answer ",
                         EndedHow(status_).c_str());
        RemoveLeftoversOf(child_, [this](const std::string& path) {
            for (const auto& r : results_)
                if (r == path) return false;  // handed over: it is the host's now
            return IsExchangeFileOfFilter(path);
        });
        if (filter_ != 0) RemoveDeadWindow(filter_);
    }

    bool running() { return reap(); }
    Hwnd window() const { return window_; }
    Hwnd filter() const { return filter_; }
    std::size_t jobsStarted() const { return started_; }
    const std::vector<std::string>& results() const { return results_; }

private:
    void ended(int status) {
        status_ = status;
        running_ = false;
        g_filter = 0;
        DrainChildPipe();
    }
    static void DrainChildPipe() {
        char buf[64];
        if (g_childPipe[0] >= 0)
            while (::read(g_childPipe[0], buf, sizeof buf) > 0) {
            }
    }
    // False once the child has ended.
    bool reap() {
        if (!running_) return false;
        int status = 0;
        pid_t r = ::waitpid(child_, &status, WNOHANG);
        if (r == child_) ended(status);
        else if (r < 0 && errno == ECHILD) ended(0);
        return running_;
    }

    std::int32_t handle(std::uint16_t msg, std::uint16_t w, std::uint32_t l) {
        if (msg == WM_FILTER_STARTED) {
            filter_ = w;
            ++started_;
            std::printf("WM_FILTER_STARTED %u %u\n", unsigned{w}, unsigned{l});
        } else if (msg == WM_FILTER_RESULT) {
            filter_ = w;
            std::string path;
            char buf[kResultBlockSize + 1] = {};
            if (l != 0 && l <= 0xFFFF && GlobalReadBlock(static_cast<GlobalHandle>(l), buf, kResultBlockSize) > 0)
                path = buf;  // copied while the message is handled: the filter frees the block after
            std::printf("WM_FILTER_RESULT %s\n", path.empty() ? "0" : path.c_str());
            if (!path.empty() && !IsExchangeFileOfFilter(path)) {
                std::fprintf(stderr, "wxr-host: refused a result that is no exchange file of the filter: %s\n",
                             path.c_str());
                path.clear();
            }
            results_.push_back(path);
        }
        std::fflush(stdout);
        return 0;
    }

    Hwnd window_ = 0;
    Hwnd filter_ = 0;
    pid_t child_ = 0;
    int childFd_ = -1;
    int status_ = 0;
    bool running_ = false;
    bool killed_ = false;
    std::size_t started_ = 0;
    std::vector<std::string> results_;
};

GlobalHandle NewOptionBlock(const Request& rq) {
    if (rq.noOptions) return 0;
    return GlobalAllocSharedWith(opt::BlockSize, rq.options.bytes.data(), opt::BlockSize);
}

// The session's output names: DIR/<font name without extension>.wxr; a name already given
// to an earlier font of the session gets "-2", "-3", ... before ".wxr", and is reported.
class ResultNames {
public:
    std::string next(const std::string& dir, const std::string& font) {
        std::string name = font.substr(font.rfind('/') == std::string::npos ? 0 : font.rfind('/') + 1);
        if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
        std::string path = dir + "/" + name + ".wxr";
        for (int n = 2; used_.count(path) != 0; ++n) path = dir + "/" + name + "-" + std::to_string(n) + ".wxr";
        if (path != dir + "/" + name + ".wxr")
            std::fprintf(stderr, "wxr-host: %s.wxr is taken by an earlier font of the session: %s goes to %s\n",
                         name.c_str(), font.c_str(), path.c_str());
        used_.insert(path);
        return path;
    }

private:
    std::set<std::string> used_;
};

// Moves each result to its place once, in the order they came.
class ResultPlacer {
public:
    explicit ResultPlacer(const Request& rq) : rq_(rq) {}

    void place(const std::vector<std::string>& results) {
        for (; next_ < results.size(); ++next_) {
            const std::string& from = results[next_];
            if (from.empty()) continue;
            if (rq_.out.empty()) {
                ++got_;
                continue;
            }
            std::string to = rq_.command == "session"
                                 ? names_.next(rq_.out, next_ < rq_.fonts.size() ? rq_.fonts[next_] : "result")
                                 : rq_.out;
            if (MoveFile(from, to)) {
                ++got_;
            } else {
                std::fprintf(stderr, "wxr-host: cannot move %s to %s: %s; the result was removed\n", from.c_str(),
                             to.c_str(), std::strerror(errno));
                ::unlink(from.c_str());
                ++failed_;
            }
        }
    }
    std::size_t got() const { return got_; }
    std::size_t failed() const { return failed_; }

private:
    const Request& rq_;
    ResultNames names_;
    std::size_t next_ = 0, got_ = 0, failed_ = 0;
};

int Run(const Request& rq) {
    std::string why;
    if (RuntimeDirectory(&why).empty()) {
        std::fprintf(stderr, "wxr-host: %s\n", why.c_str());
        return kExitNoResult;
    }
    Host host;
    if (!host.open()) {
        std::fprintf(stderr, "wxr-host: cannot create the host window\n");
        return kExitNoResult;
    }
    std::vector<std::string> args{std::to_string(host.window())};
    GlobalHandle firstBlock = 0;
    if (rq.command != "pick") {
        firstBlock = NewOptionBlock(rq);
        if (!rq.noOptions && firstBlock == 0) {
            std::fprintf(stderr, "wxr-host: cannot allocate the option block\n");
            return kExitNoResult;
        }
        args.push_back((rq.batch ? "@" : "") + rq.fonts[0]);
        if (firstBlock != 0) args.push_back(std::to_string(firstBlock));
    }
    if (!host.start(args)) {
        GlobalFreeShared(firstBlock);
        return kExitNoResult;
    }
    // A pick shows the file dialog to a person: no limit there.
    if (!host.waitFor([&] { return !host.results().empty(); }, rq.command == "pick" ? -1 : JobLimitMs()))
        host.kill("no answer from the filter within the job limit");

    for (std::size_t i = 1; rq.command == "session" && i < rq.fonts.size(); ++i) {
        if (!host.running() || host.filter() == 0 || g_interrupts > 0) break;
        GlobalHandle path = GlobalAllocSharedWith(kResultBlockSize, rq.fonts[i].c_str(), rq.fonts[i].size() + 1);
        if (path == 0) {
            std::fprintf(stderr, "wxr-host: cannot allocate the path block\n");
            break;
        }
        GlobalHandle block = NewOptionBlock(rq);
        std::size_t before = host.results().size();
        auto answer = host.import(block, path);
        GlobalFreeShared(path);
        if (!answer) {
            if (host.results().size() == before && host.running())
                host.kill("no answer from the filter within the job limit");
            if (block != 0 && GlobalBlockSize(block) >= 0) GlobalFreeShared(block);  // never taken
            break;
        }
    }

    // Every result that came goes to its place; a result that cannot is removed and
    // reported, and the others still go on. The results so far are placed while the filter
    // ends, and any that came later once it has ended.
    if (rq.command == "session" && !rq.out.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(rq.out, ec);
    }
    ResultPlacer placer(rq);
    // A resident filter is told to end; a batch job or the file dialog ends by itself.
    if (host.running() && host.filter() != 0 && !(rq.command == "import" && rq.batch) && rq.command != "pick")
        host.quit();
    placer.place(host.results());
    host.finish();
    host.cleanUp(host.results().size() >= host.jobsStarted() && !host.results().empty());
    // A filter that ended before taking its option block leaves it to its owner.
    if (firstBlock != 0 && GlobalBlockSize(firstBlock) >= 0) GlobalFreeShared(firstBlock);
    placer.place(host.results());
    const auto& results = host.results();
    const std::size_t got = placer.got(), failed = placer.failed();
    if (g_interrupts > 1) return 130;
    if (failed > 0) return kExitNoResult;
    if (rq.command == "session") return got == rq.fonts.size() && results.size() == rq.fonts.size() ? kExitResult
                                                                                                     : kExitNoResult;
    return got > 0 ? kExitResult : kExitNoResult;
}

int Main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    CatchInterrupts();
    CatchChildEnd();
    if (argc < 2) return BadUsage("no command");
    Request rq;
    rq.command = argv[1];
    if (rq.command == "--help" || rq.command == "-h") {
        Usage(stdout);
        return 0;
    }
    if (rq.command != "import" && rq.command != "session" && rq.command != "pick")
        return BadUsage("unknown command: " + rq.command);
    rq.options = ImportOptions::Defaults();
    ReadPreferences(rq.options, Profile(""));  // the preferences' defaults: an empty profile
    std::vector<std::string> optionTexts;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" || a == "--option") {
            if (i + 1 >= argc) return BadUsage(a + " needs a value");
            (a == "-o" ? rq.out : optionTexts.emplace_back()) = argv[++i];
        } else if (a == "--no-options") {
            rq.noOptions = true;
        } else if (a == "--batch") {
            rq.batch = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return BadUsage("unknown option: " + a);
        } else {
            rq.fonts.push_back(a);
        }
    }
    if (rq.command == "pick" && (!rq.fonts.empty() || !optionTexts.empty() || rq.noOptions || rq.batch))
        return BadUsage("pick takes only -o OUT");
    if (rq.command == "import" && rq.fonts.size() != 1) return BadUsage("import takes one FONT");
    if (rq.command == "session" && rq.fonts.empty()) return BadUsage("session takes one FONT or more");
    if (rq.command == "session" && rq.batch) return BadUsage("--batch is for import only");
    for (const auto& f : rq.fonts) {
        if (f.find(' ') != std::string::npos)
            return BadUsage("a font path with a blank cannot be passed to the filter: " + f);
        if (f.size() > kImportPathChars) return BadUsage("a font path holds at most 255 bytes: " + f);
    }
    for (const auto& t : optionTexts) {
        std::string why;
        if (!ApplyOptionSetting(rq.options, t, &why)) return BadUsage(why);
    }
    return Run(rq);
}

}  // namespace
}  // namespace wxr

int main(int argc, char** argv) { return wxr::Main(argc, argv); }
