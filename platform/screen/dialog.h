// The dialog manager: dialogs made from templates, their controls, notifications to a
// handler, modal and modeless runs, pumping one window's pending events, timers, mouse
// capture and painting through a DrawContext. Backed by FLTK when a display is
// available; without one no dialog can be created (CreateDialog gives nullptr).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/screen/dialog_template.h"
#include "platform/screen/draw_context.h"
#include "model/screen/geometry.h"

namespace wxr::screen {

class Control;
class Dialog;

enum class MouseKind { Down, Up, Move, DoubleClick };
enum class MouseButton { NoButton, Left, Middle, Right };

struct MouseEvent {
    MouseKind kind = MouseKind::Move;
    MouseButton button = MouseButton::NoButton;
    Point pos;      // relative to the receiver (control, dialog client area or popup)
    Point screen;   // on the screen
};

// The behaviour of a custom control attached to a control window: it paints the
// control and may take its mouse events and timers.
class ControlBehavior {
public:
    virtual ~ControlBehavior() = default;
    virtual void paint(Control& c, DrawContext& dc) = 0;
    // True when the event was taken; otherwise the control's standard handling runs.
    virtual bool mouse(Control& c, const MouseEvent& e) {
        (void)c, (void)e;
        return false;
    }
    virtual void timer(Control& c, int timerId) { (void)c, (void)timerId; }
};

// One control window of a dialog.
class Control {
public:
    virtual ~Control() = default;
    virtual Dialog& dialog() = 0;
    virtual std::uint16_t id() const = 0;
    // The class name as the template wrote it ("button", "UpPlate", ...).
    virtual const std::string& className() const = 0;
    bool isClass(std::string_view name) const;   // case-insensitive
    virtual std::uint32_t style() const = 0;
    virtual void setStyle(std::uint32_t style) = 0;
    // Place in the dialog's client area, in pixels.
    virtual Rect rect() const = 0;
    virtual void setRect(Rect r) = 0;

    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;
    virtual bool enabled() const = 0;
    virtual void enable(bool on) = 0;
    virtual bool visible() const = 0;
    virtual void show(bool on) = 0;
    virtual bool hasFocus() const = 0;
    virtual void focus() = 0;
    virtual void redraw() = 0;

    // Buttons: check state (0, 1, 2), pressed look, default-button look.
    virtual int checked() const = 0;
    virtual void setChecked(int state) = 0;
    virtual bool pressed() const = 0;
    virtual void setPressed(bool on) = 0;
    virtual bool isDefault() const = 0;
    virtual void setDefault(bool on) = 0;

    // Window properties by name (such as "CLICK"); 0 when absent.
    virtual void setProperty(std::string_view name, std::intptr_t value) = 0;
    virtual std::intptr_t property(std::string_view name) const = 0;
    virtual void removeProperty(std::string_view name) = 0;

    // A custom control: it paints from now on and sees events first. Replaces any other.
    virtual void attach(std::unique_ptr<ControlBehavior> b) = 0;
    virtual ControlBehavior* behavior() const = 0;

    // A repeating timer delivered to the behaviour; same id replaces it.
    virtual void setTimer(int timerId, int milliseconds) = 0;
    virtual void killTimer(int timerId) = 0;
    // Mouse capture: every mouse event of the program comes to this control.
    virtual void setCapture() = 0;
    virtual void releaseCapture() = 0;
    virtual bool hasCapture() const = 0;

    // List boxes and combo boxes (items numbered from 0; -1 is none).
    virtual int addString(std::string_view text, std::intptr_t data = 0) = 0;
    virtual int insertString(int index, std::string_view text, std::intptr_t data = 0) = 0;
    virtual void deleteString(int index) = 0;
    virtual void resetContent() = 0;
    virtual int count() const = 0;
    virtual int currentSelection() const = 0;
    virtual void setCurrentSelection(int index) = 0;
    virtual std::string itemText(int index) const = 0;
    virtual std::intptr_t itemData(int index) const = 0;
    virtual void setItemData(int index, std::intptr_t data) = 0;
    // First item whose text starts with prefix (case-insensitive), from after index; -1 none.
    virtual int findString(int after, std::string_view prefix) const = 0;
    virtual int itemHeight() const = 0;
    virtual void setItemHeight(int pixels) = 0;
    virtual int topIndex() const = 0;
    virtual void setTopIndex(int index) = 0;

    // Edit fields and the edit part of a combo box: the most characters taken.
    virtual void limitText(int characters) = 0;
    // Edit fields: selects the whole text (typing then replaces it).
    virtual void selectText() = 0;
};

// What an owner-drawn list box or combo box item needs to be painted.
struct DrawItemInfo {
    Control* control = nullptr;
    int item = -1;                // -1: an empty list (draw the focus only)
    std::intptr_t data = 0;
    Rect rect;                    // the item in the control
    bool selected = false;
    bool focused = false;
    bool disabled = false;
    bool comboFace = false;       // the closed face of a combo box
};

// Colours a standard control is painted with.
struct ControlColors {
    Rgb text = kBlack;
    Rgb background = kLightGrey;
};

// What the dialog tells its owner. Every function has a default that does nothing.
class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    // The controls exist, the window is not shown yet. The answer is kept as the
    // dialog's initialisation result (false: the focus is not set to the first control).
    virtual bool initDialog(Dialog& d) { (void)d; return true; }
    // A control's notification; Enter gives the default button's number (else 1),
    // Escape and the window's close box give 2, both with code 0.
    virtual void command(Dialog& d, int id, int code) { (void)d, (void)id, (void)code; }
    virtual void drawItem(Dialog& d, DrawItemInfo& item, DrawContext& dc) { (void)d, (void)item, (void)dc; }
    // Height of an owner-drawn item; 0 keeps the control's item height.
    virtual int measureItem(Dialog& d, Control& c, int item) { (void)d, (void)c, (void)item; return 0; }
    // A mouse event over the dialog, before the control under it sees it; control is
    // that control (nullptr over the face). True takes the event.
    virtual bool mouse(Dialog& d, Control* control, const MouseEvent& e) {
        (void)d, (void)control, (void)e;
        return false;
    }
    virtual void timer(Dialog& d, int timerId) { (void)d, (void)timerId; }
    // Paints the client area before the controls (the one erase pass); the default
    // fills it light grey.
    virtual void eraseBackground(Dialog& d, DrawContext& dc);
    virtual ControlColors controlColors(Dialog& d, Control& c);
    // F1 was pressed (the help request).
    virtual void helpRequest(Dialog& d) { (void)d; }
    virtual void activate(Dialog& d, bool active) { (void)d, (void)active; }
};

class Dialog {
public:
    virtual ~Dialog() = default;   // destroys the window and its controls
    virtual const DialogTemplate& source() const = 0;
    virtual DialogHandler& handler() = 0;
    virtual Control* item(int id) = 0;
    virtual std::vector<Control*> controls() = 0;   // in template order
    // Converts dialog units to pixels with the dialog font's base units.
    virtual Rect mapDialogRect(Rect units) const = 0;
    virtual Point baseUnits() const = 0;
    // The dialog's font (the template's, as the screen draws it).
    virtual TextFont font() const = 0;
    // The window on the screen (its client area; the frame's place when it has one).
    virtual Rect windowRect() const = 0;
    virtual void setWindowRect(Rect screenRect) = 0;
    virtual Rect clientRect() const = 0;
    // Where the client area's (0,0) is on the screen.
    virtual Point clientOrigin() const = 0;
    virtual void setCaption(std::string_view caption) = 0;
    // Whether a frame drawn by the window manager surrounds it.
    virtual bool hasCaption() const = 0;
    virtual void setMinimumSize(int width, int height) = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    // Stops or resumes drawing; resuming redraws everything.
    virtual void setRedraw(bool on) = 0;
    virtual void redraw() = 0;

    // Runs the dialog modally until endDialog; returns the value given there.
    virtual int runModal() = 0;
    virtual void endDialog(int result) = 0;
    virtual bool ended() const = 0;
    // Serves the events already waiting for this window and its controls, without
    // waiting; other windows' input is not served meanwhile.
    virtual void pumpPending() = 0;

    virtual void setTimer(int timerId, int milliseconds) = 0;
    virtual void killTimer(int timerId) = 0;
    // The window's id on the display (for tests and the window manager).
    virtual unsigned long nativeId() const = 0;
};

// Whether dialogs can be shown: DISPLAY names a display that opens and WXR_HEADLESS
// is not 1. The answer is taken once.
bool ScreenAvailable();
// Whether a display is asked for: DISPLAY is set and not empty, and WXR_HEADLESS is not 1.
bool DisplayWanted();
// For a program that cannot load the screen module (one linked statically, whose own C
// library the module's libraries would not share): from now on no screen is available,
// and the first look for one says why on stderr, as a module that does not load does.
void ScreenModuleUnavailable(std::string why);
// The screen's size, 0 x 0 without one.
Rect ScreenRect();
Point CursorPosition();

// Makes the dialog's window and its controls from the template (visible controls
// shown, the window itself shown when the template has ws::Visible); nullptr when no
// screen is available.
std::unique_ptr<Dialog> CreateDialog(const DialogTemplate& t, DialogHandler& handler);

// A window class of the program: the factory makes the behaviour of each new control
// of that class.
struct ControlClass {
    std::function<std::unique_ptr<ControlBehavior>(Control&)> make;
    bool disabledAtCreation = false;   // never takes input
    bool isStatic = true;              // takes no focus
};
void RegisterControlClass(const std::string& name, ControlClass cls);

// Serves waiting events of every window; waits up to seconds for the first one.
void WaitEvents(double seconds);

// What ends a dialog without the person: while one runs modally, stopNow(context) is asked
// before every wait for events (a signal breaks the wait; otherwise at least ten times a
// second); when it answers true the dialog ends as its close box ends it (Cancel, or No),
// and so does every dialog started while it keeps answering true. nullptr stops asking.
void WatchWhileModal(bool (*stopNow)(void*), void* context);
// Whether the watch asks dialogs to end now (false without one).
bool ModalStopRequested();
// When the display goes away, lost(context) runs in place of the program's end and must
// not return (it ends the program itself). nullptr: the program ends as before.
void OnDisplayLost(void (*lost)(void*), void* context);

// A small popup window at a place on the screen, painted and fed by its owner.
class Popup;
class PopupHandler {
public:
    virtual ~PopupHandler() = default;
    virtual void paint(Popup& p, DrawContext& dc) = 0;
    virtual void mouse(Popup& p, const MouseEvent& e) = 0;
};
class Popup {
public:
    virtual ~Popup() = default;   // destroys the window (releasing a capture)
    virtual Rect rect() const = 0;
    virtual void setCapture() = 0;    // the whole screen's mouse events come here
    virtual void releaseCapture() = 0;
    virtual void redraw() = 0;
    virtual unsigned long nativeId() const = 0;
};
// A popup with a thin black border around the given screen rectangle; nullptr without
// a screen.
std::unique_ptr<Popup> CreatePopup(Rect screenRect, PopupHandler& handler);

// A DrawContext that only measures text (no screen needed).
std::unique_ptr<DrawContext> CreateMeasuringContext();

}  // namespace wxr::screen
