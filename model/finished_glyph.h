// A glyph ready for its records: what the glyph records say of it, in the exchange file's
// terms (y measured down from the top). Computed from the glyph builder's outline by
// charstring/ (charstring/finished_glyph.h), written by exchange/ (WriteGlyphRecords).
#pragma once

#include <cstdint>
#include <span>

namespace wxr {

struct FinishedGlyph {
    // No outline: the records are 1216, 1217, 1210 (the font's height) and an empty 1201.
    bool empty = false;
    std::int16_t advance = 0;                      // 1217
    std::int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;   // the box, y upwards
    std::int16_t top = 0;                          // 1210: the box's top
    std::int16_t left = 0;                         // 1211: the box's left less 50
    std::int16_t topOffset = 0;                    // 1212: the top less the font's reference height
    std::uint16_t stem3 = 0;                       // 1291: 1 the glyph has vstem3, 2 hstem3
    // 1201 opens with the sidebearing move added in front of the glyph's first point.
    bool addedMove = false;
    // The payloads, where the one who finished the glyph built them; an empty hint map or
    // hint list has no record.
    std::span<const std::uint8_t> points;          // 1201
    std::span<const std::uint8_t> hintMap;         // 1290
    std::span<const std::uint8_t> hhints;          // 1205
    std::span<const std::uint8_t> vhints;          // 1206
};

}  // namespace wxr
