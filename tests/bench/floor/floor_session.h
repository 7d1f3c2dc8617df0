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
//   wxr_floor_host --session[=VARIANT] FILTER OUTDIR SIZES   (SIZES: byte counts, one a line)
//   wxr_floor_filter --session[=VARIANT] PREFIX              (started by the host)
//
// Two variants measure what a cheaper handover would save: "kept" keeps one connection
// each way for the whole session; "inline" also carries the blocks' bytes in the messages
// instead of in files ("inline" implies "kept").
//
// The runtime directory is chosen as the programs measured choose it: $WXR_RUNTIME_DIR,
// else $XDG_RUNTIME_DIR/wxr, else /tmp/wxr-UID.
#pragma once

#include <fcntl.h>
#include <poll.h>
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

inline bool ReadFull(int fd, void* to, std::size_t n) {
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        ssize_t got = ::read(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// How the session's messages travel. A message is a frame: two bytes of length, then its
// bytes; its answer four zero bytes.
struct Variant {
    bool kept = false;     // one connection each way for the session
    bool inlined = false;  // the blocks' bytes in the messages, no block files

    static Variant Of(const std::string& arg) {
        Variant v;
        v.inlined = arg == "--session=inline";
        v.kept = v.inlined || arg == "--session=kept";
        return v;
    }
    std::string arg() const { return inlined ? "--session=inline" : kept ? "--session=kept" : "--session"; }
};

// The sending end towards one peer's socket.
struct Outbox {
    std::string peer;
    bool kept = false;
    int fd = -1;

    // Sends a frame; the connection on which its answer comes, or -1.
    int send(const std::string& text) {
        std::string frame(2, '\0');
        frame[0] = static_cast<char>(text.size() >> 8);
        frame[1] = static_cast<char>(text.size() & 0xFF);
        frame += text;
        if (kept && fd >= 0)
            return ::write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size()) ? fd : -1;
        int c = Connect(peer, frame);
        if (kept) fd = c;
        return c;
    }
    // The answer has been read on c.
    void done(int c) {
        if (!kept && c >= 0) ::close(c);
    }
    // Sends a frame and waits for its answer.
    bool call(const std::string& text) {
        int c = send(text);
        char answer[4];
        bool ok = c >= 0 && ReadFull(c, answer, 4);
        done(c);
        return ok;
    }
    ~Outbox() {
        if (fd >= 0) ::close(fd);
    }
};

// The receiving end: frames come as connections of their own to the listener, or on the
// one connection it accepted first.
struct Inbox {
    int listener = -1;
    bool kept = false;
    int in = -1;

    // Waits until a frame can be read; the connection it comes on, or -1.
    int next() {
        if (kept && in >= 0) return in;
        int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (kept) in = c;
        return c;
    }
    // Reads the frame on c, hands it to handle, then answers it.
    template <typename Handle>
    bool serve(int c, Handle&& handle) {
        unsigned char len[2];
        bool ok = c >= 0 && ReadFull(c, len, 2);
        std::string text(ok ? (std::size_t{len[0]} << 8 | len[1]) : 0, '\0');
        ok = ok && ReadFull(c, text.data(), text.size()) && handle(text) && ::write(c, "\0\0\0\0", 4) == 4;
        if (!kept && c >= 0) ::close(c);
        return ok;
    }
    ~Inbox() {
        if (in >= 0) ::close(in);
    }
};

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

inline int RunHostSession(const Variant& v, const char* filter, const std::string& outDir, const char* sizesPath) {
    std::vector<std::string> sizes;
    std::ifstream sizesIn(sizesPath);
    for (std::string line; std::getline(sizesIn, line);)
        if (!line.empty()) sizes.push_back(line);
    const std::string dir = RuntimeDirectory();
    ::mkdir(dir.c_str(), 0700);
    const std::string prefix = dir + "/floor-" + std::to_string(::getpid()) + "-";
    Inbox inbox{Listen(prefix + "window"), v.kept};
    Outbox outbox{prefix + "filter", v.kept};
    bool ok = inbox.listener >= 0 && !sizes.empty();
    std::vector<std::string> results;
    auto handle = [&](const std::string& text) {
        if (text.rfind("result ", 0) == 0)
            results.push_back(v.inlined ? text.substr(7) : ReadBlock(prefix + "result-" + text.substr(7)));
        return true;
    };
    pid_t child = 0;
    if (ok) {
        std::string mode = v.arg();
        char* args[] = {const_cast<char*>(filter), mode.data(), const_cast<char*>(prefix.c_str()), nullptr};
        child = StartProgram(args);
        ok = child > 0 && inbox.serve(inbox.next(), handle);  // the filter's hello
    }
    const std::string options(501, '\1');
    for (std::size_t i = 0; ok && i < sizes.size(); ++i) {
        const std::string n = std::to_string(i);
        std::string message = "import " + n;
        if (v.inlined) message += " " + sizes[i] + " " + options;
        else ok = MakeBlock(prefix + "path-" + n, 256, sizes[i]) && MakeBlock(prefix + "options-" + n, 501, options);
        // While the import is answered, the filter's messages are served, as a sender that
        // serves its own window while it waits.
        int c = ok ? outbox.send(message) : -1;
        ok = c >= 0;
        while (ok) {
            pollfd fds[2] = {{c, POLLIN, 0}, {inbox.kept && inbox.in >= 0 ? inbox.in : inbox.listener, POLLIN, 0}};
            ok = ::poll(fds, 2, -1) > 0;
            if (ok && (fds[1].revents & POLLIN) != 0) {
                ok = inbox.serve(inbox.next(), handle);
            } else if (ok && fds[0].revents != 0) {
                char answer[4];
                ok = ReadFull(c, answer, 4);
                break;
            }
        }
        outbox.done(c);
        if (!v.inlined) ::unlink((prefix + "path-" + n).c_str());
    }
    if (child > 0) ok = outbox.call("quit") && ok;
    for (std::size_t i = 0; i < results.size(); ++i)
        ok = !results[i].empty() && MoveInto(results[i], outDir + "/font-" + std::to_string(i) + ".wxr") && ok;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) != child) ok = false;
    if (inbox.listener >= 0) ::close(inbox.listener);
    ::unlink((prefix + "window").c_str());
    return ok && results.size() == sizes.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

inline int RunFilterSession(const Variant& v, const std::string& prefix) {
    Inbox inbox{Listen(prefix + "filter"), v.kept};
    Outbox outbox{prefix + "window", v.kept};
    bool ok = inbox.listener >= 0 && outbox.call("hello");
    const char* tmp = std::getenv("TMPDIR");
    const std::string files = std::string(tmp && *tmp ? tmp : "/tmp") + "/floor-" + std::to_string(::getpid()) + "-";
    std::vector<unsigned char> data;
    bool quit = false;
    auto import = [&](const std::string& text) {
        if (text == "quit") {
            quit = true;
            return true;
        }
        if (text.rfind("import ", 0) != 0) return false;
        std::string n = text.substr(7), size;
        if (v.inlined) {
            // "import N SIZE OPTIONS": the option block's 501 bytes are the message's last ones.
            std::size_t blank = n.find(' ');
            size = n.substr(blank + 1, n.find(' ', blank + 1) - blank - 1);
            n.resize(blank);
        } else {
            char options[501];
            int fd = ::open((prefix + "options-" + n).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            bool read = fd >= 0 && ::pread(fd, options, sizeof options, 0) == static_cast<ssize_t>(sizeof options);
            if (fd >= 0) ::close(fd);
            ::unlink((prefix + "options-" + n).c_str());
            if (!read) return false;
            size = ReadBlock(prefix + "path-" + n);
        }
        if (!outbox.call("started")) return false;
        const std::string file = files + n;
        data.assign(std::strtoul(size.c_str(), nullptr, 10), 0x5A);
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        bool written = fd >= 0 && ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
        if (fd >= 0) ::close(fd);
        if (!written) return false;
        if (v.inlined) return outbox.call("result " + file);
        bool sent = MakeBlock(prefix + "result-" + n, 256, file) && outbox.call("result " + n);
        ::unlink((prefix + "result-" + n).c_str());
        return sent;
    };
    while (ok && !quit) ok = inbox.serve(inbox.next(), import);
    if (inbox.listener >= 0) ::close(inbox.listener);
    ::unlink((prefix + "filter").c_str());
    return ok ? 0 : 1;
}

}  // namespace floor_bench
