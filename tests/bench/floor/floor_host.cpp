// The floor of the whole-job benchmark, host side: what a host and a filter cost on this
// machine when the filter imports nothing. It does what wxr-host does around a job, with
// the least code: a listening socket and a 501-byte option block as files of TMPDIR, the
// filter started as a separate program (vfork and execve), the filter's two messages
// (started, result) answered, the result file named by a block moved to OUT, a quit
// message sent to the filter's socket, and the filter waited for.
//
//   wxr_floor_host FILTER OUT BYTES
//   wxr_floor_host --session[=kept|=inline] FILTER OUTDIR SIZES
//
// BYTES is the size of the file the filter hands over (that of the real exchange file).
// With --session, one filter takes one font after the other, the fonts' sizes read from
// the file SIZES (floor_session.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "floor_messages.h"
#include "floor_session.h"

extern char** environ;

using floor_bench::Listen;
using floor_bench::Send;
using floor_bench::Serve;

namespace {

// Starts the program args[0] with vfork and execve; its pid, or -1.
pid_t Start(char* const args[]) {
    pid_t pid = ::vfork();
    if (pid == 0) {
        ::execve(args[0], args, environ);
        ::_exit(127);
    }
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]).rfind("--session", 0) == 0)
        return floor_bench::RunHostSession(floor_bench::Variant::Of(argv[1]), argv[2], argv[3], argv[4]);
    if (argc != 4) {
        std::fprintf(stderr, "usage: wxr_floor_host FILTER OUT BYTES\n       wxr_floor_host --session[=kept|=inline] FILTER OUTDIR SIZES\n");
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    // The names of this run's files: PREFIX followed by what each is.
    const std::string prefix = std::string(tmp && *tmp ? tmp : "/tmp") + "/wxr-floor-" + std::to_string(::getpid()) + "-";
    const std::string window = prefix + "window", block = prefix + "block";

    const int listener = Listen(window);
    bool ok = listener >= 0;
    int fd = ok ? ::open(block.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
    unsigned char options[501] = {1, 1};
    ok = fd >= 0 && ::pwrite(fd, options, sizeof options, 0) == static_cast<ssize_t>(sizeof options);
    if (fd >= 0) ::close(fd);

    pid_t child = 0;
    std::string started, result;
    if (ok) {
        char* args[] = {argv[1], const_cast<char*>(prefix.c_str()), argv[3], nullptr};
        child = Start(args);
        ok = child > 0;
    }
    ok = ok && Serve(listener, &started) && Serve(listener, &result);
    if (ok) {
        // The result block names the file; the host moves it to its place as wxr-host does,
        // swapping it with the file already there (a rename over an existing file would
        // make ext4 write the new file's data out first).
        char path[256] = {};
        int b = ::open(result.c_str(), O_RDONLY | O_CLOEXEC);
        ok = b >= 0 && ::pread(b, path, sizeof path - 1, 0) > 0;
        if (b >= 0) ::close(b);
        ::unlink(result.c_str());
        ok = ok && floor_bench::MoveInto(path, argv[2]);
        ok = Send(prefix + "filter", "quit") && ok;
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) != child) ok = false;
    if (listener >= 0) ::close(listener);
    ::unlink(window.c_str());
    ::unlink(block.c_str());
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
