// The FLTK backend's table, the entry point of the screen module; and what ends a dialog
// without the person: the program's stop watch, and the display going away.
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdlib>

#include "platform/screen/fltk_internal.h"
#include "platform/screen/screen_backend.h"

namespace wxr::screen::fltk {
namespace {

struct Watch {
    bool (*stopNow)(void*) = nullptr;
    void* context = nullptr;
    bool checking = false;   // the check is installed
};
Watch gWatch;

struct DisplayLost {
    void (*lost)(void*) = nullptr;
    void* context = nullptr;
    int (*previous)(Display*) = nullptr;   // the ending the display library had
    bool installed = false;
};
DisplayLost gLost;

// Before every wait for events: a modal dialog the watch wants ended gets its close box's
// command (the handler ends it as Cancel); one its handler keeps open is hidden, which ends
// its run without a result. A dialog under it is asked at the next wait.
void CheckModal(void*) {
    // The first shown modal window of the list is the top one. (Fl::modal() misses a
    // dialog whose window was shown before it was made modal.)
    Fl_Window* top = Fl::first_window();
    while (top != nullptr && !(top->modal() && top->shown())) top = Fl::next_window(top);
    if (top == nullptr || gWatch.stopNow == nullptr || !gWatch.stopNow(gWatch.context)) return;
    top->do_callback();
    if (top->shown()) top->hide();
}

void WatchWhileModal(bool (*stopNow)(void*), void* context) {
    gWatch.stopNow = stopNow;
    gWatch.context = context;
    if (stopNow != nullptr && !gWatch.checking) {
        Fl::add_check(CheckModal);
        gWatch.checking = true;
    } else if (stopNow == nullptr && gWatch.checking) {
        Fl::remove_check(CheckModal);
        gWatch.checking = false;
    }
}

int OnIoError(Display* d) {
    if (gLost.lost != nullptr) gLost.lost(gLost.context);   // does not return
    if (gLost.previous != nullptr) return gLost.previous(d);
    std::exit(1);
}

void OnDisplayLost(void (*lost)(void*), void* context) {
    gLost.lost = lost;
    gLost.context = context;
    // Installed after the display is open: opening it sets the toolkit's own ending.
    if (!gLost.installed && EnsureDisplay()) {
        gLost.previous = XSetIOErrorHandler(OnIoError);
        gLost.installed = true;
    }
}

}  // namespace
}  // namespace wxr::screen::fltk

extern "C" __attribute__((visibility("default"))) const WxrScreenBackend* wxr_screen_fltk_backend(void) {
    namespace f = wxr::screen::fltk;
    static const WxrScreenBackend table{
        kWxrScreenBackendVersion,
        f::EnsureDisplay,
        f::ScreenRect,
        f::CursorPosition,
        f::WaitEvents,
        f::CreateDialog,
        f::RegisterControlClass,
        f::CreatePopup,
        f::CreateMeasuringContext,
        f::WatchWhileModal,
        f::OnDisplayLost,
    };
    return &table;
}
