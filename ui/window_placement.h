// Placing dialog windows: centred on the screen, or centred on the mouse pointer and
// kept fully on the screen.
#pragma once

#include "model/screen/geometry.h"

namespace wxr {

namespace screen {
class Dialog;
}

// The window moved so that it is centred on the screen, never above or left of its corner.
screen::Rect CenteredOnScreen(screen::Rect window, screen::Rect screenArea);
// The window centred on the pointer, then moved back onto the screen: right and bottom
// edges not beyond it, left and top edges not below 0.
screen::Rect CenteredOnCursor(screen::Rect window, screen::Point cursor, screen::Rect screenArea);

void CenterOnScreen(screen::Dialog& window);
void CenterOnCursor(screen::Dialog& window);

}  // namespace wxr
