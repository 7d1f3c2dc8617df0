/*
 * Holds one picture at a time for drawing: select replaces it, even with null when nothing was
 * loaded, and copyTo then draws nothing.
 */
#include "hostlib/divezar.h"

#include "resources/pictures.h"

namespace wxr {

const screen::Picture* PictureContext::select(std::string_view name) {
    picture_ = LoadPicture(name);
    return picture_;
}

void PictureContext::copyTo(screen::DrawContext& dc, screen::Rect src, screen::Point dst, bool inverted) const {
    if (picture_ != nullptr) dc.drawPicture(*picture_, src, dst, inverted);
}

PictureContext& DivezarContext() {
    static PictureContext context;
    return context;
}

}  // namespace wxr
