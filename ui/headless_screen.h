// The screen without a display: a one-line status on stderr (only when stderr is a
// terminal), messages as one line on stderr, Ctrl-C as the Cancel button.
#pragma once

#include <chrono>
#include <csignal>
#include <string>

#include "ui/progress.h"

namespace wxr {

class HeadlessProgressScreen : public ProgressScreen {
public:
    HeadlessProgressScreen();
    ~HeadlessProgressScreen() override;
    void open() override;
    void close() override;
    void setText(ProgressControl control, std::string_view text) override;
    // Off a terminal nothing is drawn, so no counter text is made.
    void setNumber(ProgressControl control, long value) override;
    // True once after Ctrl-C was pressed while the window was open.
    bool pumpCancel() override;

private:
    void render(bool force);
    bool terminal_ = false;
    bool open_ = false;
    bool dirty_ = false;
    bool shown_ = false;
    struct sigaction savedInt_ {};
    std::chrono::steady_clock::time_point lastRender_{};
    std::string font_, stage_, chars_ = "0", subrs_ = "0", hints_ = "0";
    std::string subrsLabel_ = "Subrs", hintsLabel_ = "Hints";
};

class HeadlessMessageScreen : public MessageScreen {
public:
    void showMessage(std::string_view text) override;
};

}  // namespace wxr
