#include "ui/screens.h"

#include "ui/headless_screen.h"

namespace wxr {

// The windowed screen comes later; until then every screen is the headless one.
std::unique_ptr<ProgressScreen> MakeProgressScreen() { return std::make_unique<HeadlessProgressScreen>(); }
std::unique_ptr<MessageScreen> MakeMessageScreen() { return std::make_unique<HeadlessMessageScreen>(); }

}  // namespace wxr
