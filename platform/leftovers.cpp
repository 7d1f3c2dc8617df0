// The held list: one line per thing taken ("window 123", "block 456", "file /tmp/ZEZ...")
// and one per thing given back (the same line after a "-"), each appended with a single
// write, so that the list is whole at any moment the program dies; removed when empty.
// Appending, instead of replacing the file on every change, spares the file system the
// flush it makes when a file is replaced by a rename.
#include "platform/leftovers.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/runtime_dir.h"
#include "platform/window.h"

namespace wxr {

namespace {

struct HeldList {
    bool on = false;
    std::vector<std::string> lines;
    int fd = -1;   // the open list file, while lines is not empty
    pid_t pid = 0; // whose list fd is (a forked child starts its own)
};

// This process's number, asked of the system once and again in a forked child only.
pid_t g_self = 0;

void OnForkChild() { g_self = ::getpid(); }

pid_t Self() {
    if (g_self == 0) {
        g_self = ::getpid();
        ::pthread_atfork(nullptr, nullptr, OnForkChild);
    }
    return g_self;
}

HeldList& Held() {
    static HeldList* h = new HeldList;  // never destroyed: reached from other destructors
    return *h;
}

const char* KindName(HeldKind k) {
    switch (k) {
    case HeldKind::Window: return "window";
    case HeldKind::Block: return "block";
    case HeldKind::File: return "file";
    }
    return "?";
}

std::string ListPath(const std::string& dir, pid_t pid) { return dir + "/held-" + std::to_string(pid); }

// Appends one line to the list file (made afresh when the list starts), or removes the
// file once nothing is held any more.
void Store(const std::string& line) {
    HeldList& h = Held();
    const pid_t self = Self();
    // A forked child starts its own list. The file is appended to as it is: only the
    // program that cleans up after this one removes it (RemoveLeftoversOf, which closes
    // it when that is this program itself), so no look at it comes before each line.
    if (h.fd >= 0 && h.pid != self) {
        ::close(h.fd);
        h.fd = -1;
    }
    // The list's name is needed only to make or remove it.
    std::string path;
    if (h.lines.empty() || h.fd < 0) {
        std::string dir = RuntimeDirectory();
        if (dir.empty()) return;
        path = ListPath(dir, self);
    }
    if (h.lines.empty()) {
        if (h.fd >= 0) ::close(h.fd);
        h.fd = -1;
        ::unlink(path.c_str());
        return;
    }
    if (h.fd < 0) {
        // A list of an earlier program of the same number is not ours: it starts over.
        h.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (h.fd < 0) return;
        h.pid = self;
        // Everything held so far, when the file could not be made before.
        std::string text;
        for (const auto& l : h.lines) text += l + "\n";
        if (::write(h.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            ::close(h.fd);
            h.fd = -1;
        }
        return;
    }
    const std::string text = line + "\n";
    if (::write(h.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::close(h.fd);
        h.fd = -1;
    }
}

}  // namespace

void KeepHeldList() { Held().on = true; }

void StopHeldList() {
    HeldList& h = Held();
    if (h.fd >= 0 && h.pid == Self()) ::close(h.fd);
    h = HeldList{};
}

void NoteHeld(HeldKind kind, std::string_view name) {
    if (!Held().on) return;
    Held().lines.push_back(std::string(KindName(kind)) + " " + std::string(name));
    Store(Held().lines.back());
}

void ForgetHeld(HeldKind kind, std::string_view name) {
    if (!Held().on) return;
    auto& lines = Held().lines;
    const std::string line = std::string(KindName(kind)) + " " + std::string(name);
    auto it = std::find(lines.begin(), lines.end(), line);
    if (it == lines.end()) return;
    lines.erase(it);
    Store("-" + line);
}

int RemoveLeftoversOf(pid_t pid, const std::function<bool(const std::string& path)>& isRemovable) {
    std::string dir = RuntimeDirectory();
    if (dir.empty() || pid <= 0) return 0;
    std::string path = ListPath(dir, pid);
    // This program's own list (a test cleaning up after itself): the next line makes it anew.
    if (HeldList& h = Held(); pid == Self() && h.fd >= 0 && h.pid == pid) {
        ::close(h.fd);
        h.fd = -1;
    }
    // What is still held: every line taken and not given back by a later "-" line.
    std::vector<std::string> held;
    for (const std::string& line : ReadFileLines(path)) {
        if (line.empty() || line[0] != '-') {
            held.push_back(line);
            continue;
        }
        auto it = std::find(held.begin(), held.end(), std::string_view(line).substr(1));
        if (it != held.end()) held.erase(it);
    }
    int removed = 0;
    for (const std::string& line : held) {
        auto blank = line.find(' ');
        if (blank == std::string::npos) continue;
        std::string kind = line.substr(0, blank), name = line.substr(blank + 1);
        if (kind == "window" || kind == "block") {
            char* end = nullptr;
            unsigned long h = std::strtoul(name.c_str(), &end, 10);
            if (*end != 0 || h == 0 || h > 0xFFFF) continue;
            if (kind == "window" && RemoveDeadWindow(static_cast<Hwnd>(h))) ++removed;
            if (kind == "block" && GlobalBlockSize(static_cast<GlobalHandle>(h)) >= 0) {
                GlobalFreeShared(static_cast<GlobalHandle>(h));
                ++removed;
            }
        } else if (kind == "file" && isRemovable && isRemovable(name) && ::unlink(name.c_str()) == 0) {
            ++removed;
        }
    }
    ::unlink(path.c_str());
    ::unlink((path + ".new").c_str());
    return removed;
}

}  // namespace wxr
