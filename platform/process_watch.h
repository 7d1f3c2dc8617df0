// Whether another process has ended, asked without waiting: through a process descriptor
// (which tells also of a process that has ended and not been reaped), else by signal 0.
#pragma once

#include <sys/types.h>

namespace wxr {

class ProcessWatch {
public:
    ProcessWatch() = default;
    explicit ProcessWatch(pid_t pid);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // Watches pid from now on (0: nothing is watched).
    void watch(pid_t pid);
    // The watched process has ended; false while nothing is watched.
    bool ended() const;

private:
    pid_t pid_ = 0;
    int fd_ = -1;
};

}  // namespace wxr
