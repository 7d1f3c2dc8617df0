/*
 * Keeps one process descriptor per watch, opened by watch() and polled by ended().
 */
#include "platform/process_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace wxr {

ProcessWatch::ProcessWatch(pid_t pid) { watch(pid); }

ProcessWatch::~ProcessWatch() {
    if (fd_ >= 0) ::close(fd_);
}

void ProcessWatch::watch(pid_t pid) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pid_ = pid;
#ifdef SYS_pidfd_open
    // A failed call gives -1, which sends ended() to the signal probe.
    if (pid > 0) fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#endif
}

bool ProcessWatch::ended() const {
    if (pid_ <= 0) return false;
    if (fd_ >= 0) {
        // The descriptor becomes readable when the process ends.
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    // EPERM also fails the call but means the process exists, so only ESRCH counts.
    return ::kill(pid_, 0) != 0 && errno == ESRCH;
}

}  // namespace wxr
