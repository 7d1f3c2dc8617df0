// The finished glyph (model/finished_glyph.h) from the outline the glyph builder left: the
// box, the points in the file's orientation with their smooth joins, and the hint map and
// hints in the frame of their records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "charstring/geometry.h"
#include "model/finished_glyph.h"
#include "model/font_header.h"
#include "model/outline.h"

namespace wxr {

// What the glyph builder left of one glyph.
struct BuiltGlyph {
    // The PointBuffer from entry 0 (not read) to the glyph's last point, y upwards. Finishing
    // turns them to the file's orientation and marks their joins and dropped moves in place.
    std::span<OutlinePoint> points;
    std::int16_t width = 0;
    std::uint16_t flags = 0;        // the builder's flags: sf::HasVStem3, sf::HasHStem3
    std::int16_t sidebearing = 0;   // sidebearingX: where the added move stands
    // A composite brings its box (from its components' boxes); its joins are not marked.
    bool composite = false;
    Box box;
};

// The font's values that a finished glyph takes.
struct FinishRules {
    bool connections = false;             // smooth joins are marked
    std::int16_t referenceHeight = 700;   // 1212 is the top measured from it
    std::int16_t emptyTop = 0;            // 1210 of a glyph without outline
};

// The larger of the 4th and 6th BlueValues when the font has at least 3, else 700.
std::int16_t ReferenceHeight(const FontHeader& header);

// The points of an outline of pointCount points in points[1..] (entry 0 is not read) that
// make a drawing: none when the outline is a lone move.
int DrawnPointCount(std::span<const OutlinePoint> points, int pointCount);

// The finished glyph without outline whose advance is width.
FinishedGlyph EmptyGlyph(std::int16_t width, const FinishRules& rules);

// The bytes of 1201 for n points: the sidebearing move that may be added and every point.
constexpr std::size_t PointRoom(std::size_t n) { return 5 + 5 * n; }
// The bytes of 1290, 1205 and 1206 for a map of mapWords words and hn and vn hints.
constexpr std::size_t HintRoom(std::size_t mapWords, std::size_t hn, std::size_t vn) {
    return 2 * mapWords + 4 * hn + 4 * vn;
}

// Finishes the outline of g: its box (measured unless g is a composite), the values of 1210
// to 1217 and 1291, and the payload of 1201, built in room (PointRoom of the points or more):
// a move followed by another move is dropped, and an outline that does not open with a
// move gets the sidebearing move on the baseline in front.
FinishedGlyph FinishOutline(const BuiltGlyph& g, const SubrOutlines& subrs, const FinishRules& rules,
                            std::span<std::uint8_t> room);

// Finishes the hints of glyph f: the finished hint map's words (empty: no record), whose set
// starts count from the glyph's own first point, moved past the added move; the hints
// (entries 1.. of the arrays) in the frame of 1205 and 1206. Built in room (HintRoom or more).
void FinishHints(FinishedGlyph& f, std::span<std::uint16_t> mapWords, std::span<const Hint> hhints,
                 std::span<const Hint> vhints, std::int16_t sidebearing, std::span<std::uint8_t> room);

}  // namespace wxr
