/*
 * Shows progress as one status line on stderr, overwritten in place, and turns Ctrl-C into a
 * request to cancel. open() installs the SIGINT handler and close() puts the previous one back, so
 * the two must be paired; the destructor closes a screen left open. The setters store their text
 * and mark it dirty, and render() draws it at limited intervals. pumpCancel() draws what was held
 * back and takes the interrupt flag. Messages are printed directly.
 */
#include "ui/headless_screen.h"

#include <unistd.h>

#include <cstdio>

#include "model/text.h"

namespace wxr {
namespace {

// Set by the SIGINT handler, taken by the next poll. A signal handler can only reach
// a flag of this kind; it holds no job state.
volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) { gInterrupted = 1; }

constexpr auto kRenderInterval = std::chrono::milliseconds(100);

// A line break inside the text would defeat the overwriting, which only reaches the current line.
std::string OneLine(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return s;
}

}  // namespace

HeadlessProgressScreen::HeadlessProgressScreen() : terminal_(::isatty(STDERR_FILENO) == 1) {}

HeadlessProgressScreen::~HeadlessProgressScreen() {
    if (open_) close();
}

void HeadlessProgressScreen::open() {
    if (open_) return;
    open_ = true;
    // Cleared before the handler is installed, so an earlier Ctrl-C cannot cancel the new job.
    gInterrupted = 0;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;   // a Ctrl-C never breaks a file or socket call of the job
    ::sigaction(SIGINT, &sa, &savedInt_);
    font_.clear();
    stage_.clear();
    chars_ = subrs_ = hints_ = "0";
    subrsLabel_ = "Subrs";
    hintsLabel_ = "Hints";
    dirty_ = true;
    render(true);
}

void HeadlessProgressScreen::close() {
    if (!open_) return;
    open_ = false;
    ::sigaction(SIGINT, &savedInt_, nullptr);
    gInterrupted = 0;
    if (terminal_ && shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    shown_ = false;
}

void HeadlessProgressScreen::setText(ProgressControl control, std::string_view text) {
    if (!terminal_) return;   // the status line is only drawn on a terminal
    std::string t = OneLine(text);
    switch (control) {
    case ProgressControl::FontLine: font_ = t; break;
    case ProgressControl::StageLine: stage_ = t; break;
    case ProgressControl::CharsCounter: chars_ = t; break;
    case ProgressControl::SubrsCounter: subrs_ = t; break;
    case ProgressControl::HintsCounter: hints_ = t; break;
    case ProgressControl::SubrsLabel: subrsLabel_ = t; break;
    case ProgressControl::HintsLabel: hintsLabel_ = t; break;
    case ProgressControl::CornerLabel: return;   // stays empty
    }
    dirty_ = true;
    render(false);
}

void HeadlessProgressScreen::setNumber(ProgressControl control, long value) {
    if (terminal_) ProgressScreen::setNumber(control, value);
}

bool HeadlessProgressScreen::pumpCancel() {
    // Rendering first gives text held back by the interval another chance to appear.
    render(false);
    if (gInterrupted != 0) {
        gInterrupted = 0;
        return true;
    }
    return false;
}

void HeadlessProgressScreen::render(bool force) {
    if (!terminal_ || !open_ || !dirty_) return;
    auto now = std::chrono::steady_clock::now();
    // Returning here leaves dirty_ set, so a later call draws the newest text.
    if (!force && now - lastRender_ < kRenderInterval) return;
    lastRender_ = now;
    dirty_ = false;
    std::string line = font_.empty() ? stage_ : font_ + ": " + stage_;
    // The cut applies to font and stage alone; the counters are appended afterwards and are not
    // lost to a long name.
    line = CutChars(line, 60);
    line += "  Chars " + chars_ + "  " + subrsLabel_ + " " + subrs_ + "  " + hintsLabel_ + " " + hints_;
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    shown_ = true;
}

void HeadlessMessageScreen::showMessage(std::string_view text) {
    std::string line = OneLine(CutChars(text, 120));
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace wxr
