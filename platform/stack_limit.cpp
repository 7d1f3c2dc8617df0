/*
 * Lifts the soft stack limit of the process; if a system call fails, the old limit stays.
 */
#include "platform/stack_limit.h"

#include <sys/resource.h>

namespace wxr {

void RaiseStackLimit(std::size_t bytes) {
    rlimit r{};
    if (::getrlimit(RLIMIT_STACK, &r) != 0) return;
    const rlim_t want = static_cast<rlim_t>(bytes);
    if (r.rlim_cur == RLIM_INFINITY || r.rlim_cur >= want) return;
    // Wanting 64 MB under a 32 MB hard limit gives 32 MB.
    r.rlim_cur = r.rlim_max == RLIM_INFINITY || r.rlim_max >= want ? want : r.rlim_max;
    ::setrlimit(RLIMIT_STACK, &r);
}

}  // namespace wxr
