// The held list: one line per thing held ("window 123", "block 456", "file /tmp/ZEZ..."),
// replaced whole on every change (temporary file and rename), removed when empty.
#include "platform/leftovers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/global_memory.h"
#include "platform/runtime_dir.h"
#include "platform/window.h"

namespace wxr {

namespace {

struct HeldList {
    bool on = false;
    std::vector<std::string> lines;
};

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

void Store() {
    std::string dir = RuntimeDirectory();
    if (dir.empty()) return;
    std::string path = ListPath(dir, ::getpid());
    if (Held().lines.empty()) {
        ::unlink(path.c_str());
        return;
    }
    std::string text;
    for (const auto& l : Held().lines) text += l + "\n";
    std::string tmp = path + ".new";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) ::unlink(tmp.c_str());
}

}  // namespace

void KeepHeldList() { Held().on = true; }

void NoteHeld(HeldKind kind, std::string_view name) {
    if (!Held().on) return;
    Held().lines.push_back(std::string(KindName(kind)) + " " + std::string(name));
    Store();
}

void ForgetHeld(HeldKind kind, std::string_view name) {
    if (!Held().on) return;
    auto& lines = Held().lines;
    auto it = std::find(lines.begin(), lines.end(), std::string(KindName(kind)) + " " + std::string(name));
    if (it == lines.end()) return;
    lines.erase(it);
    Store();
}

int RemoveLeftoversOf(pid_t pid, const std::function<bool(const std::string& path)>& isRemovable) {
    std::string dir = RuntimeDirectory();
    if (dir.empty() || pid <= 0) return 0;
    std::string path = ListPath(dir, pid);
    std::ifstream in(path);
    int removed = 0;
    for (std::string line; std::getline(in, line);) {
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
