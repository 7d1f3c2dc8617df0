// The dialog manager's entry points: they go to the screen backend, which is chosen
// once. Without a display (DISPLAY unset or empty, or WXR_HEADLESS=1) no backend is
// loaded and every entry point answers as a screen that is not there. With one, the
// module wxr-screen-fltk.so is loaded from the program's own directory (never by a
// program linked statically: it hands the display over to a dynamically linked one).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/screen/dialog.h"
#include "platform/screen/screen_backend.h"

namespace wxr::screen {
namespace {

constexpr const char* kModuleName = "wxr-screen-fltk.so";

// Why this program cannot load the module; empty while it can.
std::string& ModuleUnavailableWhy() {
    static std::string why;
    return why;
}

// The module is looked for only beside the program: never on a search path that
// someone else's environment can change.
const WxrScreenBackend* LoadModule() {
    if (!ModuleUnavailableWhy().empty()) {
        std::fprintf(stderr, "wxr: the screen module does not load (%s): no windows are shown\n",
                     ModuleUnavailableWhy().c_str());
        return nullptr;
    }
    std::string dir = ProgramDirectory();
    if (dir.empty()) {
        std::fprintf(stderr, "wxr: the program's directory is unknown, so %s is not loaded: no windows are shown\n",
                     kModuleName);
        return nullptr;
    }
    std::string path = dir + "/" + kModuleName;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "wxr: the screen module does not load (%s): no windows are shown\n",
                     why != nullptr ? why : path.c_str());
        return nullptr;
    }
    using Entry = const WxrScreenBackend* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(module, WXR_SCREEN_BACKEND_ENTRY));
    const WxrScreenBackend* table = entry != nullptr ? entry() : nullptr;
    if (table == nullptr || table->version != kWxrScreenBackendVersion) {
        std::fprintf(stderr, "wxr: %s is not a screen module of this program: no windows are shown\n", path.c_str());
        ::dlclose(module);
        return nullptr;
    }
    // The module stays loaded to the end of the program: its windows and classes live there.
    return table;
}

// The backend with an open display, or nullptr.
const WxrScreenBackend* Backend() {
    static const WxrScreenBackend* const chosen = []() -> const WxrScreenBackend* {
        if (!DisplayWanted()) return nullptr;
        const WxrScreenBackend* b = LoadModule();
        if (b == nullptr || !b->openDisplay()) return nullptr;
        return b;
    }();
    return chosen;
}

}  // namespace

bool DisplayWanted() {
    const char* headless = std::getenv("WXR_HEADLESS");
    if (headless != nullptr && std::strcmp(headless, "1") == 0) return false;
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0';
}

void ScreenModuleUnavailable(std::string why) { ModuleUnavailableWhy() = why.empty() ? "unavailable" : std::move(why); }

bool ScreenAvailable() { return Backend() != nullptr; }

Rect ScreenRect() {
    const WxrScreenBackend* b = Backend();
    return b != nullptr ? b->screenRect() : Rect{};
}

Point CursorPosition() {
    const WxrScreenBackend* b = Backend();
    return b != nullptr ? b->cursorPosition() : Point{};
}

void WaitEvents(double seconds) {
    if (const WxrScreenBackend* b = Backend()) b->waitEvents(seconds);
}

namespace {
struct ModalWatch {
    bool (*stopNow)(void*) = nullptr;
    void* context = nullptr;
};
ModalWatch& TheModalWatch() {
    static ModalWatch watch;
    return watch;
}
}  // namespace

void WatchWhileModal(bool (*stopNow)(void*), void* context) {
    TheModalWatch() = {stopNow, context};
    if (const WxrScreenBackend* b = Backend()) b->watchWhileModal(stopNow, context);
}

bool ModalStopRequested() {
    const ModalWatch& w = TheModalWatch();
    return w.stopNow != nullptr && w.stopNow(w.context);
}

void OnDisplayLost(void (*lost)(void*), void* context) {
    if (const WxrScreenBackend* b = Backend()) b->onDisplayLost(lost, context);
}

std::unique_ptr<Dialog> CreateDialog(const DialogTemplate& t, DialogHandler& handler) {
    const WxrScreenBackend* b = Backend();
    return std::unique_ptr<Dialog>(b != nullptr ? b->createDialog(t, handler) : nullptr);
}

void RegisterControlClass(const std::string& name, ControlClass cls) {
    // Without a screen no control is ever made, so the class is not needed.
    if (const WxrScreenBackend* b = Backend()) b->registerControlClass(name, cls);
}

std::unique_ptr<Popup> CreatePopup(Rect screenRect, PopupHandler& handler) {
    const WxrScreenBackend* b = Backend();
    return std::unique_ptr<Popup>(b != nullptr ? b->createPopup(screenRect, handler) : nullptr);
}

std::unique_ptr<DrawContext> CreateMeasuringContext() {
    const WxrScreenBackend* b = Backend();
    return std::unique_ptr<DrawContext>(b != nullptr ? b->createMeasuringContext() : nullptr);
}

}  // namespace wxr::screen
