// FLTK backend: small popup windows (the help balloon).
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include "platform/screen/fltk_internal.h"

namespace wxr::screen {
namespace fltk {
namespace {

class PopupImpl;

class PopupWindow : public Fl_Double_Window {
public:
    PopupWindow(PopupImpl* p, Rect r) : Fl_Double_Window(r.x, r.y, r.w, r.h), owner(p) {}
    void draw() override;
    int handle(int e) override;
    // Null once the popup is destroyed; the window can outlive it for a while, so draw and handle
    // test this first.
    PopupImpl* owner;
};

class PopupImpl : public Popup {
public:
    PopupImpl(Rect r, PopupHandler& h) : handler(h) {
        window = new PopupWindow(this, r);
        window->clear_border();
        // Keeps the window manager from placing or decorating the popup; it has to be set before
        // show.
        window->set_override();
        window->xclass("MSG");
        window->end();
        window->show();
        Fl::flush();
    }
    ~PopupImpl() override {
        releaseCapture();
        // Cleared before hide, so that events still reaching the window find no popup.
        // Fl::delete_widget puts off the deletion, which lets a mouse handler destroy the popup
        // while handle is still running.
        window->owner = nullptr;
        window->hide();
        Fl::delete_widget(window);
        Fl::flush();
    }
    Rect rect() const override { return {window->x(), window->y(), window->w(), window->h()}; }
    void setCapture() override {
        captured = true;
        Fl::grab(window);
    }
    void releaseCapture() override {
        if (!captured) return;
        captured = false;
        // Another window may have taken the grab since; that one is left alone.
        if (Fl::grab() == window) Fl::grab(nullptr);
    }
    void redraw() override { window->redraw(); }
    unsigned long nativeId() const override {
        return window->shown() ? static_cast<unsigned long>(fl_xid(window)) : 0;
    }

    PopupHandler& handler;
    PopupWindow* window = nullptr;
    bool captured = false;
};

void PopupWindow::draw() {
    if (owner == nullptr) return;
    FlDrawContext frame(0, 0, w(), h(), TextFont{});
    frame.frameRect({0, 0, w(), h()}, kBlack);
    // The content lies inside the one-pixel frame: a 200 by 50 window leaves 198 by 48 at (1, 1).
    // Mouse positions in handle use the same origin.
    FlDrawContext dc(1, 1, w() - 2, h() - 2, TextFont{});
    owner->handler.paint(*owner, dc);
}

int PopupWindow::handle(int e) {
    if (owner == nullptr) return 0;
    if (e == FL_PUSH || e == FL_RELEASE || e == FL_DRAG || e == FL_MOVE) {
        // The handler may destroy the popup: nothing of it is used afterwards.
        owner->handler.mouse(*owner, CurrentMouse(e, 1, 1));
        return 1;
    }
    // FLTK sends FL_MOVE only to a widget that accepted FL_ENTER.
    if (e == FL_ENTER || e == FL_LEAVE) return 1;
    return Fl_Double_Window::handle(e);
}

}  // namespace

Popup* CreatePopup(Rect screenRect, PopupHandler& handler) {
    if (!EnsureDisplay()) return nullptr;
    return new PopupImpl(screenRect, handler);
}

}  // namespace fltk

}  // namespace wxr::screen
