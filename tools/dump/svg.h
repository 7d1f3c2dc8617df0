// The glyphs of an exchange file as outlines, and an SVG sheet of them.
#pragma once

#include <string>
#include <vector>

#include "tools/dump/exchange_file.h"

namespace wxr::dump {

// One drawing step in font units, y upwards: 'M' x y, 'L' x y, 'C' x1 y1 x2 y2 x y.
struct Segment {
    char op = 'M';
    double v[6] = {};
    int count() const { return op == 'C' ? 3 : 1; }
};

struct GlyphShape {
    std::string name;
    int slot = -1;
    int advance = 0;
    int top = 0;
    bool composite = false;
    std::vector<Segment> path;
};

// Every glyph of the glyph group in file order, with kept subroutines inlined through their
// call markers and reference composites assembled from their components. Problems (a call of
// a subroutine that is not in the file, a missing component) are added to warnings.
std::vector<GlyphShape> CollectGlyphs(const ExchangeFile& file, std::vector<std::string>& warnings);

// A sheet with every glyph in a grid cell, its name under it.
std::string SvgSheet(const std::vector<GlyphShape>& glyphs);

}  // namespace wxr::dump
