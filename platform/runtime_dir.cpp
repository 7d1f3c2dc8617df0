// The runtime directory: chosen from the environment, created private, checked.
#include "platform/runtime_dir.h"

#include <pthread.h>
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
    return "/tmp/wxr-" + std::to_string(ProgramUser());
}

// The directory that passed the checks in this process (platform state, not job state).
// Every block and every message asks for it; it is checked once, when first used: only
// its owner could make it unsafe afterwards, and one that goes away still fails where it
// is opened or connected to.
std::string& Checked() {
    static std::string* dir = new std::string;   // never destroyed: asked for by other destructors
    return *dir;
}

}  // namespace

uid_t ProgramUser() {
    static const uid_t uid = ::geteuid();
    return uid;
}

std::string RuntimeDirectory(std::string* error) {
    std::string dir = Choose();
    if (!Checked().empty() && Checked() == dir) return dir;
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
    if (st.st_uid != ProgramUser()) return fail("owned by another user");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return fail("group or others may write to it");
    Checked() = dir;
    return dir;
}

namespace {
// Cleared in a forked child, so that parent and child do not pick alike.
bool g_seeded = false;
void OnForkChild() { g_seeded = false; }
}  // namespace

std::uint16_t RandomHandle() {
    static std::mt19937 gen;
    static const bool watched = ::pthread_atfork(nullptr, nullptr, OnForkChild) == 0;
    (void)watched;
    if (!g_seeded) {
        g_seeded = true;
        const pid_t seededFor = ::getpid();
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
