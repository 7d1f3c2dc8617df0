// The table through which a screen backend serves the dialog manager. The FLTK backend
// is a module of its own (wxr-screen-fltk.so beside the programs), loaded only when a
// display is wanted, so that programs that never draw do not load FLTK and X11.
// Objects handed back are owned by the caller and deleted through their virtual
// destructors. Module and program are built together from the same compiler, but each
// has its own copy of the C++ runtime (the programs link theirs in): what crosses the
// table is plain data, standard containers and objects deleted by their own
// destructors, all on the one C library heap, and no exception passes between them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen/dialog.h"

extern "C" {

// Raised whenever the table or the classes of dialog.h change shape.
constexpr std::uint32_t kWxrScreenBackendVersion = 2;

struct WxrScreenBackend {
    std::uint32_t version;
    // Opens the display; false when it does not open (no dialog can be made then).
    bool (*openDisplay)();
    wxr::screen::Rect (*screenRect)();
    wxr::screen::Point (*cursorPosition)();
    void (*waitEvents)(double seconds);
    wxr::screen::Dialog* (*createDialog)(const wxr::screen::DialogTemplate& t, wxr::screen::DialogHandler& handler);
    void (*registerControlClass)(const std::string& name, const wxr::screen::ControlClass& cls);
    wxr::screen::Popup* (*createPopup)(wxr::screen::Rect screenRect, wxr::screen::PopupHandler& handler);
    wxr::screen::DrawContext* (*createMeasuringContext)();
    // While a dialog runs modally, stopNow(context) is asked before every wait for events
    // (signals break the wait; at least ten times a second): true ends the dialog as its
    // close box does, as Cancel. nullptr stops asking.
    void (*watchWhileModal)(bool (*stopNow)(void*), void* context);
    // When the display's connection breaks, lost(context) is called instead of the
    // program's end; it does not return. nullptr gives the display library's ending back.
    void (*onDisplayLost)(void (*lost)(void*), void* context);
};

// The one symbol the module exports.
#define WXR_SCREEN_BACKEND_ENTRY "wxr_screen_fltk_backend"
const WxrScreenBackend* wxr_screen_fltk_backend(void);

}
