// Driving the host library's dialogs as a person does: a program started in the
// background on the test's X server, and clicks on a template's controls.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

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

// Control id's place in the client area of a dialog made from t, in pixels, as the
// dialog manager lays it out (the template's font measured as the dialog measures it).
screen::Rect ControlPixels(const screen::DialogTemplate& t, int id);
// The height of one line of a list box of the template's font.
int ListLineHeight();
// The screen point in the middle of line row (counted from the top line shown) of list id.
screen::Point ListRowCentre(unsigned long window, const screen::DialogTemplate& t, int id, int row);
// The lines of list id shown in the selection colour (RGB 0,0,128), from the top line shown.
std::vector<int> SelectedRows(unsigned long window, const screen::DialogTemplate& t, int id);
// How many lines of list id show anything on their white (a text, a picture, the
// selection), from the top line shown.
int InkRows(unsigned long window, const screen::DialogTemplate& t, int id);
// Whether the control's rectangle shows dark pixels (a text) now.
bool ControlShowsInk(unsigned long window, const screen::DialogTemplate& t, int id);

// The number of names in a path ("/tmp/x" has two): the line of its directory in the
// file dialog's tree.
int PathDepth(const std::string& path);
// Waits (without serving any window) up to seconds for pred; its last answer.
bool WaitUntil(const std::function<bool()>& pred, double seconds = 10);

// Whether a help balloon (its green panel) shows on the screen now: the pixels of
// RGB 127,255,127 counted on a screenshot.
bool HelpBalloonShown();

// Waits up to seconds until the file holds text; false when it never did.
bool WaitForFileText(const std::string& path, const std::string& text, double seconds = 10);

}  // namespace wxr::test
