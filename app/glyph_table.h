// Per-glyph model: the GlyphTable entries and the glyph-name slots.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/text.h"

namespace wxr {

constexpr int kGlyphTableSize = 641;     // entries 0..640
constexpr int kNameSlots = 741;          // slots 0..740; 0..255 are the encoding

using GlyphName = FixedText<30>;
using NameTable = std::array<GlyphName, kNameSlots>;

// A hint replacement seen in a glyph: point count at that moment and the hint subroutine.
struct HintReplacement {
    std::uint16_t pointCount = 0;
    std::int16_t subr = 0;
};

struct GlyphEntry {
    std::uint32_t pointsPos = 0;  std::uint16_t pointsLen = 0;
    std::uint32_t hhintsPos = 0;  std::uint16_t hhintsLen = 0;
    std::uint32_t vhintsPos = 0;  std::uint16_t vhintsLen = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t top = 0;
    std::int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    std::int16_t leftValue = 0;    // record 1211
    std::int16_t topOffset = 0;    // record 1212
    std::int16_t advance = 0;
    std::int16_t sidebearing = 0;
    std::vector<HintReplacement> hintReplacements;
    std::uint32_t hintMapPos = 0; std::uint16_t hintMapLen = 0;
    // Record 1201 opens with the added sidebearing move: its hint map counts that point too.
    bool addedMove = false;
    bool written = false;          // the glyph's records were written
};

using GlyphTable = std::array<GlyphEntry, kGlyphTableSize>;

}  // namespace wxr
