// Window endpoints under faults: idle peers, endpoints left by programs that died, names
// whose owner is alive but not listening, shared blocks that are no regular file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "support/host_env.h"
#include "platform/global_memory.h"
#include "platform/message_frame.h"
#include "platform/runtime_dir.h"
#include "platform/window.h"

namespace wxr {
namespace {

using hosttest::ListDir;
using hosttest::PrivateRuntime;
using Clock = std::chrono::steady_clock;

int ConnectTo(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(WindowFaults, IdlePeersDelayNoOtherMessage) {
    PrivateRuntime rt;
    int served = 0;
    Hwnd w = CreateMessageWindow([&](Hwnd, std::uint16_t, std::uint16_t, std::uint32_t) { return ++served; });
    ASSERT_NE(w, 0);
    const std::string endpoint = rt.path() + "/window-" + std::to_string(w);
    // Ten peers that connect and never send a byte, then one that sends its message.
    std::vector<int> idle;
    for (int i = 0; i < 10; ++i) idle.push_back(ConnectTo(endpoint));
    int sender = ConnectTo(endpoint);
    ASSERT_GE(sender, 0);
    auto frame = EncodeFrame({3080, 0, 0});
    ASSERT_EQ(::write(sender, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    auto start = Clock::now();
    while (served == 0 && Clock::now() - start < std::chrono::seconds(10)) ServeMessages(50);
    EXPECT_EQ(served, 1);
    // Each idle peer used to hold the window for two seconds in turn.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    unsigned char answer[kAnswerSize] = {};
    EXPECT_EQ(::read(sender, answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
    EXPECT_EQ(DecodeAnswer(answer), 1);
    for (int fd : idle) ::close(fd);
    ::close(sender);
    DestroyMessageWindow(w);
}

TEST(WindowFaults, OnlyEndpointsWithoutAnOwnerAreRemoved) {
    PrivateRuntime rt;
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    pid_t child = ::fork();
    if (child == 0) {
        Hwnd h = CreateMessageWindow([](Hwnd, std::uint16_t, std::uint16_t, std::uint32_t) { return 0; });
        (void)!::write(toParent[1], &h, sizeof h);
        char c;
        (void)!::read(toChild[0], &c, 1);  // holds its window, never serving it, until told
        ::_exit(0);
    }
    Hwnd h = 0;
    ASSERT_EQ(::read(toParent[0], &h, sizeof h), static_cast<ssize_t>(sizeof h));
    ASSERT_NE(h, 0);
    const std::string name = "window-" + std::to_string(h);
    // Alive (even when it does not serve): never taken for a dead endpoint.
    EXPECT_FALSE(RemoveDeadWindow(h));
    EXPECT_EQ(ListDir(rt.path()), std::vector<std::string>{name});
    EXPECT_EQ(WindowOwner(h), child);
    // Killed: its endpoint stays behind until removed.
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(ListDir(rt.path()), std::vector<std::string>{name});
    EXPECT_FALSE(IsWindowAlive(h));
    EXPECT_TRUE(RemoveDeadWindow(h));
    EXPECT_EQ(ListDir(rt.path()), std::vector<std::string>{});
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

TEST(WindowFaults, BlocksOpenOnlyAsRegularFiles) {
    PrivateRuntime rt;
    ASSERT_FALSE(RuntimeDirectory().empty());
    // A FIFO and a directory named like blocks: nothing waits, nothing is read or written.
    ASSERT_EQ(::mkfifo((rt.path() + "/block-100").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((rt.path() + "/block-200").c_str(), 0700), 0);
    char buf[16] = {};
    for (GlobalHandle h : {GlobalHandle{100}, GlobalHandle{200}, GlobalHandle{300}}) {
        auto start = Clock::now();
        EXPECT_EQ(GlobalReadBlock(h, buf, sizeof buf), -1) << h;
        EXPECT_FALSE(GlobalWriteBlock(h, buf, sizeof buf)) << h;
        EXPECT_EQ(GlobalBlockSize(h), -1) << h;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << h;
    }
}

}  // namespace
}  // namespace wxr
