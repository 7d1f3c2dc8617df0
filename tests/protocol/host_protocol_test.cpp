// The host protocol across programs: build/wxr started by build/wxr-host (or by a host
// window of this test), headless, with a private runtime directory, profile and TMPDIR.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/host_env.h"
#include "app/host_link.h"
#include "platform/window.h"
#include "support/child_process.h"
#include "support/fonts.h"
#include "support/program_test.h"

namespace wxr {
namespace {

using hosttest::ListDir;
using test::RunResult;
using test::kHost;
using test::kWxr;


// Fixture for running the real programs and judging them from outside: exit code, stdout lines,
// stderr text, elapsed time and the files left in the runtime and temporary directories. The tests
// start wxr directly through filter(), or through wxr-host with host(), which then starts the
// filter itself. Tests that must kill or signal a process mid-job spawn or fork it by hand,
// because the two helpers return only when the run is over.
class Protocol : public test::ProgramTest {
protected:
    // Takes args by value, so putting the program path in front as argv[0] leaves the caller's
    // vector unchanged for later failure messages. A host run gets a longer default limit, 30000
    // against 10000, since it covers the filter's run too.
    RunResult filter(std::vector<std::string> args, int timeoutMs = 10000) const {
        args.insert(args.begin(), kWxr);
        return test::Run(args, env(), timeoutMs);
    }
    RunResult host(std::vector<std::string> args, int timeoutMs = 30000) const {
        args.insert(args.begin(), kHost);
        return test::Run(args, env(), timeoutMs);
    }
    // Nothing left behind: no window endpoint, no shared block, no exchange file.
    void ExpectClean() const {
        EXPECT_EQ(ListDir(runtime()), std::vector<std::string>{});
        EXPECT_EQ(ListDir(tmp()), std::vector<std::string>{});
    }
    // A path that no test creates, so a job fails before any font is read. The index gives
    // distinct names, such as missing2.pfb, which lets a session test find each job's error in
    // stderr.
    std::string missing(int i = 0) const { return dir.file("missing" + std::to_string(i) + ".pfb"); }
};

const std::regex kStarted("WM_FILTER_STARTED ([0-9]+) 1");

// The filter's window handle of a WM_FILTER_STARTED line, 0 when the line is another.
unsigned StartedBy(const std::string& line) {
    // regex_match needs the whole line to fit, so trailing text or a last field other than 1 gives
    // 0. "WM_FILTER_STARTED 812 1" gives 812, while 70000 in its place gives 0 because a handle
    // must fit in 16 bits and 0 is no window.
    std::smatch m;
    if (!std::regex_match(line, m, kStarted)) return 0;
    unsigned long h = std::stoul(m[1]);
    return h >= 1 && h <= 65535 ? static_cast<unsigned>(h) : 0;
}

TEST_F(Protocol, BadStartsEndQuietly) {
    // Each entry is a complete argument list: no arguments, a handle with no file, a handle that
    // is not a number, or one that is out of use. All must end with exit code 0 and no output on
    // either stream.
    const std::vector<std::vector<std::string>> lines = {
        {}, {"0", "x"}, {"65000", "x"}, {"abc", "x"}, {"", "x"}, {"12x"}, {"0"}, {"-3", "@x"}, {"65000"}};
    for (const auto& args : lines) {
        RunResult r = filter(args);
        std::string shown;
        // Brackets keep empty arguments visible in a failure message: {"", "x"} shows as "[][x]".
        for (const auto& a : args) shown += "[" + a + "]";
        EXPECT_EQ(r.exit, 0) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err, "") << shown;
        EXPECT_LT(r.ms, 2000) << shown;
    }
    EXPECT_EQ(ListDir(runtime()), std::vector<std::string>{});  // no window was made
}

TEST_F(Protocol, UnsafeRuntimeDirectoryIsRefusedWithAClearError) {
    std::filesystem::create_directories(runtime());
    // Mode 0777 lets group and others write, which is the condition both programs must refuse.
    // chmod is used since the mode given to a plain directory creation would be cut down by the
    // umask.
    ASSERT_EQ(::chmod(runtime().c_str(), 0777), 0);
    // Both programs run while the list is being built, before the first check. Each has to make
    // the same refusal by itself: exit 1, nothing on stdout, and an error that names the directory
    // and the reason.
    for (const auto& r : {host({"import", missing()}), filter({"123", missing()})}) {
        EXPECT_EQ(r.exit, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("runtime directory " + runtime()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("group or others may write"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ListDir(runtime()), std::vector<std::string>{});
}

TEST_F(Protocol, HelpAndVersion) {
    RunResult help = filter({"--help"});
    EXPECT_EQ(help.exit, 0);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // same idiom is used for result lines further down.
    EXPECT_EQ(help.out.rfind("Usage: wxr HWND", 0), 0u) << help.out;
    RunResult version = filter({"--version"});
    EXPECT_EQ(version.exit, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("wxr [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
}

TEST_F(Protocol, MissingFontGivesStartedThenNoResult) {
    // The outcome must not depend on how options reach the filter, so each variant expects the
    // same two lines and the same exit code.
    const std::vector<std::vector<std::string>> variants = {
        {}, {"--batch"}, {"--no-options"}, {"--option", "Kerning=none", "--option", "Trace=yes"}};
    for (const auto& extra : variants) {
        std::vector<std::string> args = {"import", missing()};
        args.insert(args.end(), extra.begin(), extra.end());
        RunResult r = host(args);
        std::string shown = extra.empty() ? "plain" : extra[0];
        EXPECT_EQ(r.exit, 1) << shown << r.err;
        auto lines = r.lines();
        // ASSERT rather than EXPECT, because the checks below index lines[0] and lines[1] and must
        // not run on a shorter list.
        ASSERT_EQ(lines.size(), 2u) << shown << r.out;
        EXPECT_NE(StartedBy(lines[0]), 0u) << lines[0];
        EXPECT_EQ(lines[1], "WM_FILTER_RESULT 0");
        EXPECT_NE(r.err.find("File not found: "), std::string::npos) << r.err;
        // The host says "killed" when it gives up on a filter, as the stuck filter test shows. Its
        // absence here means the filter ended by itself.
        EXPECT_EQ(r.err.find("killed"), std::string::npos) << r.err;
        EXPECT_LT(r.ms, 5000) << shown;
        ExpectClean();
    }
}

TEST_F(Protocol, FileThatIsNoFontLeavesNoExchangeFile) {
    // Unlike missing(), this file exists, so the job gets past the lookup and fails on the
    // content. Neither the -o target nor a partial file in TMPDIR may remain.
    std::string file = dir.file("notes.pfb");
    std::ofstream(file) << "this is not a font\n";
    RunResult r = host({"import", file, "-o", dir.file("out.wxr")});
    EXPECT_EQ(r.exit, 1);
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_NE(StartedBy(lines[0]), 0u);
    EXPECT_EQ(lines[1], "WM_FILTER_RESULT 0");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.wxr")));
    ExpectClean();
}

TEST_F(Protocol, SessionRunsEveryFontInOneFilterWhichThenEnds) {
    RunResult r = host({"session", missing(1), missing(2), missing(3)});
    EXPECT_EQ(r.exit, 1);
    auto lines = r.lines();
    // Three jobs with two lines each, STARTED then RESULT, make six. Even indexes hold the STARTED
    // lines, and the same handle in all of them proves that the filter was not started anew for
    // each font.
    ASSERT_EQ(lines.size(), 6u) << r.out;
    unsigned filterWindow = StartedBy(lines[0]);
    EXPECT_NE(filterWindow, 0u);
    for (std::size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(StartedBy(lines[i]), filterWindow) << "job " << i / 2 << ": one filter serves them all";
        EXPECT_EQ(lines[i + 1], "WM_FILTER_RESULT 0");
    }
    for (int i = 1; i <= 3; ++i) EXPECT_NE(r.err.find("missing" + std::to_string(i)), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("killed"), std::string::npos) << r.err;  // it ended on WM_FILTER_QUIT
    EXPECT_LT(r.ms, 8000);
    ExpectClean();
}

TEST_F(Protocol, PickWithoutAScreenIsACancelledFileDialog) {
    // Headless, the file dialog answers as Cancel: no STARTED, a 0, the end.
    RunResult r = host({"pick"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "WM_FILTER_RESULT 0\n");
    EXPECT_LT(r.ms, 5000);
    ExpectClean();
}

TEST_F(Protocol, BadUsage) {
    // Wrong usage is told apart from a failed job by its exit code: 2 here, 1 when a job gives no
    // result. Empty stdout shows that no job was reported as started. Note that --batch is refused
    // for session though import accepts it.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"import"},
        {"import", "/a", "/b"},
        {"import", dir.file("with blank.pfb")},
        {"session", missing(), dir.file("a b.pfb")},
        {"import", missing(), "--option", "Kerning=xyz"},
        {"import", missing(), "--option", "Nope=yes"},
        {"import", missing(), "--option"},
        {"import", missing(), "-o"},
        {"import", missing(), "--frobnicate"},
        {"session"},
        {"session", missing(), "--batch"},
        {"pick", missing()},
    };
    for (const auto& args : cases) {
        RunResult r = host(args);
        std::string shown;
        for (const auto& a : args) shown += "[" + a + "]";
        EXPECT_EQ(r.exit, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_FALSE(r.err.empty()) << shown;
    }
    RunResult blank = host({"import", dir.file("with blank.pfb")});
    EXPECT_NE(blank.err.find("blank"), std::string::npos) << blank.err;
    ExpectClean();
}

TEST_F(Protocol, FilterWhoseHostIsKilledEndsByItself) {
    // Set before the fork, so the child inherits it and its window lands in the same private
    // directory that the filter gets through env().
    test::ScopedEnv rt("WXR_RUNTIME_DIR", runtime().c_str());
    int hwndPipe[2], resultPipe[2];
    ASSERT_EQ(::pipe(hwndPipe), 0);
    ASSERT_EQ(::pipe(resultPipe), 0);
    // A host in a child process: it owns a window, tells us its handle and reports
    // each WM_FILTER_RESULT; it is killed while the filter stays resident.
    pid_t hostPid = ::fork();
    if (hostPid == 0) {
        // The window is created in the child after the fork, so the child owns the endpoint and
        // killing it really removes the host. The handler only sends one byte per result, which is
        // what the poll in the parent waits for.
        Hwnd h = CreateMessageWindow([&](Hwnd, std::uint16_t m, std::uint16_t, std::uint32_t) {
            if (m == WM_FILTER_RESULT) {
                char c = 'r';
                (void)!::write(resultPipe[1], &c, 1);
            }
            return 0;
        });
        (void)!::write(hwndPipe[1], &h, sizeof h);
        // A bounded loop, so that a child left over from a failed assertion still ends. _exit then
        // skips the test framework's own shutdown, which belongs to the parent.
        for (int i = 0; i < 600; ++i) ServeMessages(100);
        ::_exit(0);
    }
    Hwnd hostWindow = 0;
    // Blocks until the child has made its window. The filter must not be started earlier, as the
    // handle goes on its command line.
    ASSERT_EQ(::read(hwndPipe[0], &hostWindow, sizeof hostWindow), static_cast<ssize_t>(sizeof hostWindow));
    ASSERT_NE(hostWindow, 0);
    pid_t filterPid = test::Spawn({kWxr, std::to_string(hostWindow), missing()}, env(), -1, -1);
    ASSERT_GT(filterPid, 0);
    pollfd p{resultPipe[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1) << "no WM_FILTER_RESULT";
    int status = 0;
    ::usleep(200000);
    // With WNOHANG, waitpid returns 0 while the child is still running and its pid once it has
    // exited. The pause before it gives a filter that wrongly quits after its job time to do so.
    EXPECT_EQ(::waitpid(filterPid, &status, WNOHANG), 0) << "the filter must stay after a job that is not batch";
    ::kill(hostPid, SIGKILL);
    ::waitpid(hostPid, &status, 0);
    // The clock starts only after the host has been killed and reaped, so the five seconds measure
    // how long the filter takes to notice. WaitFor's longer limit of 8000 ends the wait if it
    // never does.
    auto start = std::chrono::steady_clock::now();
    bool timedOut = false;
    EXPECT_EQ(test::WaitFor(filterPid, 8000, &timedOut), 0);
    EXPECT_FALSE(timedOut) << "the filter did not notice that its host is gone";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Only the killed host's endpoint stays behind; the filter removed its own.
    EXPECT_EQ(ListDir(runtime()), std::vector<std::string>{"window-" + std::to_string(hostWindow)});
    for (int fd : {hwndPipe[0], hwndPipe[1], resultPipe[0], resultPipe[1]}) ::close(fd);
}

// The program that listens on a window endpoint of the runtime directory.
pid_t EndpointOwner(const std::string& socketPath) {
    // Connecting comes first because SO_PEERCRED on a connected Unix socket reports the process
    // that was listening at the other end. A socket file whose owner has died refuses the
    // connection and gives -1, so callers can tell a live window from a leftover name.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ucred cred{};
    socklen_t len = sizeof cred;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
    ::close(fd);
    return ok ? cred.pid : -1;
}

// Whether a process sleeps in a write to a full pipe.
bool BlockedInPipeWrite(pid_t pid) {
    // wchan names the kernel function a process sleeps in. A substring search also accepts
    // variants of that name, and a process that has gone leaves the string empty, which counts as
    // not blocked.
    std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    std::getline(in, where);
    return where.find("pipe_write") != std::string::npos;
}

TEST_F(Protocol, HostEndsWhenTheFilterDiesInAJob) {
    // The host's output pipe is full before it starts, so the host stays inside its handler
    // of WM_FILTER_STARTED (writing the line) and the filter inside its send, in its job,
    // until the test drains the pipe: the kill lands there every time.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // The kernel may round the size up, and F_SETPIPE_SZ returns the real capacity. The filler is
    // built from that value, since a pipe with room left would let the host's line through and it
    // would never block.
    const int capacity = ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity, 0);
    const std::string filler(static_cast<std::size_t>(capacity), 'x');
    ASSERT_EQ(::write(out[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    pid_t hostPid = test::Spawn({kHost, "import", missing()}, env(), out[1], -1);
    ::close(out[1]);
    ASSERT_GT(hostPid, 0);
    bool blocked = false;
    // Polls up to 1000 times at 10 ms, about ten seconds, and stops at the first sighting. Only
    // then is the filter known to be inside its job.
    for (int i = 0; i < 1000 && !(blocked = BlockedInPipeWrite(hostPid)); ++i) ::usleep(10000);
    ASSERT_TRUE(blocked) << "wxr-host never wrote the WM_FILTER_STARTED line";
    pid_t filterPid = -1;
    // Both programs have an endpoint here, so the live owner that is not the host is the filter.
    // Names with no listener give -1 and are passed over.
    for (const auto& name : ListDir(runtime())) {
        pid_t owner = EndpointOwner(runtime() + "/" + name);
        if (owner > 0 && owner != hostPid) filterPid = owner;
    }
    ASSERT_GT(filterPid, 0);
    // The kill comes before the pipe is drained. Draining first would wake the host, and the job
    // could finish before the signal.
    ASSERT_EQ(::kill(filterPid, SIGKILL), 0);
    // Reading frees the host to go on, and runs until end of file. That end can come only because
    // the test closed its own copy of the write end after spawning the host.
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    bool timedOut = false;
    EXPECT_EQ(test::WaitFor(hostPid, 5000, &timedOut), 1);
    EXPECT_FALSE(timedOut) << "wxr-host waited for a filter that had died";
    // The filler comes out first, so it is checked and cut off before the host's own text is
    // examined. What remains must hold a STARTED line and no RESULT line.
    ASSERT_EQ(text.compare(0, filler.size(), filler), 0);
    text.erase(0, filler.size());
    EXPECT_NE(StartedBy(text.substr(0, text.find('\n'))), 0u) << text;
    EXPECT_EQ(text.find("WM_FILTER_RESULT"), std::string::npos) << text;
    // Only shared blocks are looked for. A filter ended by SIGKILL cannot remove its own window
    // endpoint, so that name may still be there.
    for (const auto& name : ListDir(runtime())) EXPECT_EQ(name.rfind("block-", 0), std::string::npos) << name;
}

TEST_F(Protocol, HostGivesUpAFilterStuckInAJob) {
    // A stand-in filter that starts and never answers.
    std::string stuck = dir.file("stuck-filter");
    {
        std::FILE* f = std::fopen(stuck.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // exec replaces the shell with sleep, so killing the started process ends the sleep too
        // and leaves no child holding the output open.
        std::fputs("#!/bin/sh\nexec sleep 60\n", f);
        std::fclose(f);
        ASSERT_EQ(::chmod(stuck.c_str(), 0700), 0);
    }
    for (const std::string command : {"import", "session"}) {
        std::vector<std::string> args = {kHost, command, missing()};
        // The session gets a second font to show that the host gives up as a whole: the same five
        // second bound holds as for a single import, far below the 60 seconds of the sleep.
        if (command == "session") args.push_back(missing());
        auto e = env();
        e.push_back("WXR_HOST_JOB_LIMIT=1");
        e.push_back("WXR_FILTER=" + stuck);
        RunResult r = test::Run(args, e, 15000);
        EXPECT_FALSE(r.timedOut) << command;
        EXPECT_EQ(r.exit, 1) << command;
        EXPECT_LT(r.ms, 5000) << command;
        EXPECT_NE(r.err.find("no answer from the filter within the job limit; the filter was killed"),
                  std::string::npos) << r.err;
        EXPECT_TRUE(r.lines().empty()) << r.out;
    }
}

// Needs the whole import pipeline (font reader, charstrings, exchange writer).
const char* const kNimbus = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const char* const kNimbusBold = "/usr/share/fonts/type1/urw-base35/NimbusSans-Bold.t1";

using test::NeedFont;

TEST_F(Protocol, RealFontImportGivesAnExchangeFile) {
    if (!NeedFont(kNimbus)) GTEST_SKIP() << "font not installed: " << kNimbus;
    std::string out = dir.file("nimbus.wxr");
    RunResult r = host({"import", kNimbus, "-o", out});
    EXPECT_EQ(r.exit, 0) << r.err;
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_NE(StartedBy(lines[0]), 0u);
    // The line carries the path the filter wrote in TMPDIR, not the -o target. The host moves the
    // file afterwards, which is why the file is opened under the other name.
    EXPECT_EQ(lines[1].rfind("WM_FILTER_RESULT " + tmp() + "/ZEZ", 0), 0u) << lines[1];
    std::ifstream in(out, std::ios::binary);
    std::vector<unsigned char> head(16);
    in.read(reinterpret_cast<char*>(head.data()), 16);
    // Guards the comparison: a file shorter than 16 bytes would leave zeros in head, and the
    // expected bytes also end in zeros.
    ASSERT_EQ(in.gcount(), 16);
    const std::vector<unsigned char> want = {0xFF, 0x4E, 0x56, 0x53, 0x0A, 0x0D, 0x01, 0x05,
                                             0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(head, want);
    ExpectClean();  // moved away with -o: nothing stays in TMPDIR
}

TEST_F(Protocol, RealFontSessionKeepsEachResult) {
    if (!NeedFont(kNimbus) || !NeedFont(kNimbusBold)) GTEST_SKIP() << "fonts not installed";
    std::string outDir = dir.file("out/new");  // made when it does not exist
    // The missing font stands between two good ones, so the third result shows that a failed job
    // does not stop the session. Results are at indexes 1, 3 and 5.
    RunResult r = host({"session", kNimbus, missing(), kNimbusBold, "-o", outDir});
    EXPECT_EQ(r.exit, 1) << r.err;  // one of the three gave no result
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[1].rfind("WM_FILTER_RESULT /", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3], "WM_FILTER_RESULT 0");
    EXPECT_EQ(lines[5].rfind("WM_FILTER_RESULT /", 0), 0u) << lines[5];
    // Names come from the fonts, and are expected in alphabetical order rather than session order.
    // The failed job adds no file.
    EXPECT_EQ(ListDir(outDir), (std::vector<std::string>{"NimbusSans-Bold.wxr", "NimbusSans-Regular.wxr"}));
    ExpectClean();
}

TEST_F(Protocol, OptionBlockOverridesThePreferencesAndNoBlockLetsThemApply) {
    if (!NeedFont(kNimbus)) GTEST_SKIP() << "font not installed: " << kNimbus;
    // The token trace (option byte 16, preference "548203") shows on stdout among the
    // protocol lines: the filter shares wxr-host's output.
    // MaxGlyphs=1000 holds the font's glyphs, with a block and without.
    std::ofstream(dir.file("gxw.ini")) << "[Type1Import]\n548203=yes\nMaxGlyphs=1000\n";
    struct Case {
        std::vector<std::string> extra;
        bool traced;
    } cases[] = {
        {{}, true},                                  // the block: the same preferences
        {{"--no-options"}, true},                    // the filter's own preferences
        {{"--option", "Trace=no"}, false},           // the block, changed on top of them
        {{"--no-options", "--option", "Trace=no"}, true},  // no block is passed at all
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"import", kNimbus, "-o", dir.file("t.wxr")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RunResult r = host(args);
        std::string shown = c.extra.empty() ? "plain" : c.extra.back();
        EXPECT_EQ(r.exit, 0) << shown << r.err;
        auto lines = r.lines();
        ASSERT_GE(lines.size(), 2u) << shown;
        EXPECT_NE(StartedBy(lines[0]), 0u) << shown;
        // Trace text may stand between the protocol lines, so the result has no fixed index and is
        // counted by its prefix instead.
        auto results = std::count_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("WM_FILTER_RESULT /", 0) == 0; });
        EXPECT_EQ(results, 1) << shown;
        // Without the trace only a few protocol lines are printed, so 100 separates the two cases
        // by a wide margin and does not depend on the exact trace length.
        EXPECT_EQ(lines.size() > 100, c.traced) << shown << ": " << lines.size() << " lines";
    }
}


// Ctrl-C at the host in the middle of a session: the filter is told, cancels, and the
// host ends with what came so far instead of dying without its results.
TEST_F(Protocol, InterruptEndsASessionWithItsResultsSoFar) {
    if (!NeedFont(kNimbus)) GTEST_SKIP() << "font not installed: " << kNimbus;
    std::vector<std::string> args = {kHost, "session"};
    // Enough jobs that the interrupt, sent after the first result, arrives with most of the
    // session still to run. The check for fewer than 200 results relies on this.
    for (int i = 0; i < 200; ++i) args.push_back(kNimbus);
    args.push_back("-o");
    args.push_back(dir.file("out"));
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // Built before the fork, so the child only has to collect pointers. Those pointers refer into
    // args and environment, which must stay unchanged until execve.
    std::vector<std::string> environment = test::Environment(env());
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit keeps the child from running the rest of the test
        // as a second copy.
        _exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    bool interrupted = false;
    // Reading goes on after the signal until end of file, both to collect the remaining lines and
    // so that the host never blocks on a full pipe while it shuts down.
    for (;;) {
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // Searches all the text so far, not just the last chunk, because a result line may be
        // split across two reads. The flag keeps it to one SIGINT.
        if (!interrupted && text.find("WM_FILTER_RESULT /") != std::string::npos) {
            ::kill(pid, SIGINT);
            interrupted = true;
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(interrupted) << text;
    // WIFEXITED is false for a process ended by a signal, so this shows that the host handled
    // SIGINT and chose its own exit code.
    ASSERT_TRUE(WIFEXITED(status)) << "the host died of a signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::size_t results = 0;
    // Stepping one past each match keeps find from returning the same one again.
    for (std::size_t at = 0; (at = text.find("WM_FILTER_RESULT /", at)) != std::string::npos; ++at) ++results;
    EXPECT_GE(results, 1u);
    EXPECT_LT(results, 200u);
    // Every result that came was kept; the filter has ended and left no window behind.
    std::size_t kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("out"))) kept += e.is_regular_file();
    EXPECT_GE(kept, 1u);
    // A leftover name is accepted as long as nobody listens on it; -1 means that the connection
    // failed.
    for (const auto& name : ListDir(runtime())) EXPECT_EQ(EndpointOwner(runtime() + "/" + name), -1) << name;
}

}  // namespace
}  // namespace wxr
