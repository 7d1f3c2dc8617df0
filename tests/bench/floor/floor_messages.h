// The messages of the floor's host and filter: one connection to a socket in their private
// directory per message, answered with four zero bytes.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace floor_bench {

inline sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    return a;
}

// A socket listening at path, or -1.
inline int Listen(const std::string& path) {
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = AddressOf(path);
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(s, 8) == 0) return s;
    if (s >= 0) ::close(s);
    return -1;
}

// Sends text to the socket at path and waits for the four-byte answer.
inline bool Send(const std::string& path, const std::string& text) {
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = AddressOf(path);
    bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::write(s, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    char answer[4];
    ok = ok && ::read(s, answer, 4) == 4;
    if (s >= 0) ::close(s);
    return ok;
}

// Connects to the socket at path and sends text: the connection, whose answer is still to
// come, or -1.
inline int Connect(const std::string& path, const std::string& text) {
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = AddressOf(path);
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::write(s, text.data(), text.size()) == static_cast<ssize_t>(text.size()))
        return s;
    if (s >= 0) ::close(s);
    return -1;
}

// Takes one message (up to 255 bytes) on the listening socket and answers it.
inline bool Serve(int listener, std::string* text) {
    int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return false;
    char buf[256];
    ssize_t n = ::read(c, buf, sizeof buf - 1);
    bool ok = n > 0 && ::write(c, "\0\0\0\0", 4) == 4;
    if (ok) text->assign(buf, static_cast<std::size_t>(n));
    ::close(c);
    return ok;
}

}  // namespace floor_bench
