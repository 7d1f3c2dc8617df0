// Stop signals: flags set by the handlers and a pipe that wakes a poll.
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace wxr {

namespace {

volatile sig_atomic_t gInterrupts = 0;
volatile sig_atomic_t gEnd = 0;
int gWake[2] = {-1, -1};

extern "C" void OnStopSignal(int sig) {
    int saved = errno;
    if (sig == SIGINT) gInterrupts = gInterrupts + 1;
    else gEnd = 1;
    if (gWake[1] >= 0) {
        char c = 1;
        (void)!::write(gWake[1], &c, 1);
    }
    errno = saved;
}

}  // namespace

void CatchStopSignals() {
    ::signal(SIGPIPE, SIG_IGN);
    if (gWake[0] < 0 && ::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // a Ctrl-C never breaks a file or socket call half way
    ::sigaction(SIGINT, &sa, nullptr);
    sa.sa_flags = 0;  // an end request also breaks a wait on a pipe or a FIFO
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

bool TakeInterrupt() {
    if (gInterrupts == 0) return false;
    gInterrupts = 0;  // a Ctrl-C seen twice at once (the terminal and the host) is one request
    return true;
}

bool InterruptPending() { return gInterrupts != 0; }

bool EndRequested() { return gEnd != 0; }

int SignalWakeFd() { return gWake[0]; }

void DrainSignalWakeups() {
    char buf[64];
    if (gWake[0] >= 0)
        while (::read(gWake[0], buf, sizeof buf) > 0) {
        }
}

}  // namespace wxr
