// The FLTK backend's table, the entry point of the screen module.
#include "platform/screen/fltk_internal.h"
#include "platform/screen/screen_backend.h"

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
    };
    return &table;
}
