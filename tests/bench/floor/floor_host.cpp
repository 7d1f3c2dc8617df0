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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "floor_messages.h"

extern char** environ;

using floor_bench::Listen;
using floor_bench::Send;
using floor_bench::Serve;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: wxr_floor_host FILTER OUT BYTES\n");
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/wxr-floor-" + std::to_string(::getpid());
    if (::mkdir(dir.c_str(), 0700) != 0) {
        std::perror("mkdir");
        return 1;
    }
    const std::string window = dir + "/window", block = dir + "/block";

    const int listener = Listen(window);
    bool ok = listener >= 0;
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
    if (listener >= 0) ::close(listener);
    ::unlink(window.c_str());
    ::unlink(block.c_str());
    ::rmdir(dir.c_str());
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
