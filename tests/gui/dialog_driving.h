// Driving the host library's dialogs as a person does: a program started in the
// background on the test's X server, and clicks on a template's controls.
#pragma once

#include <sys/types.h>

#include <string>

#include "model/screen/dialog_template.h"
#include "model/screen/geometry.h"

namespace wxr::test {

// A program started with /bin/sh -c in its own process group, stdout and stderr to files.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& command, const std::string& outFile, const std::string& errFile);
    ~BackgroundProgram();   // kills the program (by its process group) when it still runs
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;
    // Waits up to seconds for the end; the exit status, or -1 when it has not ended.
    int wait(double seconds);

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Clicks the middle of control id of the template shown in window; the window shows
// widthUnits of the template's width (less than cx when it is collapsed).
void ClickControl(unsigned long window, const screen::DialogTemplate& t, int id, int widthUnits = 0,
                  int button = 1);

// The screen point in the middle of control id (see ClickControl).
screen::Point ControlCentre(unsigned long window, const screen::DialogTemplate& t, int id, int widthUnits = 0);

// Whether a help balloon (its green panel) shows on the screen now: the pixels of
// RGB 127,255,127 counted on a screenshot.
bool HelpBalloonShown();

// Waits up to seconds until the file holds text; false when it never did.
bool WaitForFileText(const std::string& path, const std::string& text, double seconds = 10);

}  // namespace wxr::test
