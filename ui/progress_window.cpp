#include "ui/progress_window.h"

namespace wxr {
namespace {

constexpr std::array<ProgressControl, 8> kHandles{
    ProgressControl::FontLine,     ProgressControl::StageLine,  ProgressControl::CharsCounter,
    ProgressControl::SubrsCounter, ProgressControl::HintsCounter, ProgressControl::SubrsLabel,
    ProgressControl::HintsLabel,   ProgressControl::CornerLabel};

// Pending events are taken at most this often: a stage polls per token, and looking at
// the display each time would cost more than the reading.
constexpr auto kPumpInterval = std::chrono::milliseconds(10);

// Set by the SIGINT handler, taken by the next poll.
volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnWindowInterrupt(int) { gInterrupted = 1; }

}  // namespace

screen::Control* ProgressWindow::handle(ProgressControl c) const {
    for (std::size_t i = 0; i < kHandles.size(); ++i)
        if (kHandles[i] == c) return handles_[i];
    return nullptr;
}

void ProgressWindow::setupWindow() {
    DialogBase::setupWindow();
    for (std::size_t i = 0; i < kHandles.size(); ++i) handles_[i] = item(static_cast<int>(kHandles[i]));
    for (auto c : {ProgressControl::CharsCounter, ProgressControl::SubrsCounter, ProgressControl::HintsCounter})
        if (auto* h = handle(c)) h->setText("0");
    for (auto c : {ProgressControl::FontLine, ProgressControl::StageLine, ProgressControl::CornerLabel})
        if (auto* h = handle(c)) h->setText("");
    cancel_ = false;
    centreOnScreen();
}

void ProgressWindow::onCommand(int id, int code) {
    (void)code;
    // Cancel asks the job to stop; the window stays until the driver closes it.
    if (id == kCancelButton) cancel_ = true;
}

void WindowProgressScreen::open() {
    close();
    gInterrupted = 0;
    struct sigaction sa {};
    sa.sa_handler = OnWindowInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    catching_ = ::sigaction(SIGINT, &sa, &savedInt_) == 0;
    window_ = std::make_unique<ProgressWindow>();
    window_->create();
    if (window_->window() != nullptr) {
        window_->window()->show();
        window_->window()->pumpPending();
    }
    lastPump_ = std::chrono::steady_clock::now();
}

void WindowProgressScreen::close() {
    window_.reset();
    if (catching_) ::sigaction(SIGINT, &savedInt_, nullptr);
    catching_ = false;
    gInterrupted = 0;
}

void WindowProgressScreen::setText(ProgressControl control, std::string_view text) {
    if (!window_) return;
    if (screen::Control* c = window_->handle(control)) c->setText(text);
}

bool WindowProgressScreen::pumpCancel() {
    if (!window_) return false;
    auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ >= kPumpInterval) {
        lastPump_ = now;
        // A window that could not be made filters nothing: every window is served.
        if (window_->window() != nullptr) window_->window()->pumpPending();
        else screen::WaitEvents(0);
    }
    if (gInterrupted != 0) {
        gInterrupted = 0;
        return true;
    }
    if (!window_->cancelPressed()) return false;
    window_->clearCancel();
    return true;
}

}  // namespace wxr
