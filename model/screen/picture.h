// A picture: an RGB pixel block, the source of the custom controls' copies.
#pragma once

#include <vector>

#include "model/screen/geometry.h"

namespace wxr::screen {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;   // row by row, width * height
    bool empty() const { return width <= 0 || height <= 0; }
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace wxr::screen
