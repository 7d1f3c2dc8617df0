/*
 * Computes window positions on plain rectangles, leaving sizes alone; the Dialog functions read
 * the current rectangle and write the moved one back.
 */
#include "ui/window_placement.h"

#include <algorithm>

#include "platform/screen/dialog.h"

namespace wxr {

screen::Rect CenteredOnScreen(screen::Rect w, screen::Rect s) {
    // A window 1200 wide on a screen 1000 wide starting at 0 gives -100, raised to 0.
    w.x = std::max(s.x, s.x + (s.w - w.w) / 2);
    w.y = std::max(s.y, s.y + (s.h - w.h) / 2);
    return w;
}

screen::Rect CenteredOnCursor(screen::Rect w, screen::Point cursor, screen::Rect s) {
    w.x = cursor.x - w.w / 2;
    w.y = cursor.y - w.h / 2;
    w.x = std::min(w.x, s.right() - w.w);
    w.y = std::min(w.y, s.bottom() - w.h);
    // Left and top limits come last so they win when the window is larger than the screen.
    w.x = std::max(w.x, s.x);
    w.y = std::max(w.y, s.y);
    return w;
}

void CenterOnScreen(screen::Dialog& d) { d.setWindowRect(CenteredOnScreen(d.windowRect(), screen::ScreenRect())); }

void CenterOnCursor(screen::Dialog& d) {
    d.setWindowRect(CenteredOnCursor(d.windowRect(), screen::CursorPosition(), screen::ScreenRect()));
}

}  // namespace wxr
