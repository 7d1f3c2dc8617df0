// Shared pieces of the FLTK backend (only the files of this folder include it).
#pragma once

#include <FL/Fl.H>
#include <FL/Enumerations.H>

#include "platform/screen/dialog.h"

class Fl_Window;

namespace wxr::screen::fltk {

// Opens the display once (false when there is none or WXR_HEADLESS=1).
bool EnsureDisplay();

// The services of the backend's table (see screen_backend.h); objects are the caller's.
Rect ScreenRect();
Point CursorPosition();
void WaitEvents(double seconds);
Dialog* CreateDialog(const DialogTemplate& t, DialogHandler& handler);
void RegisterControlClass(const std::string& name, const ControlClass& cls);
Popup* CreatePopup(Rect screenRect, PopupHandler& handler);
DrawContext* CreateMeasuringContext();

// The FLTK font and size for a font of the dialogs.
Fl_Font FontOf(const TextFont& f);
int SizeOf(const TextFont& f);

// Draws into the current window at an offset; everything clipped to the part.
class FlDrawContext : public DrawContext {
public:
    FlDrawContext(int originX, int originY, int w, int h, const TextFont& font);
    ~FlDrawContext() override;
    int width() const override { return w_; }
    int height() const override { return h_; }
    void fillRect(Rect r, Rgb c) override;
    void frameRect(Rect r, Rgb c) override;
    void line(int x1, int y1, int x2, int y2, Rgb c) override;
    void focusRect(Rect r) override;
    void roundRect(Rect r, int corner, Rgb outline, Rgb fill) override;
    void drawPicture(const Picture& p, Rect src, Point dst, bool inverted) override;
    void setFont(const TextFont& f) override;
    int textWidth(std::string_view text) override;
    int lineHeight() override;
    int capitalHeight() override;
    void drawText(int x, int y, std::string_view text, Rgb color) override;
    void drawTextBox(Rect r, std::string_view text, Rgb color, TextAlign align, bool wrap, bool vcenter) override;
    void pushClip(Rect r) override;
    void popClip() override;

private:
    int ox_, oy_, w_, h_;
    int clips_ = 0;
    TextFont font_;
};

// Measures text without a window.
class MeasureContext : public FlDrawContext {
public:
    MeasureContext() : FlDrawContext(0, 0, 0, 0, TextFont{}) {}
};

// Mouse event of the current FLTK event, relative to (originX, originY) of the window.
MouseEvent CurrentMouse(int flEvent, int originX, int originY);

// While set, only this window's input is served (the others' is left out).
void SetPumpFilter(Fl_Window* only);

}  // namespace wxr::screen::fltk
