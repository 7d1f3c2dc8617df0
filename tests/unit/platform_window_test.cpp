// Windows between programs: endpoints, the message round trip across processes with
// re-entrant serving, refusal of other users, and senders that never hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "support/host_env.h"
#include "platform/runtime_dir.h"
#include "platform/window.h"

namespace wxr {
namespace {

// The descriptors this process has open.
std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

using hosttest::PrivateRuntime;
using Clock = std::chrono::steady_clock;
using Msg = std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>;

long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Runs body in a child process; its result is the exit code.
pid_t Fork(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

int WaitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child that owns one window with the given handler and serves it until message 999
// (or 10 s); it reports its window's handle through the returned pipe end.
struct ChildWindow {
    pid_t pid = -1;
    Hwnd hwnd = 0;
};
ChildWindow StartChildWindow(const std::function<std::int32_t(std::uint16_t, std::uint16_t, std::uint32_t)>& handler) {
    int p[2];
    if (::pipe(p) != 0) return {};
    pid_t pid = Fork([&] {
        ::close(p[0]);
        bool done = false;
        Hwnd h = CreateMessageWindow([&](Hwnd, std::uint16_t m, std::uint16_t w, std::uint32_t l) {
            if (m == 999) done = true;
            return handler(m, w, l);
        });
        if (::write(p[1], &h, sizeof h) != sizeof h) return 9;
        auto start = Clock::now();
        while (!done && ElapsedMs(start) < 10000) ServeMessages(100);
        DestroyMessageWindow(h);
        return 0;
    });
    ::close(p[1]);
    Hwnd h = 0;
    if (::read(p[0], &h, sizeof h) != sizeof h) h = 0;
    ::close(p[0]);
    return {pid, h};
}

TEST(Windows, OwnWindowLivesUntilDestroyed) {
    PrivateRuntime rt;
    std::vector<Msg> got;
    Hwnd h = CreateMessageWindow([&](Hwnd self, std::uint16_t m, std::uint16_t w, std::uint32_t l) {
        got.emplace_back(m, w, l);
        return static_cast<std::int32_t>(self) + 1;
    });
    ASSERT_NE(h, 0);
    std::string path = rt.path() + "/window-" + std::to_string(h);
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(IsWindowAlive(h));
    EXPECT_EQ(SendWindowMessage(h, 3081, 7, 0x10002), h + 1);  // to itself: the handler runs at once
    EXPECT_EQ(got, (std::vector<Msg>{{3081, 7, 0x10002}}));
    DestroyMessageWindow(h);
    EXPECT_FALSE(IsWindowAlive(h));
    EXPECT_EQ(::lstat(path.c_str(), &st), -1);
    EXPECT_FALSE(TrySendWindowMessage(h, 1, 0, 0).has_value());
    EXPECT_EQ(SendWindowMessage(h, 1, 0, 0), 0);
}

TEST(Windows, HandleZeroAndAbsentOrStaleEndpointsAreNoWindows) {
    PrivateRuntime rt;
    ASSERT_FALSE(RuntimeDirectory().empty());
    EXPECT_FALSE(IsWindowAlive(0));
    EXPECT_FALSE(IsWindowAlive(4242));
    // A socket file nobody listens on any more (its program ended without cleaning up).
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = rt.path() + "/window-4242";
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    EXPECT_TRUE(IsWindowAlive(4242));
    ::close(fd);
    EXPECT_FALSE(IsWindowAlive(4242));
    auto start = Clock::now();
    EXPECT_FALSE(TrySendWindowMessage(4242, 1, 2, 3).has_value());
    EXPECT_LT(ElapsedMs(start), 1000);
}

TEST(Windows, RoundTripAcrossProgramsServesOwnWindowsWhileWaiting) {
    PrivateRuntime rt;
    // The child answers message 100 by first sending 200 to the window named in wParam:
    // our send must serve that while it waits, as the host serves WM_FILTER_STARTED and
    // WM_FILTER_RESULT during its own WM_FILTER_IMPORT.
    ChildWindow child = StartChildWindow([](std::uint16_t m, std::uint16_t w, std::uint32_t l) -> std::int32_t {
        if (m == 100) return SendWindowMessage(w, 200, 5, 0xDEADBEEF) + static_cast<std::int32_t>(l);
        if (m == 101) return -70000;
        return 0;
    });
    ASSERT_NE(child.hwnd, 0);
    EXPECT_TRUE(IsWindowAlive(child.hwnd));
    std::vector<Msg> got;
    Hwnd mine = CreateMessageWindow([&](Hwnd, std::uint16_t m, std::uint16_t w, std::uint32_t l) {
        got.emplace_back(m, w, l);
        return 41;
    });
    ASSERT_NE(mine, 0);
    auto r = TrySendWindowMessage(child.hwnd, 100, mine, 1);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, 42);
    EXPECT_EQ(got, (std::vector<Msg>{{200, 5, 0xDEADBEEF}}));
    EXPECT_EQ(SendWindowMessage(child.hwnd, 101, 0, 0), -70000);  // the whole 32-bit result travels
    SendWindowMessage(child.hwnd, 999, 0, 0);
    EXPECT_EQ(WaitExit(child.pid), 0);
    DestroyMessageWindow(mine);
}

TEST(Windows, AProbesConnectionCarriesTheNextMessageOrMakesWayForANewOne) {
    PrivateRuntime rt;
    ChildWindow child = StartChildWindow([](std::uint16_t m, std::uint16_t w, std::uint32_t) -> std::int32_t {
        return m == 999 ? 0 : m * 10 + w;
    });
    ASSERT_NE(child.hwnd, 0);
    struct Case {
        const char* what;
        int waitMs;  // between the probe and the send; the receiver drops a silent connection after 2 s
    } cases[] = {{"at once", 0}, {"after the receiver gave it up", 2300}};
    const std::size_t openBefore = OpenDescriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowProbe probe = ProbeWindow(child.hwnd, true);
        EXPECT_TRUE(probe.alive);
        EXPECT_EQ(probe.owner, child.pid);
        ASSERT_GE(probe.connection, 0);
        if (c.waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.waitMs));
        SendOptions o;
        o.connection = probe.connection;
        o.peer = child.pid;
        EXPECT_EQ(TrySendWindowMessage(child.hwnd, 7, 3, 0, o), std::optional<std::int32_t>(73));
        // The send took the connection over: it stays as the one connection kept to that
        // window, for the next message there, or was closed; none is left over.
        EXPECT_LE(OpenDescriptors(), openBefore + 1) << "the send keeps one connection to the window at most";
        EXPECT_EQ(TrySendWindowMessage(child.hwnd, 8, 1, 0), std::optional<std::int32_t>(81));
        EXPECT_LE(OpenDescriptors(), openBefore + 1);
    }
    // A kept connection that no message uses is closed by its drop.
    WindowProbe unused = ProbeWindow(child.hwnd, true);
    ASSERT_GE(unused.connection, 0);
    DropWindowConnection(unused.connection);
    EXPECT_EQ(::fcntl(unused.connection, F_GETFD), -1);
    EXPECT_EQ(ProbeWindow(child.hwnd).connection, -1);  // only kept when asked
    SendWindowMessage(child.hwnd, 999, 0, 0);
    EXPECT_EQ(WaitExit(child.pid), 0);
}

TEST(Windows, ReceiverThatEndsDuringTheSendDoesNotHangTheSender) {
    PrivateRuntime rt;
    ChildWindow child = StartChildWindow([](std::uint16_t m, std::uint16_t, std::uint32_t) -> std::int32_t {
        if (m == 1) ::_exit(3);  // the program dies inside its handler, socket file left behind
        return 0;
    });
    ASSERT_NE(child.hwnd, 0);
    auto start = Clock::now();
    EXPECT_FALSE(TrySendWindowMessage(child.hwnd, 1, 0, 0).has_value());
    EXPECT_LT(ElapsedMs(start), 3000);
    EXPECT_EQ(WaitExit(child.pid), 3);
    EXPECT_FALSE(IsWindowAlive(child.hwnd));
}

TEST(Windows, FlushAndServeWaitOnlyAsTold) {
    PrivateRuntime rt;
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    // The child learns our window only after the fork, so it holds no window of its own.
    pid_t pid = Fork([&] {
        Hwnd to = 0;
        if (::read(p[0], &to, sizeof to) != sizeof to) return 9;
        return SendWindowMessage(to, 300, 1, 2) == 77 ? 0 : 1;
    });
    std::vector<Msg> got;
    Hwnd mine = CreateMessageWindow([&](Hwnd, std::uint16_t m, std::uint16_t w, std::uint32_t l) {
        got.emplace_back(m, w, l);
        return 77;
    });
    ASSERT_NE(mine, 0);
    auto start = Clock::now();
    FlushPendingMessages();
    EXPECT_LT(ElapsedMs(start), 100);
    EXPECT_TRUE(got.empty());
    start = Clock::now();
    EXPECT_FALSE(ServeMessages(200));
    EXPECT_GE(ElapsedMs(start), 150);
    ASSERT_EQ(::write(p[1], &mine, sizeof mine), static_cast<ssize_t>(sizeof mine));
    // The child's message is served by a flush once it is waiting.
    start = Clock::now();
    while (got.empty() && ElapsedMs(start) < 5000) {
        ::usleep(20000);
        FlushPendingMessages();
    }
    EXPECT_EQ(got, (std::vector<Msg>{{300, 1, 2}}));
    EXPECT_EQ(WaitExit(pid), 0);
    ::close(p[0]);
    ::close(p[1]);
    DestroyMessageWindow(mine);
}

TEST(Windows, PeersOfAnotherUserAreRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "a peer of another user needs root to be made";
    PrivateRuntime rt;
    ASSERT_FALSE(RuntimeDirectory().empty());
    ASSERT_EQ(::chmod(rt.path().c_str(), 0711), 0);  // let the other user reach the socket by name
    ASSERT_EQ(::chmod(rt.scratch().path().c_str(), 0711), 0);
    int calls = 0;
    Hwnd mine = CreateMessageWindow([&](Hwnd, std::uint16_t, std::uint16_t, std::uint32_t) {
        ++calls;
        return 5;
    });
    ASSERT_NE(mine, 0);
    std::string path = rt.path() + "/window-" + std::to_string(mine);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    for (bool otherUser : {false, true}) {
        calls = 0;
        // A raw client: connects, writes one message frame and reads the answer.
        pid_t pid = Fork([&] {
            if (otherUser && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 8;
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strcpy(addr.sun_path, path.c_str());
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 2;
            const unsigned char frame[12] = {'W', 'X', 'R', '1', 0x09, 0x0C, 0, 0, 0, 0, 0, 0};
            ::signal(SIGPIPE, SIG_IGN);  // a refusing server may close before the frame is written
            if (::write(fd, frame, sizeof frame) != sizeof frame) return 0;
            unsigned char reply[4];
            return ::read(fd, reply, sizeof reply) == 4 ? 1 : 0;  // 0: refused without an answer
        });
        int status = 0;
        auto start = Clock::now();
        while (::waitpid(pid, &status, WNOHANG) == 0 && ElapsedMs(start) < 5000) ServeMessages(50);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), otherUser ? 0 : 1) << "other user: " << otherUser;
        EXPECT_EQ(calls, otherUser ? 0 : 1) << "other user: " << otherUser;
    }
    DestroyMessageWindow(mine);
}

}  // namespace
}  // namespace wxr
