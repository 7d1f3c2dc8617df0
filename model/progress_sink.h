// How the stages report progress and learn of Cancel: through the job's progress screen,
// an interface the program's screens implement (a window, a status line, a test's recorder).
#pragma once

#include <string_view>

#include "model/status.h"

namespace wxr {

enum class ProgressControl {
    FontLine = 200,
    StageLine = 201,
    CharsCounter = 110,
    SubrsCounter = 113,
    HintsCounter = 223,
    SubrsLabel = 300,
    HintsLabel = 301,
    CornerLabel = 400,
};

// What a screen offers for one job's progress window.
class ProgressScreen {
public:
    virtual ~ProgressScreen() = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual void setText(ProgressControl control, std::string_view text) = 0;
    // A counter's value; a screen that shows nothing overrides it to skip making the text.
    virtual void setNumber(ProgressControl control, long value);
    // Serves pending events without waiting; returns true when Cancel was pressed.
    virtual bool pumpCancel() = 0;
};

// What a screen offers for messages to the user.
class MessageScreen {
public:
    virtual ~MessageScreen() = default;
    virtual void showMessage(std::string_view text) = 0;
};

// The stages' view of the job's progress window: where stage texts and counters go and
// where Cancel is heard. A plain value, copied into each stage; the default shows nothing
// and hears no Cancel.
struct Progress {
    ProgressScreen* screen = nullptr;
    bool open = false;      // the window exists (its screen may be none)
    bool polling = true;    // off while only a font's header is read: Cancel is not heard

    // Nothing happens while the window is not open; a text is cut at 255 characters.
    void setText(ProgressControl control, std::string_view text) const;
    void setNumber(ProgressControl control, long value) const;
    // True when the work must stop: a failure is recorded in status, or Cancel was pressed
    // (8401, then recorded). Always false while the window is not open or polling is off.
    bool poll(Diagnostics& status) const;
};

}  // namespace wxr
