/*
 * Passes stage texts, counters and Cancel checks on to the screen while the window is open, and
 * turns a pressed Cancel into the job's recorded failure.
 */
#include "model/progress_sink.h"

#include <charconv>

#include "model/text.h"

namespace wxr {

void ProgressScreen::setNumber(ProgressControl control, long value) {
    // Even a 64-bit long needs at most 20 characters with its sign, so the conversion cannot run
    // out of room.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    setText(control, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void Progress::setText(ProgressControl control, std::string_view text) const {
    if (!open || screen == nullptr) return;
    if (CharCount(text) > 255) {
        screen->setText(control, CutChars(text, 255));
        return;
    }
    screen->setText(control, text);
}

void Progress::setNumber(ProgressControl control, long value) const {
    if (!open || screen == nullptr) return;
    screen->setNumber(control, value);
}

bool Progress::poll(Diagnostics& status) const {
    if (!open || !polling) return false;
    // An earlier failure ends the poll before the screen pumps events.
    if (status.failed()) return true;
    if (screen != nullptr && screen->pumpCancel()) status.fail(err::Cancelled);
    return status.failed();
}

}  // namespace wxr
