// The floor of a session: what one host and one filter cost per font when the filter
// imports nothing. Per font it does what wxr-host session and wxr do around a job, with the
// least code: the host makes a path block and an option block (files of the runtime
// directory), sends the import message and serves the filter's two messages (started,
// result) while it waits for the answer, reads the result block and frees the path block;
// the filter reads and frees the option block, reads the path block, tells the host it
// started, writes a file of the font's size in TMPDIR, names it in a result block, tells
// the host and frees the result block. Every message is a connection of its own, as in the
// programs measured. At the end the host moves every result to OUTDIR (swapping with a
// file already there and removing the old one, as wxr-host does) and ends the filter.
//
//   wxr_floor_host --session FILTER OUTDIR SIZES      (SIZES: a file of byte counts, one a line)
//   wxr_floor_filter --session PREFIX                 (started by the host)
//
// The runtime directory is chosen as the programs measured choose it: $WXR_RUNTIME_DIR,
// else $XDG_RUNTIME_DIR/wxr, else /tmp/wxr-UID.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "floor_messages.h"

extern char** environ;

namespace floor_bench {

inline std::string RuntimeDirectory() {
    if (const char* d = std::getenv("WXR_RUNTIME_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) return std::string(x) + "/wxr";
    return "/tmp/wxr-" + std::to_string(::geteuid());
}

// A new file at path of size bytes, the first ones text; false when it cannot be made.
inline bool MakeBlock(const std::string& path, std::size_t size, const std::string& text) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
              ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    return ok;
}

// The text of the block at path, up to its first zero byte (at most 255 bytes).
inline std::string ReadBlock(const std::string& path) {
    char buf[256] = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ssize_t n = fd >= 0 ? ::pread(fd, buf, sizeof buf - 1, 0) : -1;
    if (fd >= 0) ::close(fd);
    return n > 0 ? std::string(buf) : std::string();
}

// Puts from in the place of to: swapped with a file already there, which is then removed.
inline bool MoveInto(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0 && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
        return ::unlink(from.c_str()) == 0;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Starts the program args[0] with vfork and execve (in a function of its own, so that no
// variable of the caller lives across the vfork); its pid, or -1.
inline pid_t StartProgram(char* const args[]) {
    pid_t pid = ::vfork();
    if (pid == 0) {
        ::execve(args[0], args, environ);
        ::_exit(127);
    }
    return pid;
}

inline int RunHostSession(const char* filter, const std::string& outDir, const char* sizesPath) {
    std::vector<std::string> sizes;
    std::ifstream in(sizesPath);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) sizes.push_back(line);
    const std::string dir = RuntimeDirectory();
    ::mkdir(dir.c_str(), 0700);
    const std::string prefix = dir + "/floor-" + std::to_string(::getpid()) + "-";
    const int listener = Listen(prefix + "window");
    bool ok = listener >= 0 && !sizes.empty();
    pid_t child = 0;
    if (ok) {
        std::string mode = "--session";
        char* args[] = {const_cast<char*>(filter), mode.data(), const_cast<char*>(prefix.c_str()), nullptr};
        child = StartProgram(args);
        std::string hello;
        ok = child > 0 && Serve(listener, &hello);
    }
    std::vector<std::string> results;
    const unsigned char options[501] = {1, 1};
    for (std::size_t i = 0; ok && i < sizes.size(); ++i) {
        const std::string n = std::to_string(i);
        ok = MakeBlock(prefix + "path-" + n, 256, sizes[i]) &&
             MakeBlock(prefix + "options-" + n, sizeof options, std::string(reinterpret_cast<const char*>(options), 2));
        ok = ok && AwaitAnswer(Connect(prefix + "filter", "import " + n), listener, [&](const std::string& text) {
                 if (text.rfind("result ", 0) == 0) results.push_back(ReadBlock(prefix + "result-" + text.substr(7)));
                 return true;
             });
        ::unlink((prefix + "path-" + n).c_str());
    }
    if (child > 0) ok = Send(prefix + "filter", "quit") && ok;
    for (std::size_t i = 0; i < results.size(); ++i)
        ok = !results[i].empty() && MoveInto(results[i], outDir + "/font-" + std::to_string(i) + ".wxr") && ok;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) != child) ok = false;
    if (listener >= 0) ::close(listener);
    ::unlink((prefix + "window").c_str());
    return ok && results.size() == sizes.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

inline int RunFilterSession(const std::string& prefix) {
    const int listener = Listen(prefix + "filter");
    bool ok = listener >= 0 && Send(prefix + "window", "hello");
    const char* tmp = std::getenv("TMPDIR");
    const std::string files = std::string(tmp && *tmp ? tmp : "/tmp") + "/floor-" + std::to_string(::getpid()) + "-";
    std::vector<unsigned char> data;
    while (ok) {
        int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        char buf[256];
        ssize_t got = c >= 0 ? ::read(c, buf, sizeof buf - 1) : -1;
        ok = got > 0;
        const std::string text = ok ? std::string(buf, static_cast<std::size_t>(got)) : std::string();
        if (ok && text.rfind("import ", 0) == 0) {
            const std::string n = text.substr(7);
            unsigned char options[501];
            int fd = ::open((prefix + "options-" + n).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            ok = fd >= 0 && ::pread(fd, options, sizeof options, 0) == static_cast<ssize_t>(sizeof options);
            if (fd >= 0) ::close(fd);
            ::unlink((prefix + "options-" + n).c_str());
            const std::size_t bytes = std::strtoul(ReadBlock(prefix + "path-" + n).c_str(), nullptr, 10);
            ok = ok && Send(prefix + "window", "started");
            const std::string file = files + n;
            data.assign(bytes, 0x5A);
            fd = ok ? ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
            ok = fd >= 0 && ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
            if (fd >= 0) ::close(fd);
            ok = ok && MakeBlock(prefix + "result-" + n, 256, file) && Send(prefix + "window", "result " + n);
            ::unlink((prefix + "result-" + n).c_str());
        }
        ok = ok && ::write(c, "\0\0\0\0", 4) == 4;
        if (c >= 0) ::close(c);
        if (text == "quit") break;
    }
    if (listener >= 0) ::close(listener);
    ::unlink((prefix + "filter").c_str());
    return ok ? 0 : 1;
}

}  // namespace floor_bench
