// The floor of the whole-job benchmark, filter side (started by wxr_floor_host): reads and
// removes the option block, tells the host it started, writes a file of BYTES bytes as the
// exchange file, names it in a result block, tells the host, and ends when the host's quit
// message reaches its own socket. It imports nothing.
//
//   wxr_floor_filter PREFIX BYTES
//   wxr_floor_filter --session[=kept|=inline] PREFIX
//
// PREFIX begins the names of the run's files (the host's socket, the blocks, its own).
// With --session it takes one font after the other from the host (floor_session.h).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "floor_messages.h"
#include "floor_session.h"

using floor_bench::Listen;
using floor_bench::Send;

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]).rfind("--session", 0) == 0)
        return floor_bench::RunFilterSession(floor_bench::Variant::Of(argv[1]), argv[2]);
    if (argc != 3) return 2;
    const std::string prefix = argv[1];
    const std::size_t bytes = std::strtoul(argv[2], nullptr, 10);

    unsigned char options[501];
    int fd = ::open((prefix + "block").c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::read(fd, options, sizeof options) == static_cast<ssize_t>(sizeof options);
    if (fd >= 0) ::close(fd);
    ::unlink((prefix + "block").c_str());

    // Its own socket first, so that the host's quit has somewhere to go.
    const int listener = Listen(prefix + "filter");
    ok = ok && listener >= 0;
    ok = ok && Send(prefix + "window", "started");

    const std::string file = prefix + "exchange", result = prefix + "result";
    std::vector<unsigned char> data(bytes, 0x5A);
    fd = ok ? ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
    ok = fd >= 0 && ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    if (fd >= 0) ::close(fd);
    fd = ok ? ::open(result.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
    ok = fd >= 0 && ::write(fd, file.c_str(), file.size() + 1) == static_cast<ssize_t>(file.size() + 1);
    if (fd >= 0) ::close(fd);
    ok = ok && Send(prefix + "window", result);

    std::string quit;
    ok = ok && floor_bench::Serve(listener, &quit);
    if (listener >= 0) ::close(listener);
    ::unlink((prefix + "filter").c_str());
    return ok ? 0 : 1;
}
