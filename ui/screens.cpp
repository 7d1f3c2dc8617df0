#include "ui/screens.h"

#include "platform/screen/dialog.h"
#include "ui/headless_screen.h"
#include "ui/message_dialogs.h"
#include "ui/progress_window.h"

namespace wxr {

// Real windows when a display is available and WXR_HEADLESS is not 1; else the
// headless screen.
std::unique_ptr<ProgressScreen> MakeProgressScreen() {
    if (screen::ScreenAvailable()) return std::make_unique<WindowProgressScreen>();
    return std::make_unique<HeadlessProgressScreen>();
}

std::unique_ptr<MessageScreen> MakeMessageScreen() {
    if (screen::ScreenAvailable()) return std::make_unique<WindowMessageScreen>();
    return std::make_unique<HeadlessMessageScreen>();
}

}  // namespace wxr
