// The progress window STATUSC on a real screen, and the progress screen around it.
#pragma once

#include <array>
#include <chrono>
#include <csignal>

#include "ui/dialog_base.h"
#include "ui/progress.h"

namespace wxr {

class ProgressWindow : public DialogBase {
public:
    static constexpr int kCancelButton = 700;
    ProgressWindow() : DialogBase(nullptr, "STATUSC") {}
    // The control of one of the eight handles; nullptr when the window has none.
    screen::Control* handle(ProgressControl c) const;
    bool cancelPressed() const { return cancel_; }
    void clearCancel() { cancel_ = false; }

protected:
    void setupWindow() override;
    void onCommand(int id, int code) override;

private:
    std::array<screen::Control*, 8> handles_{};
    bool cancel_ = false;
};

// The progress window as the stages reach it through ProgressScreen.
// Ctrl-C acts as the Cancel button here too, seen at the next poll.
class WindowProgressScreen : public ProgressScreen {
public:
    ~WindowProgressScreen() override { close(); }
    void open() override;
    void close() override;
    void setText(ProgressControl control, std::string_view text) override;
    bool pumpCancel() override;
    ProgressWindow* window() const { return window_.get(); }

private:
    std::unique_ptr<ProgressWindow> window_;
    std::chrono::steady_clock::time_point lastPump_{};
    bool catching_ = false;
    struct sigaction savedInt_ {};
};

}  // namespace wxr
