// The parts of the dialog manager that every backend shares.
#include <cctype>

#include "platform/screen/dialog.h"

namespace wxr::screen {

// Comparing the lengths first lets the loop index both names with one counter. The casts matter,
// since tolower is undefined for negative char values, which bytes above 127 can be.
bool Control::isClass(std::string_view name) const {
    const std::string& mine = className();
    if (mine.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(mine[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void DialogHandler::eraseBackground(Dialog& d, DrawContext& dc) {
    (void)d;
    dc.fillRect({0, 0, dc.width(), dc.height()}, kLightGrey);
}

ControlColors DialogHandler::controlColors(Dialog& d, Control& c) {
    (void)d;
    // Starts from black on light grey; a disabled edit ends up grey on white.
    ControlColors colors;
    if (c.isClass(kEditClass) || c.isClass(kListBoxClass) || c.isClass(kComboBoxClass)) colors.background = kWhite;
    if (!c.enabled()) colors.text = kGrey;
    return colors;
}

}  // namespace wxr::screen
