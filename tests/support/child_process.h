// Child processes of a test: a program run as the host would run it (output captured, never
// waited for forever: a program still running at the limit is killed), and a piece of the
// test run in a forked child.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace wxr::test {

struct RunResult {
    int exit = -1;  // 128 + signal when it did not exit by itself
    std::string out, err;
    long ms = 0;
    bool timedOut = false;
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }
};

// This program's environment with the given NAME=VALUE entries replacing their own.
inline std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (const auto& o : overrides) {
            std::string name = o.substr(0, o.find('=') + 1);
            if (s.compare(0, name.size(), name) == 0) replaced = true;
        }
        if (!replaced) env.push_back(s);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int outFd, int errFd) {
    std::vector<std::string> a = args, e = env;
    std::vector<char*> argv, envp;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for pid up to timeoutMs, then kills it. Its exit code, or 128 + signal.
inline int WaitFor(pid_t pid, int timeoutMs, bool* timedOut = nullptr) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            if (timedOut) *timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     int timeoutMs = 20000) {
    RunResult r;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return r;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return r;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t pid = Spawn(args, env, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    auto until = start + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = pid < 0 ? 0 : 2;
    while (open > 0 && std::chrono::steady_clock::now() < until) {
        if (::poll(fds, 2, 100) <= 0) continue;
        for (auto& f : fds) {
            if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = ::read(f.fd, buf, sizeof buf);
            if (n > 0) {
                (f.fd == out[0] ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(f.fd);
                f.fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    if (pid >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        r.exit = WaitFor(pid, static_cast<int>(std::max<long>(left.count(), 0)), &r.timedOut);
    }
    r.ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    return r;
}

// Runs body in a forked child (which may lower its own limits, or fail) with TMPDIR set to
// tmpDir when one is given; the child's exit status is the number of the first failed
// check, 0 when all held, 100 + signal when it was killed.
inline int InChild(const std::function<int()>& body, const std::string& tmpDir = {}) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!tmpDir.empty()) ::setenv("TMPDIR", tmpDir.c_str(), 1);
        ::_exit(body());
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 100 + WTERMSIG(st);
}

}  // namespace wxr::test
