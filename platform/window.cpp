// Windows between programs: each window of this program is a listening Unix-domain
// stream socket "window-<handle>" in the runtime directory. A message is one
// connection: the sender writes a 12-byte frame and waits for the 4-byte result the
// receiver's handler returned. Only peers of this user are served.
#include "platform/window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime_dir.h"

namespace wxr {

namespace {

constexpr std::size_t kFrameSize = 12;
constexpr unsigned char kMagic[4] = {'W', 'X', 'R', '1'};
constexpr int kFrameWaitMs = 2000;  // a connected sender writes its frame at once

struct OwnWindow {
    Hwnd hwnd = 0;
    int fd = -1;
    std::string path;
    MessageHandler handler;
};

// The windows this program owns (platform state, not job state).
struct Registry {
    std::vector<OwnWindow> windows;
    ~Registry() {
        for (auto& w : windows) {
            ::close(w.fd);
            ::unlink(w.path.c_str());
        }
    }
    OwnWindow* find(Hwnd h) {
        for (auto& w : windows)
            if (w.hwnd == h) return &w;
        return nullptr;
    }
};

Registry& Windows() {
    static Registry r;
    return r;
}

std::string WindowPath(const std::string& dir, Hwnd h) { return dir + "/window-" + std::to_string(h); }

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

bool WriteAll(int fd, const unsigned char* p, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::send(fd, p + done, n - done, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

// Reads exactly n bytes; waitMs < 0 waits without limit. False on end, error or timeout.
bool ReadAll(int fd, unsigned char* p, std::size_t n, int waitMs) {
    std::size_t done = 0;
    while (done < n) {
        pollfd pfd{fd, POLLIN, 0};
        int r = ::poll(&pfd, 1, waitMs);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        ssize_t got = ::recv(fd, p + done, n - done, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Connects to the window's endpoint; -1 when it does not answer.
int Connect(Hwnd to, bool nonBlocking, int* err = nullptr) {
    std::string dir = RuntimeDirectory();
    sockaddr_un addr;
    if (dir.empty() || !FillAddress(WindowPath(dir, to), addr)) {
        if (err) *err = ENOENT;
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) {
        if (err) *err = errno;
        return -1;
    }
    int r;
    do r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        if (err) *err = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Accepts one connection on a window's endpoint and serves its message.
// Returns true when a message was handled.
bool ServeConnection(Hwnd hwnd, int listenFd) {
    int c = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return false;
    bool served = false;
    unsigned char f[kFrameSize];
    if (PeerIsSameUser(c) && ReadAll(c, f, kFrameSize, kFrameWaitMs) &&
        std::memcmp(f, kMagic, 4) == 0) {
        auto msg = static_cast<std::uint16_t>(f[4] | f[5] << 8);
        auto wParam = static_cast<std::uint16_t>(f[6] | f[7] << 8);
        std::uint32_t lParam = std::uint32_t{f[8]} | std::uint32_t{f[9]} << 8 |
                               std::uint32_t{f[10]} << 16 | std::uint32_t{f[11]} << 24;
        std::int32_t result = 0;
        if (OwnWindow* w = Windows().find(hwnd)) {
            MessageHandler handler = w->handler;  // the handler may destroy its window
            if (handler) result = handler(hwnd, msg, wParam, lParam);
        }
        auto u = static_cast<std::uint32_t>(result);
        unsigned char reply[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                  static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
        WriteAll(c, reply, sizeof reply);
        served = true;
    }
    ::close(c);
    return served;
}

// Waits up to timeoutMs (-1: no limit) for messages to this program's windows and
// for extraFd (when >= 0) to become readable; serves the messages that came.
// Returns the number served; *extraReady tells whether extraFd is readable.
int ServeOnce(int timeoutMs, int extraFd, bool* extraReady) {
    std::vector<pollfd> fds;
    std::vector<Hwnd> owners;
    for (const auto& w : Windows().windows) {
        fds.push_back({w.fd, POLLIN, 0});
        owners.push_back(w.hwnd);
    }
    if (extraFd >= 0) fds.push_back({extraFd, POLLIN, 0});
    if (extraReady) *extraReady = false;
    if (fds.empty()) return 0;
    int r = ::poll(fds.data(), fds.size(), timeoutMs);
    if (r <= 0) return 0;
    // The awaited answer comes first: a message that arrived together with it was
    // sent after it, so it belongs to the time after the send.
    if (extraFd >= 0 && fds.back().revents != 0) {
        if (extraReady) *extraReady = true;
        return 0;
    }
    int served = 0;
    for (std::size_t i = 0; i < owners.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        OwnWindow* w = Windows().find(owners[i]);
        if (w && w->fd == fds[i].fd && ServeConnection(owners[i], fds[i].fd)) ++served;
    }
    return served;
}

}  // namespace

Hwnd CreateMessageWindow(MessageHandler handler) {
    std::string dir = RuntimeDirectory();
    if (dir.empty()) return 0;
    for (int attempt = 0; attempt < 256; ++attempt) {
        Hwnd h = RandomHandle();
        if (Windows().find(h)) continue;
        std::string path = WindowPath(dir, h);
        sockaddr_un addr;
        if (!FillAddress(path, addr)) return 0;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return 0;
        int r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        int bindErr = r == 0 ? 0 : errno;
        if (r != 0 && bindErr == EADDRINUSE) {
            // A socket file nobody listens on is a window that is gone: reuse its name.
            int err = 0;
            int probe = Connect(h, true, &err);
            if (probe >= 0) ::close(probe);
            if (probe < 0 && err == ECONNREFUSED && ::unlink(path.c_str()) == 0) {
                r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
                bindErr = r == 0 ? 0 : errno;
            }
        }
        if (r != 0) {
            ::close(fd);
            if (bindErr == EADDRINUSE) continue;
            return 0;
        }
        ::chmod(path.c_str(), 0600);
        if (::listen(fd, 64) != 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return 0;
        }
        Windows().windows.push_back({h, fd, path, std::move(handler)});
        return h;
    }
    return 0;
}

void DestroyMessageWindow(Hwnd hwnd) {
    auto& ws = Windows().windows;
    for (auto it = ws.begin(); it != ws.end(); ++it) {
        if (it->hwnd != hwnd) continue;
        ::close(it->fd);
        ::unlink(it->path.c_str());
        ws.erase(it);
        return;
    }
}

bool IsWindowAlive(Hwnd hwnd) {
    if (hwnd == 0) return false;
    if (Windows().find(hwnd)) return true;
    int err = 0;
    int fd = Connect(hwnd, true, &err);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return err == EAGAIN;  // the endpoint's queue is full: it exists but is busy
}

std::optional<std::int32_t> TrySendWindowMessage(Hwnd to, std::uint16_t msg, std::uint16_t wParam,
                                                 std::uint32_t lParam, int timeoutMs) {
    if (to == 0) return std::nullopt;
    if (OwnWindow* w = Windows().find(to)) {
        MessageHandler handler = w->handler;
        return handler ? handler(to, msg, wParam, lParam) : 0;
    }
    int fd = Connect(to, false);
    if (fd < 0) return std::nullopt;
    unsigned char f[kFrameSize] = {kMagic[0], kMagic[1], kMagic[2], kMagic[3],
                                   static_cast<unsigned char>(msg), static_cast<unsigned char>(msg >> 8),
                                   static_cast<unsigned char>(wParam), static_cast<unsigned char>(wParam >> 8),
                                   static_cast<unsigned char>(lParam), static_cast<unsigned char>(lParam >> 8),
                                   static_cast<unsigned char>(lParam >> 16), static_cast<unsigned char>(lParam >> 24)};
    if (!PeerIsSameUser(fd) || !WriteAll(fd, f, kFrameSize)) {
        ::close(fd);
        return std::nullopt;
    }
    // Wait for the answer, serving the messages sent meanwhile to our own windows.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ::close(fd);
                return std::nullopt;
            }
            wait = static_cast<int>(left.count());
        }
        bool ready = false;
        ServeOnce(wait, fd, &ready);
        if (!ready) continue;
        unsigned char reply[4];
        bool ok = ReadAll(fd, reply, sizeof reply, kFrameWaitMs);
        ::close(fd);
        if (!ok) return std::nullopt;
        return static_cast<std::int32_t>(std::uint32_t{reply[0]} | std::uint32_t{reply[1]} << 8 |
                                         std::uint32_t{reply[2]} << 16 | std::uint32_t{reply[3]} << 24);
    }
}

std::int32_t SendWindowMessage(Hwnd to, std::uint16_t msg, std::uint16_t wParam, std::uint32_t lParam) {
    return TrySendWindowMessage(to, msg, wParam, lParam).value_or(0);
}

void FlushPendingMessages() {
    while (ServeOnce(0, -1, nullptr) > 0) {
    }
}

bool ServeMessages(int timeoutMs) { return ServeOnce(timeoutMs, -1, nullptr) > 0; }

}  // namespace wxr
