// The runtime directory: chosen from the environment, created private, checked.
#include "platform/runtime_dir.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

namespace wxr {

namespace {

std::string Choose() {
    if (const char* d = std::getenv("WXR_RUNTIME_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
        std::string p = x;
        if (p.back() != '/') p += '/';
        return p + "wxr";
    }
    return "/tmp/wxr-" + std::to_string(::geteuid());
}

}  // namespace

std::string RuntimeDirectory(std::string* error) {
    std::string dir = Choose();
    auto fail = [&](const std::string& why) {
        if (error) *error = "runtime directory " + dir + ": " + why;
        return std::string();
    };
    // Looked at first and made only when absent: every message and block asks for it.
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT || (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST))
            return fail(std::strerror(errno));
        if (::lstat(dir.c_str(), &st) != 0) return fail(std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode)) return fail("not a directory");
    if (st.st_uid != ::geteuid()) return fail("owned by another user");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return fail("group or others may write to it");
    return dir;
}

std::uint16_t RandomHandle() {
    // Seeded again in a forked child, so that parent and child do not pick alike.
    static std::mt19937 gen;
    static pid_t seededFor = 0;
    if (seededFor != ::getpid()) {
        seededFor = ::getpid();
        // getrandom directly: std::random_device first asks the processor what it offers,
        // which a virtual machine answers slowly, at every start of a program.
        unsigned seed = 0;
        if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
            seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        gen.seed(seed ^ static_cast<unsigned>(seededFor));
    }
    return static_cast<std::uint16_t>(std::uniform_int_distribution<int>(1, 65535)(gen));
}

}  // namespace wxr
