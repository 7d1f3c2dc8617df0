// wxr-host: a stand-in for the host font editor. It owns a host window, allocates
// option blocks, starts `wxr` beside itself, serves the filter's messages (one line
// on stdout for each) and keeps or moves the exchange files.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/host_link.h"
#include "app/import_options.h"
#include "app/preferences.h"
#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/profile.h"
#include "platform/runtime_dir.h"
#include "platform/window.h"

extern char** environ;

namespace wxr {
namespace {

// Ctrl-C: the first one is passed on to the filter, which cancels its job and answers
// with no result; a second one ends the filter and the host at once.
volatile sig_atomic_t g_interrupts = 0;
volatile pid_t g_filter = 0;

void OnInterrupt(int) {
    g_interrupts = g_interrupts + 1;
    pid_t f = g_filter;
    if (f > 0) ::kill(f, g_interrupts == 1 ? SIGINT : SIGKILL);
    if (g_interrupts > 1) _exit(130);
}

void CatchInterrupts() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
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
                 "Exit status: 0 a result came (session: every font gave one), 1 none came, 2 bad usage.\n",
                 "wxr");
}

int BadUsage(const std::string& why) {
    std::fprintf(stderr, "wxr-host: %s\n", why.c_str());
    Usage(stderr);
    return kExitUsage;
}

// Moves a file, copying across file systems.
bool MoveFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    FILE* in = std::fopen(from.c_str(), "rb");
    FILE* out = in ? std::fopen(to.c_str(), "wb") : nullptr;
    bool ok = in && out;
    char buf[65536];
    while (ok) {
        std::size_t n = std::fread(buf, 1, sizeof buf, in);
        if (n == 0) break;
        ok = std::fwrite(buf, 1, n, out) == n;
    }
    ok = ok && !std::ferror(in);
    if (in) std::fclose(in);
    if (out) ok = std::fclose(out) == 0 && ok;
    if (ok) std::remove(from.c_str());
    else std::remove(to.c_str());
    return ok;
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
        if (posix_spawn(&child_, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "wxr-host: cannot start %s\n", exe.c_str());
            return false;
        }
        running_ = true;
        g_filter = child_;
        return true;
    }

    // Serves messages until done() holds or the filter has ended; waitMs < 0: no limit.
    bool waitFor(const std::function<bool()>& done, int waitMs = -1) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!done()) {
            if (!reap()) {
                FlushPendingMessages();
                return done();
            }
            if (waitMs >= 0 && std::chrono::steady_clock::now() >= until) return false;
            ServeMessages(100);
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
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
        running_ = false;
        g_filter = 0;
    }

    bool running() { return reap(); }
    Hwnd window() const { return window_; }
    Hwnd filter() const { return filter_; }
    const std::vector<std::string>& results() const { return results_; }

private:
    // False once the child has ended.
    bool reap() {
        if (!running_) return false;
        int status = 0;
        pid_t r = ::waitpid(child_, &status, WNOHANG);
        if (r == child_ || (r < 0 && errno == ECHILD)) {
            running_ = false;
            g_filter = 0;
        }
        return running_;
    }

    std::int32_t handle(std::uint16_t msg, std::uint16_t w, std::uint32_t l) {
        if (msg == WM_FILTER_STARTED) {
            filter_ = w;
            std::printf("WM_FILTER_STARTED %u %u\n", unsigned{w}, unsigned{l});
        } else if (msg == WM_FILTER_RESULT) {
            filter_ = w;
            std::string path;
            char buf[kResultBlockSize + 1] = {};
            if (l != 0 && l <= 0xFFFF && GlobalReadBlock(static_cast<GlobalHandle>(l), buf, kResultBlockSize) > 0)
                path = buf;  // copied while the message is handled: the filter frees the block after
            std::printf("WM_FILTER_RESULT %s\n", path.empty() ? "0" : path.c_str());
            results_.push_back(path);
        }
        std::fflush(stdout);
        return 0;
    }

    Hwnd window_ = 0;
    Hwnd filter_ = 0;
    pid_t child_ = 0;
    bool running_ = false;
    std::vector<std::string> results_;
};

GlobalHandle NewOptionBlock(const Request& rq) {
    if (rq.noOptions) return 0;
    GlobalHandle h = GlobalAllocShared(opt::BlockSize, true);
    if (h != 0 && !GlobalWriteBlock(h, rq.options.bytes.data(), opt::BlockSize)) {
        GlobalFreeShared(h);
        return 0;
    }
    return h;
}

std::string ResultName(const std::string& dir, const std::string& font) {
    std::string name = font.substr(font.rfind('/') == std::string::npos ? 0 : font.rfind('/') + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return dir + "/" + name + ".wxr";
}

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
        GlobalHandle path = GlobalAllocShared(kResultBlockSize, true);
        if (path == 0 || !GlobalWriteBlock(path, rq.fonts[i].c_str(), rq.fonts[i].size() + 1)) {
            std::fprintf(stderr, "wxr-host: cannot allocate the path block\n");
            GlobalFreeShared(path);
            break;
        }
        GlobalHandle block = NewOptionBlock(rq);
        std::size_t before = host.results().size();
        auto answer = TrySendWindowMessage(host.filter(), WM_FILTER_IMPORT, block, path, JobLimitMs());
        GlobalFreeShared(path);
        if (!answer) {
            if (host.results().size() == before) host.kill("no answer from the filter within the job limit");
            if (block != 0 && GlobalBlockSize(block) >= 0) GlobalFreeShared(block);  // never taken
            break;
        }
    }

    // A resident filter is told to end; a batch job or the file dialog ends by itself.
    if (host.running() && host.filter() != 0 && !(rq.command == "import" && rq.batch) && rq.command != "pick")
        TrySendWindowMessage(host.filter(), WM_FILTER_QUIT, 0, 0);
    host.finish();
    // A filter that ended before taking its option block leaves it to its owner.
    if (firstBlock != 0 && GlobalBlockSize(firstBlock) >= 0) GlobalFreeShared(firstBlock);

    const auto& results = host.results();
    if (rq.command == "session" && !rq.out.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(rq.out, ec);
    }
    std::size_t got = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].empty()) continue;
        ++got;
        if (rq.out.empty()) continue;
        std::string to = rq.command == "session" ? ResultName(rq.out, i < rq.fonts.size() ? rq.fonts[i] : "result")
                                                 : rq.out;
        if (!MoveFile(results[i], to)) {
            std::fprintf(stderr, "wxr-host: cannot move %s to %s: %s\n", results[i].c_str(), to.c_str(),
                         std::strerror(errno));
            return kExitNoResult;
        }
    }
    if (rq.command == "session") return got == rq.fonts.size() && results.size() == rq.fonts.size() ? kExitResult
                                                                                                     : kExitNoResult;
    return got > 0 ? kExitResult : kExitNoResult;
}

int Main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    CatchInterrupts();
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
