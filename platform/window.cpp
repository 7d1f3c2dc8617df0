// Windows between programs: each window of this program is a listening Unix-domain
// stream socket "window-<handle>" in the runtime directory. The sender writes a 12-byte
// frame and waits for the 4-byte result the receiver's handler returned. Only peers of
// this user are served, their credentials checked when the connection is made.
//
// A connection serves more than one message: the receiver answers with the result and a
// mark that it keeps the connection for the sender's next message to that window, and
// the sender keeps it for that (one connection each way for a session of jobs instead of
// one per message). A sender that closes after its answer, as one that connects per
// message does, is served just the same; a sender that gets no mark closes.
//
// A handle is claimed by binding an abstract socket named after the runtime directory and
// the handle: the kernel makes that bind atomic and releases it when its owner ends, so a
// socket file left by a program that died can be replaced without racing a live owner.
// Connections are read without blocking and served in the order their frames complete:
// one peer that connects and sends nothing delays no other.
#include "platform/window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/leftovers.h"
#include "platform/message_frame.h"
#include "platform/runtime_dir.h"

namespace wxr {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrameWaitMs = 2000;    // a connected sender writes its frame at once
constexpr int kConnectWaitMs = 5000;  // a receiver whose queue stays full is not there
constexpr std::size_t kMaxPending = 128;

struct OwnWindow {
    Hwnd hwnd = 0;
    int fd = -1;
    int claim = -1;
    pid_t peer = 0;
    std::string path;
    MessageHandler handler;
};

// A connection accepted whose frame has not come in full yet. One kept after an answer
// waits for its sender's next frame without a limit until the frame's first byte comes.
struct Pending {
    int fd = -1;
    Hwnd hwnd = 0;
    unsigned char frame[kMessageFrameSize] = {};
    std::size_t got = 0;
    Clock::time_point deadline;
};

// A connection this program keeps to another program's window, for its next message
// there; peer is the process the credentials named when it was made.
struct Link {
    Hwnd to = 0;
    int fd = -1;
    pid_t peer = 0;
};

// The mark after an answer: the receiver keeps the connection for the next message.
constexpr unsigned char kKeepMark[4] = {'K', 'E', 'E', 'P'};

// The windows this program owns (platform state, not job state).
// A connection ProbeWindow kept open, and since when.
struct Kept {
    int fd = -1;
    Clock::time_point since;
};

struct Registry {
    std::vector<OwnWindow> windows;
    std::vector<Pending> pending;
    std::vector<Kept> kept;
    std::vector<Link> links;
    ~Registry() {
        for (auto& l : links) ::close(l.fd);
        for (auto& k : kept) ::close(k.fd);
        for (auto& p : pending) ::close(p.fd);
        for (auto& w : windows) {
            ::close(w.fd);
            ::unlink(w.path.c_str());
            ::close(w.claim);
        }
    }
    OwnWindow* find(Hwnd h) {
        for (auto& w : windows)
            if (w.hwnd == h) return &w;
        return nullptr;
    }
    void dropPending(int fd) {
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->fd == fd) {
                ::close(it->fd);
                pending.erase(it);
                return;
            }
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

// Binds the abstract claim of handle h in dir; -1 when another process holds it.
int Claim(const std::string& dir, Hwnd h) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) return -1;
    std::string name = "wxr-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + "-window-" +
                       std::to_string(h);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (name.size() + 1 >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());  // sun_path[0] = 0: abstract
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool PeerCredentials(int fd, ucred& cred) {
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
}

bool PeerAllowed(int fd, pid_t peer) {
    ucred cred{};
    return PeerCredentials(fd, cred) && cred.uid == ProgramUser() && (peer == 0 || cred.pid == peer);
}

int MsLeft(Clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Writes all n bytes before the deadline; false on error or when time is up.
bool WriteAll(int fd, const unsigned char* p, std::size_t n, Clock::time_point until) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::send(fd, p + done, n - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd, POLLOUT, 0};
            int left = MsLeft(until);
            if (left == 0 || ::poll(&pfd, 1, left) == 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// Reads exactly n bytes before the deadline. False on end, error or timeout.
bool ReadAll(int fd, unsigned char* p, std::size_t n, Clock::time_point until) {
    std::size_t done = 0;
    while (done < n) {
        pollfd pfd{fd, POLLIN, 0};
        int r = ::poll(&pfd, 1, MsLeft(until));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        ssize_t got = ::recv(fd, p + done, n - done, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Connects to the window's endpoint within the connection bound; -1 when it does not
// answer (*err: why; EAGAIN when its queue stayed full).
int Connect(Hwnd to, int* err = nullptr, int waitMs = kConnectWaitMs) {
    std::string dir = RuntimeDirectory();
    sockaddr_un addr;
    if (dir.empty() || !FillAddress(WindowPath(dir, to), addr)) {
        if (err) *err = ENOENT;
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (err) *err = errno;
        return -1;
    }
    auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
        int e = errno;
        if (e == EINTR) continue;
        if (e == EAGAIN && MsLeft(until) > 0) {
            ::usleep(2000);  // the receiver's queue is full: it takes connections as it can
            continue;
        }
        if (err) *err = e;
        ::close(fd);
        return -1;
    }
}

// Accepts every connection waiting on a window's endpoint.
void AcceptAll(const OwnWindow& w) {
    auto& reg = Windows();
    for (int i = 0; i < 64; ++i) {
        int c = ::accept4(w.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0) return;
        if (!PeerAllowed(c, w.peer)) {
            ::close(c);
            continue;
        }
        if (reg.pending.size() >= kMaxPending) {  // the oldest has waited longest: let it go
            ::close(reg.pending.front().fd);
            reg.pending.erase(reg.pending.begin());
        }
        Pending p;
        p.fd = c;
        p.hwnd = w.hwnd;
        p.deadline = Clock::now() + std::chrono::milliseconds(kFrameWaitMs);
        reg.pending.push_back(p);
    }
}

// Reads what a pending connection has sent; serves its message once the frame is whole.
// Returns true when a message was handled.
bool ReadPending(int fd) {
    auto& reg = Windows();
    auto it = std::find_if(reg.pending.begin(), reg.pending.end(), [&](const Pending& p) { return p.fd == fd; });
    if (it == reg.pending.end()) return false;
    ssize_t got = ::recv(fd, it->frame + it->got, kMessageFrameSize - it->got, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (got <= 0) {
        reg.dropPending(fd);
        return false;
    }
    if (it->got == 0) it->deadline = Clock::now() + std::chrono::milliseconds(kFrameWaitMs);
    it->got += static_cast<std::size_t>(got);
    if (it->got < kMessageFrameSize) return false;
    auto frame = DecodeFrame(it->frame, it->got);
    Hwnd hwnd = it->hwnd;
    reg.pending.erase(it);  // the connection is served now; fd stays open until answered
    if (!frame) {
        ::close(fd);
        return false;
    }
    std::int32_t result = 0;
    if (OwnWindow* w = reg.find(hwnd)) {
        MessageHandler handler = w->handler;  // the handler may destroy its window
        if (handler) result = handler(hwnd, frame->msg, frame->wParam, frame->lParam);
    }
    // The answer, and when the window is still there the mark that the connection stays
    // for the sender's next message: both in one write, so that they arrive together.
    const bool keep = reg.find(hwnd) != nullptr && reg.pending.size() < kMaxPending;
    unsigned char reply[kAnswerSize + sizeof kKeepMark];
    auto answer = EncodeAnswer(result);
    std::memcpy(reply, answer.data(), kAnswerSize);
    std::memcpy(reply + kAnswerSize, kKeepMark, sizeof kKeepMark);
    const bool sent = WriteAll(fd, reply, keep ? sizeof reply : kAnswerSize,
                               Clock::now() + std::chrono::milliseconds(kFrameWaitMs));
    if (!keep || !sent) {
        ::close(fd);
        return true;
    }
    Pending next;
    next.fd = fd;
    next.hwnd = hwnd;
    next.deadline = Clock::time_point::max();   // idle until its next frame starts
    reg.pending.push_back(next);
    return true;
}

// Waits up to timeoutMs (-1: no limit) for messages to this program's windows and for
// one of the extra descriptors (those >= 0) to become readable; serves the messages that
// came. Returns the number served; *ready is the index of a readable extra one, else -1.
int ServeOnce(int timeoutMs, std::initializer_list<int> extra, int* ready) {
    auto& reg = Windows();
    if (ready) *ready = -1;
    // Connections whose frame did not come in time are given up.
    auto now = Clock::now();
    for (std::size_t i = 0; i < reg.pending.size();) {
        if (reg.pending[i].deadline <= now) {
            ::close(reg.pending[i].fd);
            reg.pending.erase(reg.pending.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    std::vector<pollfd> fds;
    std::vector<Hwnd> owners;  // for the listening endpoints, in order
    for (const auto& w : reg.windows) {
        fds.push_back({w.fd, POLLIN, 0});
        owners.push_back(w.hwnd);
    }
    const std::size_t firstPending = fds.size();
    int wait = timeoutMs;
    for (const auto& p : reg.pending) {
        fds.push_back({p.fd, POLLIN, 0});
        int left = MsLeft(p.deadline) + 1;
        wait = wait < 0 ? left : std::min(wait, left);
    }
    const std::size_t extraAt = fds.size();
    std::vector<int> extraIndex;
    int index = 0;
    for (int fd : extra) {
        if (fd >= 0) {
            fds.push_back({fd, POLLIN, 0});
            extraIndex.push_back(index);
        }
        ++index;
    }
    if (fds.empty()) {
        if (timeoutMs > 0) ::poll(nullptr, 0, timeoutMs);
        return 0;
    }
    int r = ::poll(fds.data(), fds.size(), wait);
    if (r <= 0) return 0;
    // The awaited answer comes first: a message that arrived together with it was
    // sent after it, so it belongs to the time after the send.
    for (std::size_t i = extraAt; i < fds.size(); ++i)
        if (fds[i].revents != 0) {
            if (ready) *ready = extraIndex[i - extraAt];
            return 0;
        }
    int served = 0;
    std::vector<int> readable;
    for (std::size_t i = firstPending; i < extraAt; ++i)
        if (fds[i].revents != 0) readable.push_back(fds[i].fd);
    for (std::size_t i = 0; i < owners.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        OwnWindow* w = reg.find(owners[i]);
        if (w && w->fd == fds[i].fd) AcceptAll(*w);
    }
    // A handler may serve messages itself (a send inside it): each connection is looked
    // up again before it is read.
    for (int fd : readable)
        if (ReadPending(fd)) ++served;
    // A frame that came together with its connection is read at once.
    for (std::size_t i = 0; i < reg.pending.size(); ++i) {
        int fd = reg.pending[i].fd;
        if (std::find(readable.begin(), readable.end(), fd) != readable.end()) continue;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) == 1 && ReadPending(fd)) {
            ++served;
            i = static_cast<std::size_t>(-1);  // the list may have changed: start again
            readable.push_back(fd);
        }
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
        int claim = Claim(dir, h);
        if (claim < 0) continue;  // another program holds this handle
        std::string path = WindowPath(dir, h);
        sockaddr_un addr;
        if (!FillAddress(path, addr)) {
            ::close(claim);
            return 0;
        }
        // Whatever is at the name was left by a program that ended: the claim says so.
        ::unlink(path.c_str());
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            ::close(claim);
            return 0;
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            int e = errno;
            ::close(fd);
            ::close(claim);
            if (e == EADDRINUSE) continue;
            return 0;
        }
        ::chmod(path.c_str(), 0600);
        if (::listen(fd, 64) != 0) {
            ::close(fd);
            ::unlink(path.c_str());
            ::close(claim);
            return 0;
        }
        Windows().windows.push_back({h, fd, claim, 0, path, std::move(handler)});
        NoteHeld(HeldKind::Window, std::to_string(h));
        return h;
    }
    return 0;
}

void DestroyMessageWindow(Hwnd hwnd) {
    auto& reg = Windows();
    for (std::size_t i = 0; i < reg.pending.size();) {
        if (reg.pending[i].hwnd == hwnd) {
            ::close(reg.pending[i].fd);
            reg.pending.erase(reg.pending.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    auto& ws = reg.windows;
    for (auto it = ws.begin(); it != ws.end(); ++it) {
        if (it->hwnd != hwnd) continue;
        ::close(it->fd);
        ::unlink(it->path.c_str());
        ::close(it->claim);  // released only after the name is gone
        ws.erase(it);
        ForgetHeld(HeldKind::Window, std::to_string(hwnd));
        return;
    }
}

void RestrictWindowPeer(Hwnd hwnd, pid_t peer) {
    if (OwnWindow* w = Windows().find(hwnd)) w->peer = peer;
}

WindowProbe ProbeWindow(Hwnd hwnd, bool keepConnection) {
    WindowProbe probe;
    if (hwnd == 0) return probe;
    if (Windows().find(hwnd)) return {true, ::getpid(), -1};
    int err = 0;
    int fd = Connect(hwnd, &err, 0);
    if (fd < 0) {
        probe.alive = err == EAGAIN;  // the endpoint's queue is full: it exists but is busy
        return probe;
    }
    probe.alive = true;
    ucred cred{};
    if (PeerCredentials(fd, cred) && cred.uid == ProgramUser()) probe.owner = cred.pid;
    if (keepConnection) {
        Windows().kept.push_back({fd, Clock::now()});
        probe.connection = fd;
    } else {
        ::close(fd);
    }
    return probe;
}

namespace {

// Takes a kept connection off the list: fd when the receiver is still sure to wait for
// its frame (it gives a silent connection kFrameWaitMs), else -1 and it is closed.
int TakeKept(int fd) {
    auto& kept = Windows().kept;
    auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.fd == fd; });
    if (it == kept.end()) return -1;
    bool fresh = Clock::now() - it->since < std::chrono::milliseconds(kFrameWaitMs / 2);
    kept.erase(it);
    if (fresh) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

void DropWindowConnection(int connection) {
    if (connection < 0) return;
    if (TakeKept(connection) >= 0) ::close(connection);
}

bool IsWindowAlive(Hwnd hwnd) { return ProbeWindow(hwnd).alive; }

pid_t WindowOwner(Hwnd hwnd) {
    if (hwnd == 0) return 0;
    if (Windows().find(hwnd)) return ::getpid();
    int fd = Connect(hwnd);
    if (fd < 0) return 0;
    ucred cred{};
    pid_t owner = PeerCredentials(fd, cred) && cred.uid == ProgramUser() ? cred.pid : 0;
    ::close(fd);
    return owner;
}

bool RemoveDeadWindow(Hwnd hwnd) {
    if (hwnd == 0 || Windows().find(hwnd)) return false;
    std::string dir = RuntimeDirectory();
    if (dir.empty()) return false;
    int claim = Claim(dir, hwnd);
    if (claim < 0) return false;  // it has an owner
    bool removed = ::unlink(WindowPath(dir, hwnd).c_str()) == 0;
    ::close(claim);
    return removed;
}

namespace {

// The connection kept to window to, taken off the list: -1 when there is none, or when its
// receiver has closed it or sent something unasked (then it is closed).
int TakeLink(Hwnd to, pid_t* peer) {
    auto& links = Windows().links;
    auto it = std::find_if(links.begin(), links.end(), [&](const Link& l) { return l.to == to; });
    if (it == links.end()) return -1;
    const Link link = *it;
    links.erase(it);
    pollfd p{link.fd, POLLIN, 0};
    if (::poll(&p, 1, 0) != 0) {
        ::close(link.fd);
        return -1;
    }
    *peer = link.peer;
    return link.fd;
}

// Keeps the connection to window to for the next message there (one per window).
void KeepLink(Hwnd to, int fd, pid_t peer) {
    auto& links = Windows().links;
    for (auto& l : links)
        if (l.to == to) {
            ::close(l.fd);
            l.fd = fd;
            l.peer = peer;
            return;
        }
    links.push_back({to, fd, peer});
}

}  // namespace

std::optional<std::int32_t> TrySendWindowMessage(Hwnd to, std::uint16_t msg, std::uint16_t wParam,
                                                 std::uint32_t lParam, const SendOptions& o) {
    int fd = o.connection >= 0 ? TakeKept(o.connection) : -1;
    OwnWindow* own = to != 0 ? Windows().find(to) : nullptr;
    if (to == 0 || own != nullptr) {
        if (fd >= 0) ::close(fd);
        if (own == nullptr || (o.peer != 0 && o.peer != ::getpid())) return std::nullopt;
        MessageHandler handler = own->handler;
        return handler ? handler(to, msg, wParam, lParam) : 0;
    }
    // The peer's credentials are read once, when the connection is made.
    pid_t peer = 0;
    bool known = false;
    if (fd < 0) known = (fd = TakeLink(to, &peer)) >= 0;
    if (fd < 0) fd = Connect(to);
    if (fd < 0) return std::nullopt;
    if (!known) {
        ucred cred{};
        if (!PeerCredentials(fd, cred) || cred.uid != ProgramUser()) {
            ::close(fd);
            return std::nullopt;
        }
        peer = cred.pid;
    }
    auto frame = EncodeFrame({msg, wParam, lParam});
    if ((o.peer != 0 && peer != o.peer) ||
        !WriteAll(fd, frame.data(), frame.size(), Clock::now() + std::chrono::milliseconds(kConnectWaitMs))) {
        ::close(fd);
        return std::nullopt;
    }
    // Wait for the answer, serving the messages sent meanwhile to our own windows.
    auto until = Clock::now() + std::chrono::milliseconds(o.timeoutMs < 0 ? 0 : o.timeoutMs);
    bool meanwhileDone = !o.meanwhile;
    for (;;) {
        int wait = -1;
        if (o.timeoutMs >= 0) {
            wait = MsLeft(until);
            if (wait == 0) {
                ::close(fd);
                return std::nullopt;
            }
        }
        int ready = -1;
        const int served = ServeOnce(wait, {fd, o.abortFd}, &ready);
        if (served > 0 && !meanwhileDone) {
            meanwhileDone = true;
            o.meanwhile();
            continue;   // the answer may have come meanwhile: looked for again
        }
        if (ready == 1) {  // the abort descriptor: nobody will answer
            ::close(fd);
            return std::nullopt;
        }
        if (ready != 0) continue;
        unsigned char reply[kAnswerSize];
        bool ok = ReadAll(fd, reply, sizeof reply, Clock::now() + std::chrono::milliseconds(kFrameWaitMs));
        if (!ok) {
            ::close(fd);
            return std::nullopt;
        }
        // The mark comes in the same write as the answer: it is there now, or never.
        unsigned char mark[sizeof kKeepMark];
        ssize_t n = ::recv(fd, mark, sizeof mark, MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(sizeof mark) && std::memcmp(mark, kKeepMark, sizeof mark) == 0)
            KeepLink(to, fd, peer);
        else
            ::close(fd);
        return DecodeAnswer(reply);
    }
}

std::optional<std::int32_t> TrySendWindowMessage(Hwnd to, std::uint16_t msg, std::uint16_t wParam,
                                                 std::uint32_t lParam, int timeoutMs) {
    SendOptions o;
    o.timeoutMs = timeoutMs;
    return TrySendWindowMessage(to, msg, wParam, lParam, o);
}

std::int32_t SendWindowMessage(Hwnd to, std::uint16_t msg, std::uint16_t wParam, std::uint32_t lParam) {
    return TrySendWindowMessage(to, msg, wParam, lParam).value_or(0);
}

void FlushPendingMessages() {
    while (ServeOnce(0, {}, nullptr) > 0) {
    }
}

bool ServeMessages(int timeoutMs) { return ServeOnce(timeoutMs, {}, nullptr) > 0; }

bool ServeMessagesOrFd(int timeoutMs, int fd) {
    int ready = -1;
    ServeOnce(timeoutMs, {fd}, &ready);
    return ready == 0;
}

}  // namespace wxr
