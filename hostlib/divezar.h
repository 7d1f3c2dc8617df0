// What the filter takes from the host's GUI library DIVEZAR: ordinal 101, the context
// the custom controls select their pictures into and copy them to the screen from.
#pragma once

#include <string_view>

#include "platform/screen/draw_context.h"
#include "model/screen/picture.h"

namespace wxr {

class PictureContext {
public:
    // Selects the picture of that name (nullptr: none is selected); returns it.
    const screen::Picture* select(std::string_view name);
    const screen::Picture* selected() const { return picture_; }
    // Copies the part src of the selected picture to dst in dc.
    void copyTo(screen::DrawContext& dc, screen::Rect src, screen::Point dst, bool inverted = false) const;

private:
    const screen::Picture* picture_ = nullptr;
};

// DIVEZAR ordinal 101: the one context of the program, never released.
PictureContext& DivezarContext();

}  // namespace wxr
