// What the fuzz targets share: a private scratch directory on a memory file system, the
// input written to a file there, screens that show nothing, and the invariant check.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ui/progress.h"

namespace wxr::fuzz {

// An invariant that does not hold is a finding: libFuzzer keeps the input as a crash.
#define WXR_FUZZ_CHECK(cond)                                                             \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

// A directory of this process, made once: /dev/shm when it exists, else $TMPDIR or /tmp.
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::string base = "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0) {
            const char* t = std::getenv("TMPDIR");
            base = t && *t ? t : "/tmp";
        }
        std::string d = base + "/wxr-fuzz-XXXXXX";
        if (!::mkdtemp(d.data())) std::abort();
        return d;
    }();
    return dir;
}

inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string path = ScratchDir() + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        ssize_t w = ::write(fd, data + done, size - done);
        if (w <= 0) std::abort();
        done += static_cast<std::size_t>(w);
    }
    ::close(fd);
    return path;
}

// The names in a directory that begin with prefix.
inline std::vector<std::string> FilesWithPrefix(const std::string& dir, std::string_view prefix) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string_view(e->d_name).substr(0, prefix.size()) == prefix) names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

class QuietProgress : public ProgressScreen {
public:
    void open() override {}
    void close() override {}
    void setText(ProgressControl, std::string_view) override {}
    bool pumpCancel() override { return false; }
};

class CountingMessages : public MessageScreen {
public:
    void showMessage(std::string_view) override { ++shown; }
    int shown = 0;
};

}  // namespace wxr::fuzz
