/*
 * Starts a program through the shell and turns the items of a dialog template into screen clicks
 * on its real window. Positions come from scaling template units to the window's current pixel
 * size, so the window has to be shown before a click is aimed. The two waits poll against a steady
 * clock deadline.
 */
#include "gui/dialog_driving.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "gui/gui_support.h"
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
    // Parent and child both set the group, so it exists whichever runs first and the destructor's
    // kill(-pid_) reaches the shell's children too.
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
    // A child can be reaped just once, so later calls answer from the stored status.
    if (status_ != -1) return status_;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            // A death by signal is reported as the shell does it: signal 9 gives 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

screen::Point ControlCentre(unsigned long window, const screen::DialogTemplate& t, int id, int widthUnits) {
    const screen::DialogItem* item = t.item(static_cast<std::uint16_t>(id));
    if (item == nullptr) return {};
    screen::Rect g = WindowGeometry(window);
    // With 250 units shown in 500 pixels, sx is 2, and an item at x 10, 40 wide, is hit 60 pixels
    // from the window's left edge.
    double sx = static_cast<double>(g.w) / (widthUnits > 0 ? widthUnits : t.cx);
    double sy = static_cast<double>(g.h) / t.cy;
    return {g.x + static_cast<int>((item->x + item->cx / 2.0) * sx),
            g.y + static_cast<int>((item->y + std::min<int>(item->cy, 12) / 2.0) * sy)};
}

void ClickControl(unsigned long window, const screen::DialogTemplate& t, int id, int widthUnits, int button) {
    if (t.item(static_cast<std::uint16_t>(id)) == nullptr) return;
    screen::Point p = ControlCentre(window, t, id, widthUnits);
    ClickAt(p.x, p.y, button);
}

bool HelpBalloonShown() {
    ScreenShot s = TakeScreenShot();
    int green = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.at(x, y) == screen::Rgb{127, 255, 127}) ++green;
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
