// Windows that other programs can reach, and messages sent between them.
#pragma once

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
// The window exists (its endpoint answers).
bool IsWindowAlive(Hwnd hwnd);
// Sends and waits for the receiver's result; while waiting, serves messages sent to
// this program's own windows. Returns 0 when the window is gone.
std::int32_t SendWindowMessage(Hwnd to, std::uint16_t msg, std::uint16_t wParam, std::uint32_t lParam);
// The same, telling apart an answer from a message that was not delivered or not
// answered (the window is gone, or its program ended during the send): nullopt then.
// With timeoutMs >= 0 the wait for the answer ends after that long (nullopt).
std::optional<std::int32_t> TrySendWindowMessage(Hwnd to, std::uint16_t msg, std::uint16_t wParam,
                                                 std::uint32_t lParam, int timeoutMs = -1);
// Serves every message already waiting for this program's windows, without waiting.
void FlushPendingMessages();
// Serves messages until one arrives or timeoutMs passes; false when none came.
bool ServeMessages(int timeoutMs);

}  // namespace wxr
