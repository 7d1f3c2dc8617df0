#include "tools/host/filter_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/host_link.h"
#include "app/job_report.h"
#include "platform/files.h"
#include "platform/leftovers.h"
#include "platform/runtime_dir.h"

extern char** environ;

namespace wxr::host {
namespace {

volatile sig_atomic_t g_interrupts = 0;
volatile pid_t g_filter = 0;

void OnInterrupt(int) {
    g_interrupts = g_interrupts + 1;
    pid_t f = g_filter;
    if (f > 0) ::kill(f, g_interrupts == 1 ? SIGINT : SIGKILL);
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

void DrainChildPipe() {
    char buf[64];
    if (g_childPipe[0] >= 0)
        while (::read(g_childPipe[0], buf, sizeof buf) > 0) {
        }
}

// Starts the filter: vfork and execve, with all signals blocked in between so that no
// handler of the host runs in the child. posix_spawn does the same, but it resets every
// one of the 64 signals in the child, one system call each; only SIGINT, SIGTERM, SIGHUP
// and SIGCHLD have handlers here (an ignored SIGPIPE stays ignored, as with posix_spawn). keepFd (>= 0) is
// inherited by the filter. Returns 0 or the error of the start.
int StartProgram(const std::string& exe, char* const argv[], int keepFd, pid_t* child) {
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &old);
    volatile int startError = 0;  // the child shares the memory until it has started
    pid_t pid = ::vfork();
    if (pid == 0) {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) ::sigaction(sig, &dfl, nullptr);
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);   // the child's own descriptor table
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
std::string EndedHowText(int status) {
    if (WIFSIGNALED(status)) {
        const char* name = ::strsignal(WTERMSIG(status));
        return "killed by signal " + std::to_string(WTERMSIG(status)) + (name ? std::string(" (") + name + ")" : "");
    }
    return "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

constexpr int kQuitWaitMs = 10000;   // how long a filter may take to end after its last answer

}  // namespace

void CatchInterrupts() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    // SIGTERM and SIGHUP end the session the same way, so that the host's blocks, kept for
    // the whole session, are freed before it ends.
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

int Interrupts() { return g_interrupts; }

void CatchChildEnd() {
    if (::pipe2(g_childPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnChild;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &sa, nullptr);
}

std::string FilterProgram() {
    const char* f = std::getenv("WXR_FILTER");
    return f && *f ? std::string(f) : ProgramDirectory() + "/wxr";
}

int JobLimitMs() {
    const char* v = std::getenv("WXR_HOST_JOB_LIMIT");
    long s = v && *v ? std::strtol(v, nullptr, 10) : 0;
    return s > 0 && s < 86400 ? static_cast<int>(s * 1000) : 300000;
}

bool IsExchangeFileOfFilter(const std::string& path) {
    if (path.empty() || path.size() > 79) return false;
    std::string dir = TempDirectoryFor("ZEZ");
    std::string name = path.substr(path.rfind('/') + 1);
    if (DirectoryOf(path) != dir || name.size() != 9 || name.compare(0, 3, "ZEZ") != 0) return false;
    for (char c : name.substr(3))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ProgramUser() && st.st_nlink == 1;
}

FilterProcess::~FilterProcess() {
    if (window_ != 0) DestroyMessageWindow(window_);
    if (childFd_ >= 0 && childFd_ != g_childPipe[0]) ::close(childFd_);
    if (reportFd_ >= 0) ::close(reportFd_);
}

bool FilterProcess::open() {
    window_ = CreateMessageWindow([this](Hwnd, std::uint16_t msg, std::uint16_t w, std::uint32_t l) {
        return handle(msg, w, l);
    });
    return window_ != 0;
}

bool FilterProcess::start(const std::vector<std::string>& args) {
    std::string exe = FilterProgram();
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The filter's job reports come through a pipe whose writing end it inherits; the
    // host's copy is closed once it has started.
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC | O_NONBLOCK) == 0) {
        reportFd_ = report[0];
        ::setenv(kJobReportVariable, std::to_string(report[1]).c_str(), 1);
    } else {
        ::unsetenv(kJobReportVariable);
    }
    int e = StartProgram(exe, argv.data(), report[1], &child_);
    if (report[1] >= 0) ::close(report[1]);
    if (e != 0) {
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

bool FilterProcess::waitFor(const std::function<bool()>& done, int waitMs) {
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

void FilterProcess::finish() {
    if (!waitFor([] { return false; }, kQuitWaitMs)) kill("the filter did not end");
}

void FilterProcess::kill(const char* why) {
    if (!reap()) return;
    std::fprintf(stderr, "wxr-host: %s; the filter was killed\n", why);
    killed_ = true;
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
    ended(status);
}

std::optional<std::int32_t> FilterProcess::import(GlobalHandle block, GlobalHandle path, bool* timedOut,
                                                  std::function<void()> meanwhile) {
    SendOptions o;
    o.timeoutMs = JobLimitMs();
    o.peer = child_;
    o.abortFd = childFd_;
    o.meanwhile = std::move(meanwhile);
    const auto start = std::chrono::steady_clock::now();
    auto answer = TrySendWindowMessage(filter_, WM_FILTER_IMPORT, block, path, o);
    // Only a wait that ran to the limit is a filter that does not answer; a send that failed
    // before it (the window gone, the connection closed) is a filter that is ending.
    *timedOut = !answer && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(o.timeoutMs);
    return answer;
}

void FilterProcess::quit() {
    SendOptions o;
    o.timeoutMs = kQuitWaitMs;
    o.peer = child_;
    o.abortFd = childFd_;
    TrySendWindowMessage(filter_, WM_FILTER_QUIT, 0, 0, o);
}

void FilterProcess::cleanUp(bool answeredEveryJob) {
    if (reap()) return;
    if (!killed_ && (!answeredEveryJob || !WIFEXITED(status_) || WEXITSTATUS(status_) != 0))
        std::fprintf(stderr, "wxr-host: the filter ended %s(%s)\n", answeredEveryJob ? "" : "without an answer ",
                     EndedHowText(status_).c_str());
    RemoveLeftoversOf(child_, [this](const std::string& path) {
        for (const auto& a : answers_)
            if (a.path == path) return false;  // handed over: it is the host's now
        return IsExchangeFileOfFilter(path);
    });
    if (filter_ != 0) RemoveDeadWindow(filter_);
}

std::string FilterProcess::endedHow() const { return running_ ? std::string("still running") : EndedHowText(status_); }

void FilterProcess::ended(int status) {
    status_ = status;
    running_ = false;
    g_filter = 0;
    DrainChildPipe();
}

bool FilterProcess::reap() {
    if (!running_) return false;
    int status = 0;
    pid_t r = ::waitpid(child_, &status, WNOHANG);
    if (r == child_) ended(status);
    else if (r < 0 && errno == ECHILD) ended(0);
    return running_;
}

// The report lines the filter has written so far: it writes a job's line before it sends
// the job's WM_FILTER_RESULT, so the line is in the pipe when the result is handled.
void FilterProcess::readReports() {
    if (reportFd_ < 0) return;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(reportFd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        reportText_.append(buf, static_cast<std::size_t>(n));
        if (reportText_.size() > (std::size_t{1} << 20)) reportText_.clear();   // no line is that long
    }
    for (std::size_t nl; (nl = reportText_.find('\n')) != std::string::npos;) {
        reports_.push_back(reportText_.substr(0, nl));
        reportText_.erase(0, nl + 1);
    }
}

std::int32_t FilterProcess::handle(std::uint16_t msg, std::uint16_t w, std::uint32_t l) {
    if (msg == WM_FILTER_STARTED) {
        filter_ = w;
        ++started_;
        if (!quiet_) std::printf("WM_FILTER_STARTED %u %u\n", unsigned{w}, unsigned{l});
    } else if (msg == WM_FILTER_RESULT) {
        filter_ = w;
        JobAnswer a;
        char buf[kResultBlockSize + 1] = {};
        if (l != 0 && l <= 0xFFFF && GlobalReadBlock(static_cast<GlobalHandle>(l), buf, kResultBlockSize) > 0)
            a.path = buf;  // copied while the message is handled: the filter frees the block after
        if (!quiet_) std::printf("WM_FILTER_RESULT %s\n", a.path.empty() ? "0" : a.path.c_str());
        if (!a.path.empty() && !IsExchangeFileOfFilter(a.path)) {
            std::fprintf(stderr, "wxr-host: refused a result that is no exchange file of the filter: %s\n",
                         a.path.c_str());
            a.path.clear();
        }
        readReports();
        if (!reports_.empty()) {
            JobReport r;
            if (ParseJobReport(reports_.back(), r)) {
                a.reported = true;
                a.code = r.code;
                a.leftOut = r.leftOut;
                a.glyphs = r.glyphs;
                a.kernPairs = r.kernPairs;
                a.kernFrom = r.kernFrom;
                a.text = r.text;
            }
            reports_.clear();
        }
        answers_.push_back(std::move(a));
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace wxr::host
