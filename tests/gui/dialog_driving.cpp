/*
 * Tests drive dialogs from outside with this code: a program runs in the background, clicks go to
 * places computed from a dialog template, and answers are read from the pixels of a screenshot.
 * Template units become screen points in two ways, by scaling to the window's real size or by
 * measuring the font, and the list helpers build on the second. The screen readers judge a single
 * moment, so a test that expects a change has to repeat them, for instance through WaitUntil.
 */
#include "gui/dialog_driving.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "gui/gui_support.h"
#include "platform/screen/dialog.h"
#include "support/temp_dir.h"

namespace wxr::test {

BackgroundProgram::BackgroundProgram(const std::string& command, const std::string& outFile,
                                     const std::string& errFile) {
    std::string line = command + " >'" + outFile + "' 2>'" + errFile + "'";
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Parent and child both set the group, so it exists whichever runs first, and the destructor's
    // kill of -pid_ also reaches programs the shell started.
    if (pid_ > 0) ::setpgid(pid_, pid_);
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ > 0 && wait(0) == -1) {
        ::kill(-pid_, SIGKILL);
        int st = 0;
        ::waitpid(pid_, &st, 0);
    }
}

int BackgroundProgram::wait(double seconds) {
    if (pid_ <= 0) return -1;
    // A reaped child cannot be waited for twice, so later calls answer from the stored status.
    if (status_ != -1) return status_;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            // A death by signal is reported as a shell does: SIGKILL (9) gives 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
            return status_;
        }
        // The deadline is checked after waitpid, so wait(0) still asks once, which the destructor
        // relies on.
        if (std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

screen::Point ControlCentre(unsigned long window, const screen::DialogTemplate& t, int id, int widthUnits) {
    const screen::DialogItem* item = t.item(static_cast<std::uint16_t>(id));
    if (item == nullptr) return {};
    screen::Rect g = WindowGeometry(window);
    // A window 500 pixels wide showing 250 units gives 2 pixels a unit, so a control at x 10, 40
    // wide, has its centre 60 pixels in. Dividing by the full cx of a collapsed dialog would put
    // the point too far left.
    double sx = static_cast<double>(g.w) / (widthUnits > 0 ? widthUnits : t.cx);
    double sy = static_cast<double>(g.h) / t.cy;
    // The height counts as 12 units at most, so a tall control is hit 6 units below its top, not
    // in its middle.
    return {g.x + static_cast<int>((item->x + item->cx / 2.0) * sx),
            g.y + static_cast<int>((item->y + std::min<int>(item->cy, 12) / 2.0) * sy)};
}

void ClickControl(unsigned long window, const screen::DialogTemplate& t, int id, int widthUnits, int button) {
    if (t.item(static_cast<std::uint16_t>(id)) == nullptr) return;
    screen::Point p = ControlCentre(window, t, id, widthUnits);
    ClickAt(p.x, p.y, button);
}

namespace {

// The dialog units of the template's font (System at 10 points, drawn 13 pixels high).
screen::Point BaseUnits(int* lineHeight = nullptr) {
    auto dc = screen::CreateMeasuringContext();
    if (dc == nullptr) return {8, 16};
    screen::TextFont f;
    // 996 / 72 is cut to 13.
    f.pixelHeight = (10 * 96 + 36) / 72;
    dc->setFont(f);
    int total = dc->textWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    if (lineHeight != nullptr) *lineHeight = dc->lineHeight();
    // total / 26 is twice the average letter width, and adding 1 before halving rounds it: a total
    // of 338 gives 13, then 7.
    return {(total / 26 + 1) / 2, dc->lineHeight()};
}

int MulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }

// The rows of list id on the screen: its inner rectangle and the line height.
struct ListPlace {
    screen::Rect inner;
    int line = 1;
};
// A list control of 120 by 80 pixels gives an inner area of 100 by 78.
ListPlace PlaceOfList(unsigned long window, const screen::DialogTemplate& t, int id) {
    screen::Rect g = WindowGeometry(window);
    screen::Rect r = ControlPixels(t, id);
    // One pixel of border; the scroll bar's column on the right is left out.
    return {{g.x + r.x + 1, g.y + r.y + 1, std::max(1, r.w - 2 - 18), r.h - 2}, ListLineHeight()};
}

}  // namespace

screen::Rect ControlPixels(const screen::DialogTemplate& t, int id) {
    const screen::DialogItem* item = t.item(static_cast<std::uint16_t>(id));
    if (item == nullptr) return {};
    // No window is asked here, so the result is relative to the dialog and callers add the
    // window's origin.
    screen::Point base = BaseUnits();
    return {MulDiv(item->x, base.x, 4), MulDiv(item->y, base.y, 8), MulDiv(item->cx, base.x, 4),
            MulDiv(item->cy, base.y, 8)};
}

int ListLineHeight() {
    int line = 0;
    BaseUnits(&line);
    return line + 2;
}

screen::Point ListRowCentre(unsigned long window, const screen::DialogTemplate& t, int id, int row) {
    ListPlace p = PlaceOfList(window, t, id);
    return {p.inner.x + p.inner.w / 2, p.inner.y + row * p.line + p.line / 2};
}

std::vector<int> SelectedRows(unsigned long window, const screen::DialogTemplate& t, int id) {
    ListPlace p = PlaceOfList(window, t, id);
    ScreenShot s = TakeScreenShot();
    std::vector<int> rows;
    if (s.width == 0) return rows;
    // Only rows that fit whole are looked at: with 78 pixels and lines of 18, rows 0 to 3.
    for (int row = 0; (row + 1) * p.line <= p.inner.h; ++row) {
        // Mostly the selection colour, around the text in it (its outer pixel rows left out).
        int navy = 0, all = 0;
        for (int y = p.inner.y + row * p.line + 1; y < p.inner.y + (row + 1) * p.line - 1; ++y)
            for (int x = p.inner.x; x < p.inner.right(); ++x, ++all) navy += s.at(x, y) == screen::Rgb{0, 0, 128};
        if (2 * navy > all) rows.push_back(row);
    }
    return rows;
}

int InkRows(unsigned long window, const screen::DialogTemplate& t, int id) {
    ListPlace p = PlaceOfList(window, t, id);
    ScreenShot s = TakeScreenShot();
    int rows = 0;
    if (s.width == 0) return rows;
    for (int row = 0; (row + 1) * p.line <= p.inner.h; ++row) {
        bool ink = false;
        for (int y = p.inner.y + row * p.line + 1; y < p.inner.y + (row + 1) * p.line - 1 && !ink; ++y)
            for (int x = p.inner.x; x < p.inner.right() && !ink; ++x) {
                // One pixel that is not white is enough, so a selected row counts too.
                ink = s.at(x, y) != screen::Rgb{255, 255, 255};
            }
        rows += ink;
    }
    return rows;
}

bool ControlShowsInk(unsigned long window, const screen::DialogTemplate& t, int id) {
    screen::Rect g = WindowGeometry(window);
    screen::Rect r = ControlPixels(t, id);
    ScreenShot s = TakeScreenShot();
    if (s.width == 0) return false;
    for (int y = g.y + r.y + 1; y < g.y + r.bottom() - 1; ++y)
        for (int x = g.x + r.x + 1; x < g.x + r.right() - 1; ++x) {
            screen::Rgb c = s.at(x, y);
            // All three channels must be dark, so the selection colour, with its blue of 128, is
            // not taken for text.
            if (c.r < 80 && c.g < 80 && c.b < 80) return true;
        }
    return false;
}

int PathDepth(const std::string& path) {
    int n = 0;
    for (std::size_t at = 0; at < path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        // Empty parts do not count: "/tmp//x/" has two names.
        n += end > at;
        at = end + 1;
    }
    return n;
}

bool WaitUntil(const std::function<bool()>& pred, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        // pred is asked once more, as it may have come true since the last look.
        if (std::chrono::steady_clock::now() >= until) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
}

bool HelpBalloonShown() {
    ScreenShot s = TakeScreenShot();
    int green = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.at(x, y) == screen::Rgb{127, 255, 127}) ++green;
    // The count covers the whole screen, and 500 or fewer matching pixels are not taken for a
    // balloon.
    return green > 500;
}

bool WaitForFileText(const std::string& path, const std::string& text, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The file is read at least once, even when seconds is 0.
    do {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

}  // namespace wxr::test
