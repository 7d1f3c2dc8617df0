// Faults between the host and the filter: forged messages, programs that die or hang at
// each point of the protocol, signals, failed moves, unsafe runtime directories, peers of
// another user. Each case checks what the user is told and that nothing is left behind.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "support/host_env.h"
#include "support/font_source.h"
#include "app/host_link.h"
#include "model/status.h"
#include "platform/global_memory.h"
#include "platform/window.h"
#include "resources/strings.h"
#include "support/child_process.h"
#include "support/fonts.h"
#include "support/program_test.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

using hosttest::ListDir;
using hosttest::ScopedEnv;
using test::RunResult;
using test::kHost;
using test::kWxr;
using Clock = std::chrono::steady_clock;

const std::string kSample = std::string(WXR_BINARY_DIR) + "/sample/WxrSample.pfb";
const char* const kNimbus = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

using test::NeedFont;

std::string ReadAll(int fd, int timeoutMs) {
    std::string text;
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) != 1) break;
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

class Faults : public test::ProgramTest {
protected:
    RunResult host(std::vector<std::string> args, std::vector<std::string> more = {}, int timeoutMs = 30000) const {
        args.insert(args.begin(), kHost);
        return test::Run(args, env(std::move(more)), timeoutMs);
    }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> all = ListDir(runtime());
        for (const auto& f : ListDir(tmp())) all.push_back("tmp/" + f);
        return all;
    }
    std::string script(const std::string& name, const std::string& text) const {
        std::string path = dir.file(name);
        std::ofstream(path) << text;
        ::chmod(path.c_str(), 0700);
        return path;
    }
};

// A host in a child process: it owns a window, writes its handle to a pipe, and reports
// every message it gets as one letter ('s' STARTED, 'r' RESULT with a path, '0' RESULT
// without). dieOn: the message at which it ends, at once without answering, or right
// after its answer has gone out.
struct StandInHost {
    pid_t pid = -1;
    Hwnd window = 0;
    int events = -1;

    StandInHost(const std::string& runtime, std::uint16_t dieOn, bool afterAnswer) {
        int hw[2], ev[2];
        if (::pipe(hw) != 0 || ::pipe(ev) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::setenv("WXR_RUNTIME_DIR", runtime.c_str(), 1);
            bool answered = false;
            Hwnd h = CreateMessageWindow([&](Hwnd, std::uint16_t m, std::uint16_t, std::uint32_t l) {
                char c = m == WM_FILTER_STARTED ? 's' : (l != 0 ? 'r' : '0');
                (void)!::write(ev[1], &c, 1);
                if (m == dieOn && !afterAnswer) ::_exit(0);
                answered = m == dieOn;
                return 0;
            });
            (void)!::write(hw[1], &h, sizeof h);
            // One message per serve, so nothing after the dying answer is taken.
            for (int i = 0; i < 3000 && !answered; ++i) ServeMessages(10);
            ::_exit(0);
        }
        ::close(hw[1]);
        ::close(ev[1]);
        if (::read(hw[0], &window, sizeof window) != static_cast<ssize_t>(sizeof window)) window = 0;
        ::close(hw[0]);
        events = ev[0];
    }
    ~StandInHost() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (events >= 0) ::close(events);
    }
    // Waits for the next event letter; 0 when none comes in time.
    char next(int timeoutMs = 10000) const {
        pollfd p{events, POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, timeoutMs) == 1 && ::read(events, &c, 1) != 1) c = 0;
        return c;
    }
};

TEST_F(Faults, HostDyingAtEachPointOfTheProtocolLeavesNothingOfTheFilter) {
    if (!NeedFont(kNimbus)) GTEST_SKIP();
    struct Case {
        const char* what;
        std::uint16_t dieOn;
        bool afterAnswer;
    } cases[] = {
        {"before STARTED is answered", WM_FILTER_STARTED, false},
        {"during the job", WM_FILTER_STARTED, true},
        {"before RESULT is answered", WM_FILTER_RESULT, false},
    };
    for (const Case& c : cases) {
        StandInHost h(runtime(), c.dieOn, c.afterAnswer);
        ASSERT_NE(h.window, 0) << c.what;
        pid_t filter = test::Spawn({kWxr, std::to_string(h.window), kNimbus}, env(), -1, -1);
        ASSERT_GT(filter, 0);
        EXPECT_EQ(h.next(), 's') << c.what;
        bool timedOut = false;
        EXPECT_EQ(test::WaitFor(filter, 15000, &timedOut), 0) << c.what;
        EXPECT_FALSE(timedOut) << c.what;
        // Only the dead host's own endpoint stays; no exchange file, block or held list.
        EXPECT_EQ(leftovers(), std::vector<std::string>{"window-" + std::to_string(h.window)}) << c.what;
        ::unlink((runtime() + "/window-" + std::to_string(h.window)).c_str());
    }
}

TEST_F(Faults, HostThatNeverAnswersDelaysTheFilterOnlyBoundedly) {
    // A socket that takes connections into its queue and never reads them.
    std::filesystem::create_directories(runtime());
    ::chmod(runtime().c_str(), 0700);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/window-4242", runtime().c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    RunResult r = test::Run({kWxr, "4242", "@" + dir.file("missing.pfb")}, env(), 40000);
    ::close(fd);
    ::unlink(addr.sun_path);
    EXPECT_FALSE(r.timedOut) << "the filter waited for ever";
    EXPECT_EQ(r.exit, 0);
    EXPECT_NE(r.err.find("File not found: "), std::string::npos) << r.err;
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(Faults, ForgedResultsAreRefused) {
    // A file that must not be touched, and a result block naming it.
    std::string victim = dir.file("victim.txt");
    std::ofstream(victim) << "keep me\n";
    std::string out = dir.file("out.wxr");
    const std::string sendResult =
        "import os, socket, struct, sys\n"
        "rt = os.environ['WXR_RUNTIME_DIR']\n"
        "with open(rt + '/block-777', 'wb') as f: f.write(sys.argv[2].encode() + bytes(256 - len(sys.argv[2])))\n"
        "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
        "s.settimeout(5)\n"
        "try:\n"
        "    s.connect(rt + '/window-' + sys.argv[1])\n"
        "    s.sendall(b'WXR1' + struct.pack('<HHI', 3073, 1, 777))\n"
        "    s.recv(4)\n"
        "except OSError: pass\n"
        "os.unlink(rt + '/block-777')\n";
    std::string sender = script("send_result.py", sendResult);
    // The filter itself names a file it did not make: taken as no result.
    std::string ownFilter = script("own-filter", "#!/bin/sh\nexec python3 " + sender + " \"$1\" " + victim + "\n");
    RunResult own = host({"import", dir.file("x.pfb"), "-o", out}, {"WXR_FILTER=" + ownFilter});
    EXPECT_EQ(own.exit, 1) << own.err;
    EXPECT_NE(own.err.find("refused a result that is no exchange file of the filter: " + victim), std::string::npos)
        << own.err;
    // Another program of this user sends a result while the real filter works: not served.
    std::string slowFilter = script("slow-filter", "#!/bin/sh\nsleep 2\n");
    int outPipe[2];
    ASSERT_EQ(::pipe(outPipe), 0);
    pid_t hostPid = test::Spawn({kHost, "import", dir.file("x.pfb"), "-o", out}, env({"WXR_FILTER=" + slowFilter}),
                                     outPipe[1], -1);
    ::close(outPipe[1]);
    std::string hostWindow;
    for (int i = 0; i < 200 && hostWindow.empty(); ++i, ::usleep(10000))
        for (const auto& name : ListDir(runtime()))
            if (name.rfind("window-", 0) == 0) hostWindow = name.substr(7);
    ASSERT_FALSE(hostWindow.empty());
    RunResult forged = test::Run({"/usr/bin/python3", sender, hostWindow, victim}, env(), 10000);
    EXPECT_EQ(forged.exit, 0) << forged.err;
    EXPECT_EQ(test::WaitFor(hostPid, 15000), 1);
    std::string lines = ReadAll(outPipe[0], 1000);
    ::close(outPipe[0]);
    EXPECT_EQ(lines.find("WM_FILTER_RESULT"), std::string::npos) << lines;
    for (const auto& [what, r] : {std::pair{"own", own}}) EXPECT_TRUE(r.out.find(victim) != std::string::npos) << what;
    std::ifstream in(victim);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(Faults, AResultThatIsAHardLinkIsRefused) {
    // A filter that names an exchange file of the right name, kind and owner in TMPDIR; in
    // the first case that name is a second link to a file of the user elsewhere, which the
    // host must not take (moving or removing it would reach the other file's data).
    const std::string sendResult =
        "import os, socket, struct, sys\n"
        "rt = os.environ['WXR_RUNTIME_DIR']\n"
        "with open(rt + '/block-778', 'wb') as f: f.write(sys.argv[2].encode() + bytes(256 - len(sys.argv[2])))\n"
        "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
        "s.settimeout(5)\n"
        "s.connect(rt + '/window-' + sys.argv[1])\n"
        "s.sendall(b'WXR1' + struct.pack('<HHI', 3073, 1, 778))\n"
        "s.recv(4)\n"
        "os.unlink(rt + '/block-778')\n";
    const std::string sender = script("send_linked_result.py", sendResult);
    const std::string victim = dir.file("victim.zez");
    const std::string named = tmp() + "/ZEZlink01";
    struct Case {
        const char* what;
        const char* make;   // how the filter makes the file it names
        bool taken;
    };
    const Case cases[] = {
        {"a second link to another file", "ln", false},
        {"a file of its own", "cp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(victim) << "the user's own file\n";
        const std::string out = dir.file("out.zez");
        const std::string filter = script("link-filter", "#!/bin/sh\n" + std::string(c.make) + " " + victim + " " + named +
                                                             " && exec python3 " + sender + " \"$1\" " + named + "\n");
        RunResult r = host({"import", dir.file("x.pfb"), "-o", out}, {"WXR_FILTER=" + filter});
        if (c.taken) {
            EXPECT_EQ(r.exit, 0) << r.err;
            EXPECT_EQ(test::ReadFile(out), "the user's own file\n");
        } else {
            EXPECT_EQ(r.exit, 1) << r.err;
            EXPECT_NE(r.err.find("refused a result that is no exchange file of the filter: " + named), std::string::npos)
                << r.err;
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        EXPECT_EQ(test::ReadFile(victim), "the user's own file\n");
        ::unlink(named.c_str());
        ::unlink(out.c_str());
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

// The filter's pid: the owner of the endpoint that is not the host's.
pid_t FilterOf(const std::string& runtime, pid_t hostPid) {
    for (const auto& name : ListDir(runtime)) {
        if (name.rfind("window-", 0) != 0) continue;
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/%s", runtime.c_str(), name.c_str());
        ucred cred{};
        socklen_t len = sizeof cred;
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                  ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
        ::close(fd);
        if (ok && cred.pid != hostPid) return cred.pid;
    }
    return -1;
}

// A font whose 600 glyphs each paste a tree of 5461 subroutine calls: a job that takes a
// while, with its exchange file open.
std::string SlowFontSource() {
    test::FontSource f;
    f.name = "WxrSlow";
    f.fontInfo = "/FullName (WXR Slow) readonly def";
    f.subrCount = 12;
    std::string s = test::kStandardSubrs;
    for (int n = 5; n < 11; ++n)
        s += "@subr " + std::to_string(n) + "\ndotsection" + std::string(4, ' ') + "\n" +
             [&] { std::string c; for (int i = 0; i < 4; ++i) c += std::to_string(n + 1) + " callsubr "; return c; }() +
             "return\n";
    s += "@subr 11\ndotsection return\n";
    f.subrs = s;
    f.glyphCount = 601;
    for (int g = 0; g < 600; ++g) f.glyphs += test::Glyph("g" + std::to_string(g), "0 500 hsbw 0 0 rmoveto 5 callsubr endchar");
    return f.text();
}

// A font whose subroutines call one another in one chain as long as a Subrs array may be:
// 32,000 subroutines that only call the next, the last one drawing.
std::string DeepChainFontSource() {
    test::FontSource f;
    f.name = "WxrDeep";
    constexpr int kChain = 32000;
    f.subrCount = kChain;
    std::string s = test::kStandardSubrs;
    for (int n = 5; n < kChain - 1; ++n) s += "@subr " + std::to_string(n) + "\n" + std::to_string(n + 1) + " callsubr return\n";
    s += "@subr " + std::to_string(kChain - 1) + "\n0 10 rlineto 10 0 rlineto return\n";
    f.subrs = s;
    f.glyphCount = 2;
    f.glyphs = test::Glyph("A", "0 500 hsbw 0 0 rmoveto 5 callsubr closepath endchar");
    return f.text();
}

// A font whose hint subroutines call one another in a chain as long as the call list takes
// (10,240 calls): each states a stem (the same one, or with distinctStems one of its own)
// and calls the next. Subroutines 5 to 7 replace hints through them, which makes them hint
// subroutines before they are converted; the glyphs take the chain's stems by a
// replacement, a call and the hint subroutine 4.
std::string DeepHintChainFontSource(bool distinctStems = false) {
    test::FontSource f;
    f.name = "WxrDeepHints";
    constexpr int kChain = 10240, kPerReplacer = 4000, kFirst = 8, kLast = kFirst + kChain - 1;
    f.subrCount = kLast + 1;
    std::string s = test::kStandardSubrs;
    for (int r = 5; r < kFirst; ++r) {
        s += "@subr " + std::to_string(r) + "\n";
        for (int n = kFirst + (r - 5) * kPerReplacer; n <= std::min(kLast, kFirst + (r - 4) * kPerReplacer - 1); ++n)
            s += std::to_string(n) + " 1 3 callothersubr pop callsubr ";
        s += "return\n";
    }
    for (int n = kFirst; n < kLast; ++n)
        s += "@subr " + std::to_string(n) + "\n" + (distinctStems ? std::to_string(n) : "0") + " 10 hstem " + std::to_string(n + 1) +
             " callsubr return\n";
    s += "@subr " + std::to_string(kLast) + "\n0 20 vstem return\n";
    f.subrs = s;
    f.glyphCount = 4;
    const std::string first = std::to_string(kFirst);
    f.glyphs = test::Glyph("A", "0 500 hsbw 0 0 rmoveto 0 10 rlineto " + first + " 1 3 callothersubr pop callsubr 10 0 rlineto closepath endchar") +
               test::Glyph("B", "0 500 hsbw 0 0 rmoveto 0 10 rlineto " + first + " callsubr 10 0 rlineto closepath endchar") +
               test::Glyph("C", "0 500 hsbw 0 0 rmoveto 0 10 rlineto " + first + " 4 callsubr 10 0 rlineto closepath endchar");
    return f.text();
}

TEST_F(Faults, ADeepChainOfSubroutineCallsIsAnsweredUnderASmallStackLimit) {
    // The walks over the calls go as deep as the chain; a soft stack limit can be raised, a
    // hard one cannot: under either the filter answers instead of dying of the chain, with
    // the subroutines kept or pasted, and their hints walked in each treatment.
    const std::string deep = dir.file("deep.pfb"), hints = dir.file("hints.pfb"), out = dir.file("deep.wxr");
    for (const auto& [font, text] : {std::pair{deep, DeepChainFontSource()}, std::pair{hints, DeepHintChainFontSource()}}) {
        const std::string source = font + ".t1asm";
        std::ofstream(source) << text;
        ASSERT_EQ(test::Run({std::string(WXR_BINARY_DIR) + "/wxr-t1asm", "--pfb", "-o", font, source}, env()).exit, 0);
    }
    struct Case {
        const std::string& font;
        const char* limits;                 // the shell's ulimit commands
        std::vector<std::string> options;   // wxr-host --option values
        std::int16_t said;                  // the message of the job; 0: none, a result
    } cases[] = {
        // The kept chain draws through more subroutines than an exchange file takes.
        {deep, "ulimit -S -s 1024", {}, err::TooManySubrs},
        {deep, "ulimit -s 1024", {}, err::TooManySubrs},
        {deep, "ulimit -S -s 1024 && ulimit -H -s 2048", {"HintReplace=drop"}, err::TooManySubrs},
        {deep, "ulimit -s 1024", {"HintReplace=paste"}, err::TooManySubrs},
        {deep, "ulimit -s 1024", {"Connections=yes", "PasteComposites=yes"}, err::TooManySubrs},
        // Pasted, the chain goes deeper than a glyph may paste.
        {deep, "ulimit -s 1024", {"PasteSubrs=yes", "HintReplace=paste"}, err::StackOverflow},
        // The hint chain's stems are merged into the replacing subroutines and walked for
        // each glyph.
        {hints, "ulimit -s 512", {}, 0},
        {hints, "ulimit -s 512", {"HintReplace=paste"}, 0},
        {hints, "ulimit -s 512", {"HintReplace=drop"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"/bin/sh", "-c", std::string(c.limits) + " && f=\"$1\" o=\"$2\" && shift 2 && exec \"$0\" import \"$f\" -o \"$o\" \"$@\"",
                                         kHost, c.font, out};
        std::string label = std::filesystem::path(c.font).filename().string() + ": " + c.limits;
        for (const std::string& o : c.options) {
            args.push_back("--option");
            args.push_back(o);
            label += " " + o;
        }
        RunResult r = test::Run(args, env(), 60000);
        EXPECT_FALSE(r.timedOut) << label;
        EXPECT_EQ(r.err.find("killed by signal"), std::string::npos) << label << "\n" << r.err;
        EXPECT_NE(r.out.find("WM_FILTER_RESULT"), std::string::npos) << label << "\n" << r.out << r.err;
        if (c.said != 0) {
            EXPECT_NE(r.err.find(std::string(LoadString(c.said))), std::string::npos) << label << "\n" << r.err;
        } else {
            EXPECT_EQ(r.exit, 0) << label << "\n" << r.err;
            EXPECT_TRUE(std::filesystem::is_regular_file(out)) << label;
        }
        std::filesystem::remove(out);
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << label;
    }
}

TEST_F(Faults, AChainOfHintSubroutinesWithStemsOfTheirOwnIsRefusedInsteadOfMergedForHours) {
    // Each subroutine of the chain gathers the stems of all below it, each merge walking the
    // rest of the chain: unbounded, that is hours of work. The job ends with the message on
    // too many subroutines, well within the test's time, and leaves nothing behind. Pasted,
    // the subroutines need no merge; the chain is deeper than a glyph may paste.
    const std::string font = dir.file("stems.pfb"), source = font + ".t1asm", out = dir.file("stems.wxr");
    std::ofstream(source) << DeepHintChainFontSource(true);
    ASSERT_EQ(test::Run({std::string(WXR_BINARY_DIR) + "/wxr-t1asm", "--pfb", "-o", font, source}, env()).exit, 0);
    for (bool paste : {false, true}) {
        std::vector<std::string> args = {kHost, "import", font, "-o", out};
        if (paste) args.insert(args.end(), {"--option", "PasteSubrs=yes"});
        RunResult r = test::Run(args, env(), 60000);
        ASSERT_FALSE(r.timedOut) << paste;
        EXPECT_NE(r.out.find("WM_FILTER_RESULT"), std::string::npos) << paste << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(std::string(LoadString(paste ? err::StackOverflow : err::TooManySubrs))), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
        std::filesystem::remove(out);
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << paste;
    }
}

TEST_F(Faults, FilterThatDiesIsReportedAndItsFilesRemoved) {
    std::string source = dir.file("slow.t1asm"), font = dir.file("slow.pfb");
    std::ofstream(source) << SlowFontSource();
    ASSERT_EQ(test::Run({std::string(WXR_BINARY_DIR) + "/wxr-t1asm", "--pfb", "-o", font, source}, env()).exit, 0);
    struct Case {
        int signal;
        int exit;
        const char* said;  // on stderr
        const char* answer;
    } cases[] = {
        {SIGKILL, 1, "wxr-host: the filter ended without an answer (killed by signal 9", nullptr},
        {SIGTERM, 1, nullptr, "WM_FILTER_RESULT 0"},   // taken as Cancel: answered, no file
        {SIGHUP, 1, nullptr, "WM_FILTER_RESULT 0"},
    };
    for (const Case& c : cases) {
        int out[2], err[2];
        ASSERT_EQ(::pipe(out), 0);
        ASSERT_EQ(::pipe(err), 0);
        pid_t hostPid = test::Spawn({kHost, "import", font, "--option", "PasteSubrs=yes"}, env(), out[1], err[1]);
        ::close(out[1]);
        ::close(err[1]);
        pid_t filter = -1;
        for (int i = 0; i < 500 && filter < 0; ++i, ::usleep(10000)) {
            bool started = false;
            for (const auto& f : ListDir(tmp())) started |= f.rfind("ZEZ", 0) == 0;
            if (started) filter = FilterOf(runtime(), hostPid);
        }
        ASSERT_GT(filter, 0) << c.signal;
        ::kill(filter, c.signal);
        bool timedOut = false;
        EXPECT_EQ(test::WaitFor(hostPid, 10000, &timedOut), c.exit) << c.signal;
        EXPECT_FALSE(timedOut);
        std::string said = ReadAll(err[0], 2000), lines = ReadAll(out[0], 1000);
        ::close(out[0]);
        ::close(err[0]);
        if (c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        if (c.answer) {
            EXPECT_NE(lines.find(c.answer), std::string::npos) << lines;
        } else {
            EXPECT_EQ(lines.find("WM_FILTER_RESULT"), std::string::npos) << lines;
        }
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.signal;
    }
}

TEST_F(Faults, ResidentFilterEndsCleanlyOnASignalBetweenJobs) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (const auto& f : ListDir(runtime())) ::unlink((runtime() + "/" + f).c_str());  // the last host's
        StandInHost h(runtime(), 0, false);
        ASSERT_NE(h.window, 0);
        pid_t filter = test::Spawn({kWxr, std::to_string(h.window), dir.file("missing.pfb")}, env(), -1, -1);
        EXPECT_EQ(h.next(), 's');
        EXPECT_EQ(h.next(), '0');
        ::usleep(100000);
        ASSERT_EQ(::waitpid(filter, nullptr, WNOHANG), 0) << "a resident filter stays after its job";
        ::kill(filter, sig);
        bool timedOut = false;
        EXPECT_EQ(test::WaitFor(filter, 5000, &timedOut), 0) << sig;
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(leftovers(), std::vector<std::string>{"window-" + std::to_string(h.window)}) << sig;
    }
}

TEST_F(Faults, ClosedOutputPipesAreOrdinaryErrors) {
    // The filter's stdout and stderr are pipes nobody reads any more.
    StandInHost h(runtime(), 0, false);
    ASSERT_NE(h.window, 0);
    int out[2], err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    ::close(out[0]);
    ::close(err[0]);
    pid_t filter = test::Spawn({kWxr, std::to_string(h.window), "@" + dir.file("missing.pfb")}, env(), out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    EXPECT_EQ(h.next(), 's');
    EXPECT_EQ(h.next(), '0') << "the filter died before its answer";
    EXPECT_EQ(test::WaitFor(filter, 5000), 0);
    EXPECT_EQ(leftovers(), std::vector<std::string>{"window-" + std::to_string(h.window)});
}

// What /proc tells of a process: its state letter, the signals pending for the whole
// process, and whether it has ended (gone, or a zombie).
struct ProcStatus {
    char state = '?';
    unsigned long long pending = 0;
    bool gone = false;
};
ProcStatus StatusOf(pid_t pid) {
    ProcStatus st;
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    if (!f) {
        st.gone = true;
        return st;
    }
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("State:", 0) == 0) st.state = line.find_first_not_of(" \t", 6) != std::string::npos
                                                        ? line[line.find_first_not_of(" \t", 6)]
                                                        : '?';
        if (line.rfind("ShdPnd:", 0) == 0) st.pending = std::stoull(line.substr(7), nullptr, 16);
    }
    st.gone = st.gone || st.state == 'Z' || st.state == 'X';
    return st;
}
// Waits, with a generous bound, until the process's status satisfies pred.
template <class Pred>
bool WaitForFilterState(pid_t pid, Pred pred) {
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!pred(StatusOf(pid))) {
        if (Clock::now() >= until) return false;
        ::usleep(1000);
    }
    return true;
}

TEST_F(Faults, InterruptsKeepEveryAnsweredResultAndLeaveNothing) {
    if (!NeedFont(kNimbus)) GTEST_SKIP();
    for (int interrupts : {1, 2}) {
        std::string outDir = dir.file("out" + std::to_string(interrupts));
        std::vector<std::string> args = {kHost, "session"};
        for (int i = 0; i < 300; ++i) args.push_back(kNimbus);
        args.insert(args.end(), {"-o", outDir});
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        pid_t hostPid = test::Spawn(args, env(), out[1], -1);
        ::close(out[1]);
        std::string text;
        while (text.find("WM_FILTER_RESULT /") == std::string::npos) {
            std::string more = ReadAll(out[0], 100);
            if (more.empty() && ::waitpid(hostPid, nullptr, WNOHANG) != 0) break;
            text += more;
        }
        // The filter is held still while the Ctrl-Cs reach the host, so that the second one
        // finds the session still waiting for its answer. Each Ctrl-C is sent once the host
        // has taken the one before (two sent at once would arrive as one): the first
        // stands as a pending SIGINT at the stopped filter, the second kills it.
        pid_t filter = FilterOf(runtime(), hostPid);
        ASSERT_GT(filter, 0);
        ::kill(filter, SIGSTOP);
        ASSERT_TRUE(WaitForFilterState(filter, [](const ProcStatus& st) { return st.state == 'T'; }));
        ::kill(hostPid, SIGINT);
        ASSERT_TRUE(WaitForFilterState(filter, [](const ProcStatus& st) { return st.pending & (1ull << (SIGINT - 1)); }))
            << "the host passes a Ctrl-C on to its filter";
        if (interrupts == 2) {
            ::kill(hostPid, SIGINT);
            ASSERT_TRUE(WaitForFilterState(filter, [](const ProcStatus& st) { return st.gone; }))
                << "the second Ctrl-C kills the filter";
        }
        ::kill(filter, SIGCONT);
        text += ReadAll(out[0], 20000);
        ::close(out[0]);
        EXPECT_EQ(test::WaitFor(hostPid, 20000), interrupts == 1 ? 1 : 130);
        std::size_t answered = 0;
        for (std::size_t at = 0; (at = text.find("WM_FILTER_RESULT /", at)) != std::string::npos; ++at) ++answered;
        EXPECT_GE(answered, 1u);
        EXPECT_EQ(ListDir(outDir).size(), answered) << "every answered result is kept";
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << interrupts;
    }
}

TEST_F(Faults, FailedMovesAreReportedCleanedUpAndTheOthersGoOn) {
    // Two fonts of the same name in different folders, and a target folder in which the
    // first name is taken by a directory.
    std::filesystem::create_directories(dir.file("a"));
    std::filesystem::create_directories(dir.file("b"));
    std::filesystem::copy_file(kSample, dir.file("a/x.pfb"));
    std::filesystem::copy_file(kSample, dir.file("b/x.pfb"));
    std::filesystem::copy_file(kSample, dir.file("b/y.pfb"));
    std::filesystem::create_directories(dir.file("out/y.wxr"));
    RunResult r = host({"session", dir.file("a/x.pfb"), dir.file("b/x.pfb"), dir.file("b/y.pfb"), "-o", dir.file("out")});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("x.wxr is taken by an earlier font of the session: " + dir.file("b/x.pfb") + " goes to " +
                         dir.file("out/x-2.wxr")),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("to " + dir.file("out/y.wxr") + ": "), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("out/x.wxr")));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("out/x-2.wxr")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("out/y.wxr")));
    // A target in a folder that does not exist.
    RunResult missing = host({"import", kSample, "-o", dir.file("nowhere/out.wxr")});
    EXPECT_EQ(missing.exit, 1);
    EXPECT_NE(missing.err.find("cannot move"), std::string::npos) << missing.err;
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(Faults, AFilterThatCannotStartIsReportedAndLeavesNothing) {
    std::string notRunnable = script("plain.txt", "");
    ::chmod(notRunnable.c_str(), 0600);
    const std::pair<std::string, const char*> cases[] = {{dir.file("no-such-filter"), "No such file or directory"},
                                                         {notRunnable, "Permission denied"}};
    for (const auto& [filter, why] : cases) {
        SCOPED_TRACE(filter);
        RunResult r = host({"import", kSample, "-o", dir.file("out.wxr")}, {"WXR_FILTER=" + filter});
        EXPECT_EQ(r.exit, 1);
        EXPECT_NE(r.err.find("wxr-host: cannot start " + filter + ": " + why), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.wxr")));
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

TEST_F(Faults, AResultReplacesAnExistingTargetAndNothingElse) {
    // On one file system the result takes the target's name: another name of the old
    // file keeps the old text, a link is replaced (its file untouched), and the old file
    // is not left behind among the exchange files.
    std::string victim = dir.file("victim.txt");
    std::ofstream(victim) << "keep me\n";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string keeps;  // a file that must still say "keep me"
    } cases[] = {
        {"a file with a second name",
         [&](const std::string& out) {
             std::ofstream(out) << "keep me\n";
             ASSERT_EQ(::link(out.c_str(), dir.file("second").c_str()), 0);
         },
         dir.file("second")},
        {"a link", [&](const std::string& out) { ASSERT_EQ(::symlink(victim.c_str(), out.c_str()), 0); }, victim},
    };
    RunResult want = host({"import", kSample, "-o", dir.file("want.wxr")});
    ASSERT_EQ(want.exit, 0) << want.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out = dir.file("out.wxr");
        std::filesystem::remove(out);
        c.make(out);
        RunResult r = host({"import", kSample, "-o", out});
        EXPECT_EQ(r.exit, 0) << r.err;
        struct stat st;
        ASSERT_EQ(::lstat(out.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(test::ReadFile(out), test::ReadFile(dir.file("want.wxr")));
        EXPECT_EQ(test::ReadFile(c.keeps), "keep me\n");
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

TEST_F(Faults, CopyAcrossFileSystemsNeverWritesThroughALink) {
    if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no memory file system";
    // The exchange files on /dev/shm, the target on the scratch directory's disk.
    std::string shmTmp = "/dev/shm/wxr-faults-" + std::to_string(::getpid());
    std::filesystem::create_directories(shmTmp);
    struct stat a, b;
    ASSERT_EQ(::stat(shmTmp.c_str(), &a), 0);
    ASSERT_EQ(::stat(dir.path().c_str(), &b), 0);
    if (a.st_dev == b.st_dev) GTEST_SKIP() << "one file system only";
    std::string victim = dir.file("victim.txt");
    std::ofstream(victim) << "keep me\n";
    std::string out = dir.file("out.wxr");
    ASSERT_EQ(::symlink(victim.c_str(), out.c_str()), 0);
    RunResult r = host({"import", kSample, "-o", out}, {"TMPDIR=" + shmTmp});
    EXPECT_EQ(r.exit, 0) << r.err;
    struct stat st;
    ASSERT_EQ(::lstat(out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link was replaced by the result";
    std::ifstream in(victim);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
    EXPECT_EQ(ListDir(shmTmp), std::vector<std::string>{});
    for (const auto& f : ListDir(dir.path())) EXPECT_EQ(f.find(".out.wxr."), std::string::npos) << f;
    std::filesystem::remove_all(shmTmp);
}

TEST_F(Faults, UnsafeRuntimeDirectoriesAreRefused) {
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;
        const char* said;
    } cases[] = {
        {"group-writable", 0770, 0, "group or others may write"},
        {"others may write", 0707, 0, "group or others may write"},
        {"owned by another user", 0700, 65534, "owned by another user"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(runtime());
        std::filesystem::create_directories(runtime());
        ASSERT_EQ(::chmod(runtime().c_str(), c.mode), 0);
        if (c.owner != 0) {
            if (::geteuid() != 0) continue;  // only root can give a directory away
            ASSERT_EQ(::chown(runtime().c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        }
        for (const auto& r : {host({"import", dir.file("m.pfb")}),
                              test::Run({kWxr, "123", dir.file("m.pfb")}, env())}) {
            EXPECT_EQ(r.exit, 1) << c.what;
            EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
        }
        EXPECT_EQ(ListDir(runtime()), std::vector<std::string>{}) << c.what;
    }
    std::filesystem::remove_all(runtime());
}

TEST_F(Faults, OptionBlockHandlesThatAreMissingShortOrNoFile) {
    ScopedEnv rt("WXR_RUNTIME_DIR", runtime().c_str());
    StandInHost h(runtime(), 0, false);
    ASSERT_NE(h.window, 0);
    GlobalHandle shortBlock = GlobalAllocShared(100, true);
    ASSERT_NE(shortBlock, 0);
    const std::string fifo = runtime() + "/block-9999";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& handle : std::vector<std::string>{"4711", std::to_string(shortBlock), "9999"}) {
        RunResult r = test::Run({kWxr, std::to_string(h.window), "@" + kSample, handle}, env(), 10000);
        EXPECT_FALSE(r.timedOut) << handle;
        EXPECT_EQ(r.exit, 0) << handle;
        EXPECT_EQ(h.next(), 's') << handle;
        EXPECT_EQ(h.next(), 'r') << handle << ": the job ran with the preferences";
    }
    EXPECT_EQ(GlobalBlockSize(shortBlock), -1) << "a short block is freed, not left behind";
    ::unlink(fifo.c_str());
    for (const auto& f : ListDir(tmp())) ::unlink((tmp() + "/" + f).c_str());  // the results
}

TEST_F(Faults, PeerOfAnotherUserIsNotServed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ScopedEnv rt("WXR_RUNTIME_DIR", runtime().c_str());
    int served = 0;
    Hwnd w = CreateMessageWindow([&](Hwnd, std::uint16_t, std::uint16_t, std::uint32_t) { return ++served; });
    ASSERT_NE(w, 0);
    // Let the other user reach the endpoint at all: only the credentials check is left.
    ::chmod(dir.path().c_str(), 0711);
    ::chmod(runtime().c_str(), 0711);
    ::chmod((runtime() + "/window-" + std::to_string(w)).c_str(), 0666);
    const std::string send =
        "import os, socket, struct, sys\n"
        "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
        "s.settimeout(3)\n"
        "try:\n"
        "    s.connect(sys.argv[1])\n"
        "except OSError:\n"
        "    sys.exit(2)\n"
        "try:\n"
        "    s.sendall(b'WXR1' + struct.pack('<HHI', 3080, 0, 0))\n"
        "    sys.exit(0 if len(s.recv(4)) == 4 else 1)\n"
        "except OSError:\n"
        "    sys.exit(1)\n";
    const std::string endpoint = runtime() + "/window-" + std::to_string(w);
    for (uid_t uid : {uid_t{65534}, uid_t{0}}) {
        pid_t child = ::fork();
        if (child == 0) {
            if (uid != 0 && ::setuid(uid) != 0) ::_exit(3);
            ::execl("/usr/bin/python3", "python3", "-c", send.c_str(), endpoint.c_str(), static_cast<char*>(nullptr));
            ::_exit(4);
        }
        int status = -1;
        for (int i = 0; i < 400 && ::waitpid(child, &status, WNOHANG) == 0; ++i) ServeMessages(10);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), uid == 0 ? 0 : 1) << uid << ": 2 means it could not connect at all";
    }
    EXPECT_EQ(served, 1);
    DestroyMessageWindow(w);
}

}  // namespace
}  // namespace wxr
