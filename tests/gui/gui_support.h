// GUI tests: a private X server (Xvfb on a free display), real input through xdotool,
// and screenshots read back as pixels (ImageMagick's import).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "model/screen/geometry.h"

namespace wxr::test {

// The output of a shell command (stdout), and its exit status in *status.
std::string Capture(const std::string& command, int* status = nullptr);

// The X window of that WM_CLASS name, waiting up to seconds for it to be shown; 0 when
// none came.
unsigned long WaitForWindow(const std::string& className, double seconds = 10);
// Whether a window of that class is shown now.
bool WindowShown(const std::string& className);
// Whether that window is on the screen now.
bool WindowViewable(unsigned long window);
// The window's place on the screen.
screen::Rect WindowGeometry(unsigned long window);

// An Xvfb server on a display number it picks itself; stopped (killed) when it goes.
class Xvfb {
public:
    explicit Xvfb(const char* screenSize);
    ~Xvfb() { stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    // ":N", or empty when the server did not start within 20 s.
    const std::string& display() const { return display_; }
    void stop();

private:
    pid_t pid_ = -1;
    std::string display_;
};

// xdotool with these arguments (for example "mousemove 10 20 click 1"); its status.
int Xdo(const std::string& arguments);
// Clicks button 1 at a point of the screen.
void ClickAt(int x, int y, int button = 1);
// Gives the window the keyboard focus and types the key (an X key name).
void KeyTo(unsigned long window, const std::string& key);

// The whole screen's pixels.
struct ScreenShot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    screen::Rgb at(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};
ScreenShot TakeScreenShot();
// Saves the window (or the whole screen for 0) as a PNG in build/screenshots/; returns
// the file's path.
std::string SaveScreenShot(const std::string& name, unsigned long window = 0);

// Serves the program's own windows until pred holds or seconds pass; pred's last answer.
bool PumpUntil(const std::function<bool()>& pred, double seconds = 5);
// Serves the program's own windows for that long.
void PumpFor(double seconds);

}  // namespace wxr::test
