// One connection for the messages of a session: a sender keeps its connection to a window
// while the receiver says it keeps it too, and falls back to a connection per message for a
// receiver that closes after each answer; a receiver serves a sender that connects per
// message as well as one that stays.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "support/host_env.h"
#include "platform/message_frame.h"
#include "platform/runtime_dir.h"
#include "platform/window.h"

namespace wxr {
namespace {

using hosttest::PrivateRuntime;

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    return addr;
}

bool ReadExactly(int fd, unsigned char* p, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 5000) != 1) return false;
        ssize_t got = ::recv(fd, p + done, n - done, 0);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// A window endpoint served by plain socket calls in a thread of its own, as another
// program built to the same frames would serve it: it answers each message with twice its
// number, and either keeps the connection (with the mark after the answer) or closes it
// after each answer. It counts the connections it accepted.
class PlainReceiver {
public:
    PlainReceiver(const std::string& runtime, Hwnd hwnd, bool keeps, int messages) : keeps_(keeps) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr = AddressOf(runtime + "/window-" + std::to_string(hwnd));
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 8) == 0;
        thread_ = std::thread([this, messages] { serve(messages); });
    }
    ~PlainReceiver() {
        thread_.join();
        ::close(fd_);
    }
    bool ok() const { return ok_; }
    int accepted() const { return accepted_; }

private:
    void serve(int messages) {
        int served = 0;
        while (ok_ && served < messages) {
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, 5000) != 1) return;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            ++accepted_;
            unsigned char frame[kMessageFrameSize];
            while (served < messages && ReadExactly(c, frame, sizeof frame)) {
                auto f = DecodeFrame(frame, sizeof frame);
                auto answer = EncodeAnswer(f ? f->msg * 2 : -1);
                unsigned char reply[8];
                std::memcpy(reply, answer.data(), 4);
                std::memcpy(reply + 4, "KEEP", 4);
                ++served;
                if (::send(c, reply, keeps_ ? 8 : 4, MSG_NOSIGNAL) < 0 || !keeps_) break;
            }
            ::close(c);
        }
    }

    bool keeps_;
    int fd_ = -1;
    bool ok_ = false;
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

TEST(KeptConnections, ASenderStaysConnectedOnlyToAReceiverThatSaysItStaysToo) {
    struct Case {
        const char* what;
        bool keeps;
        int connections;   // for four messages
    };
    const Case cases[] = {{"a receiver that keeps the connection", true, 1},
                          {"a receiver that closes after each answer", false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateRuntime rt;
        ASSERT_FALSE(RuntimeDirectory().empty());
        const Hwnd hwnd = static_cast<Hwnd>(4000 + (&c - cases));
        PlainReceiver receiver(rt.path(), hwnd, c.keeps, 4);
        ASSERT_TRUE(receiver.ok());
        for (std::uint16_t msg = 1; msg <= 4; ++msg)
            EXPECT_EQ(TrySendWindowMessage(hwnd, msg, 0, 0), std::optional<std::int32_t>(msg * 2)) << msg;
        EXPECT_EQ(receiver.accepted(), c.connections);
    }
}

TEST(KeptConnections, AReceiverServesSendersThatConnectPerMessageAndOnesThatStay) {
    PrivateRuntime rt;
    int served = 0;
    Hwnd w = CreateMessageWindow([&](Hwnd, std::uint16_t msg, std::uint16_t, std::uint32_t) {
        ++served;
        return std::int32_t{msg} + 1;
    });
    ASSERT_NE(w, 0);
    const std::string endpoint = rt.path() + "/window-" + std::to_string(w);
    // 200 senders one after the other, each with one message on a connection of its own
    // that it closes after its answer (more than the receiver holds connections waiting).
    constexpr int kSenders = 200;
    std::atomic<int> answered{0};
    std::thread perMessage([&] {
        for (int i = 0; i < kSenders; ++i) {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr = AddressOf(endpoint);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) break;
            auto frame = EncodeFrame({static_cast<std::uint16_t>(i), 0, 0});
            unsigned char answer[kAnswerSize];
            if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size()) &&
                ReadExactly(fd, answer, sizeof answer) && DecodeAnswer(answer) == i + 1)
                ++answered;
            ::close(fd);
        }
    });
    // One sender that stays: all its messages on one connection.
    std::atomic<int> stayed{0};
    std::thread staying([&] {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr = AddressOf(endpoint);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
        for (int i = 0; i < 20; ++i) {
            auto frame = EncodeFrame({static_cast<std::uint16_t>(1000 + i), 0, 0});
            unsigned char reply[kAnswerSize + 4];
            if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()) ||
                !ReadExactly(fd, reply, sizeof reply) || DecodeAnswer(reply) != 1001 + i ||
                std::memcmp(reply + kAnswerSize, "KEEP", 4) != 0)
                break;
            ++stayed;
        }
        ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    while (served < kSenders + 20 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        ServeMessages(50);
    perMessage.join();
    staying.join();
    EXPECT_EQ(answered, kSenders);
    EXPECT_EQ(stayed, 20);
    EXPECT_EQ(served, kSenders + 20);
    DestroyMessageWindow(w);
}

}  // namespace
}  // namespace wxr
