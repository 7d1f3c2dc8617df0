// Windows that other programs can reach, and messages sent between them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace wxr {

using Hwnd = std::uint16_t;
using MessageHandler = std::function<std::int32_t(Hwnd self, std::uint16_t msg, std::uint16_t wParam,
                                                  std::uint32_t lParam)>;

// A window owned by this program: a message endpoint; 0 on failure.
Hwnd CreateMessageWindow(MessageHandler handler);
void DestroyMessageWindow(Hwnd hwnd);
// From now on the window serves only messages sent by that process (0: any process of
// this user, the default).
void RestrictWindowPeer(Hwnd hwnd, pid_t peer);
// The window exists (its endpoint answers).
bool IsWindowAlive(Hwnd hwnd);
// The process that owns the window, 0 when none answers.
pid_t WindowOwner(Hwnd hwnd);
// Both from one connection, without waiting: alive as IsWindowAlive says; owner is the
// process of this user behind it, 0 when that is not known (a busy endpoint whose
// queue is full, a peer of another user, or no window). With keepConnection the
// connection stays open for the next message to that window (SendOptions::connection),
// which then needs no connection of its own; DropWindowConnection closes one not used.
struct WindowProbe {
    bool alive = false;
    pid_t owner = 0;
    int connection = -1;
};
WindowProbe ProbeWindow(Hwnd hwnd, bool keepConnection = false);
void DropWindowConnection(int connection);
// Removes the endpoint a program left behind when it ended without destroying its window;
// false when the window has an owner (or there is nothing to remove).
bool RemoveDeadWindow(Hwnd hwnd);

struct SendOptions {
    int timeoutMs = -1;  // the wait for the answer; -1: no limit (connecting is always bounded)
    pid_t peer = 0;      // not 0: deliver only to a window of that process
    int abortFd = -1;    // >= 0: the wait ends (no answer) when this descriptor becomes readable
    // >= 0: a connection kept by ProbeWindow for this window; the send takes it over and
    // uses it while the receiver still waits for its message, else it makes a new one.
    int connection = -1;
    // Called once, after the first message to this program's windows that the wait served
    // (the receiver is at work on the message then): the sender's own work meanwhile.
    std::function<void()> meanwhile;
};

// Sends and waits for the receiver's result; while waiting, serves messages sent to
// this program's own windows. Returns 0 when the window is gone.
std::int32_t SendWindowMessage(Hwnd to, std::uint16_t msg, std::uint16_t wParam, std::uint32_t lParam);
// The same, telling apart an answer from a message that was not delivered or not
// answered (the window is gone, or its program ended during the send): nullopt then.
// With timeoutMs >= 0 the wait for the answer ends after that long (nullopt).
std::optional<std::int32_t> TrySendWindowMessage(Hwnd to, std::uint16_t msg, std::uint16_t wParam,
                                                 std::uint32_t lParam, int timeoutMs = -1);
std::optional<std::int32_t> TrySendWindowMessage(Hwnd to, std::uint16_t msg, std::uint16_t wParam,
                                                 std::uint32_t lParam, const SendOptions& options);
// Serves every message already waiting for this program's windows, without waiting.
void FlushPendingMessages();
// Serves messages until one arrives or timeoutMs passes; false when none came.
bool ServeMessages(int timeoutMs);
// Serves messages until one arrives, fd (when >= 0) becomes readable or timeoutMs passes
// (-1: no limit); true when fd is readable.
bool ServeMessagesOrFd(int timeoutMs, int fd);

}  // namespace wxr
