// The floor of the whole-job benchmark, host side: what a host and a filter cost on this
// machine when the filter imports nothing. It does what wxr-host does around a job, with
// the least code: a listening socket in a private directory, a 501-byte option block as a
// file, the filter started as a separate program, the filter's two messages (started,
// result) answered, the result file named by a block moved to OUT, a quit message sent to
// the filter's socket, and the filter waited for.
//
//   wxr_floor_host FILTER OUT BYTES
//
// BYTES is the size of the file the filter hands over (that of the real exchange file).
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

bool Fail(const char* what) {
    std::perror(what);
    return false;
}

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    return a;
}

// Takes one message (up to 255 bytes) and answers it with four zero bytes.
bool Serve(int listener, std::string* text) {
    int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return Fail("accept");
    char buf[256];
    ssize_t n = ::read(c, buf, sizeof buf - 1);
    if (n <= 0) {
        ::close(c);
        return Fail("read");
    }
    text->assign(buf, static_cast<std::size_t>(n));
    bool ok = ::write(c, "\0\0\0\0", 4) == 4;
    ::close(c);
    return ok;
}

// Sends one message to the socket at path and waits for the four-byte answer.
bool Send(const std::string& path, const char* text) {
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = AddressOf(path);
    bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::write(s, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
    char answer[4];
    ok = ok && ::read(s, answer, 4) == 4;
    if (s >= 0) ::close(s);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: wxr_floor_host FILTER OUT BYTES\n");
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/wxr-floor-" + std::to_string(::getpid());
    if (::mkdir(dir.c_str(), 0700) != 0) {
        Fail("mkdir");
        return 1;
    }
    const std::string window = dir + "/window", block = dir + "/block";

    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = AddressOf(window);
    bool ok = listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::listen(listener, 8) == 0;
    int fd = ok ? ::open(block.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
    unsigned char options[501] = {1, 1};
    ok = fd >= 0 && ::pwrite(fd, options, sizeof options, 0) == static_cast<ssize_t>(sizeof options);
    if (fd >= 0) ::close(fd);

    pid_t child = 0;
    std::string started, result;
    if (ok) {
        char* args[] = {argv[1], const_cast<char*>(dir.c_str()), argv[3], nullptr};
        ok = ::posix_spawn(&child, argv[1], nullptr, nullptr, args, environ) == 0;
    }
    ok = ok && Serve(listener, &started) && Serve(listener, &result);
    if (ok) {
        // The result block names the file; the host moves it to its place.
        char path[256] = {};
        int b = ::open(result.c_str(), O_RDONLY | O_CLOEXEC);
        ok = b >= 0 && ::pread(b, path, sizeof path - 1, 0) > 0;
        if (b >= 0) ::close(b);
        ::unlink(result.c_str());
        ok = ok && ::rename(path, argv[2]) == 0;
        ok = Send(dir + "/filter", "quit") && ok;
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) != child) ok = false;
    ::close(listener);
    ::unlink(window.c_str());
    ::unlink(block.c_str());
    ::rmdir(dir.c_str());
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
