// The signals that ask a program to stop, turned into requests the program takes at its
// own polling points: Ctrl-C (SIGINT) asks to cancel, SIGTERM and SIGHUP ask to end.
// SIGPIPE is ignored: a write to a closed pipe fails like any other write.
#pragma once

namespace wxr {

// Installs the handlers (once; again after fork is fine).
void CatchStopSignals();
// Takes the pending Ctrl-C requests: true when there was one.
bool TakeInterrupt();
// Whether an interrupt is pending, without taking it.
bool InterruptPending();
// SIGTERM or SIGHUP has come: the program should finish what it answers and end.
bool EndRequested();
// A descriptor that becomes readable when one of the signals comes (for poll); drained by
// DrainSignalWakeups.
int SignalWakeFd();
void DrainSignalWakeups();

}  // namespace wxr
