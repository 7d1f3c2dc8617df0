// Outline geometry: exact boxes of curves, glyphs and kept subroutines, and the
// marking of smooth joins.
#pragma once

#include <cstdint>
#include <vector>

#include "model/outline.h"

namespace wxr {

struct ImportJob;

// Point kinds as the geometry and the record writers read them: a type may carry the
// smooth-join bits 4 and 8.
inline bool IsDeletedPoint(std::uint8_t t) { return t == pt::Deleted; }
inline bool IsCallMarker(std::uint8_t t) { return t != pt::Deleted && (t & 0xF3) == pt::Call; }
inline bool IsMovePoint(std::uint8_t t) { return t != pt::Deleted && (t & 0xF3) == pt::Move; }

struct Box {
    std::int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool operator==(const Box&) const = default;
};

struct CurvePoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// Roots of a*t^2 + b*t + c = 0 that lie in [0, 1]; returns how many (0, 1 or 2), in t1, t2.
int QuadraticRoots(float a, float b, float c, float& t1, float& t2);

// Box of the cubic curve p0 (start), p1, p2 (controls), p3 (end): the end points widened by the
// true extremes, minima rounded down and maxima rounded up.
Box CurveBox(CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3);

// Box of a glyph outline: points[1..count] of the glyph's point list (y upwards). Call markers
// contribute the boxes of the kept subroutines they name by output number. Starts from
// xmin = ymin = 3000 and xmax = ymax = 0. glyphRun: glyphs are being converted, so the
// subroutines' numbering stands and their boxes and numbers are looked up in indexes kept
// for the font.
Box GlyphBox(const ImportJob& job, const std::vector<OutlinePoint>& points, int count, bool glyphRun);

// Box of the stored outline of subroutine s (y upwards in the result; the stored y is negated).
// A subroutine reached again through its own calls contributes no box the second time round.
Box SubrBox(const ImportJob& job, int s);

// Marks smooth joins in points[1..count] of a glyph outline whose y has been flipped.
void MarkConnections(std::vector<OutlinePoint>& points, int count);

// The subroutine whose output number is n: the first of 1 to the Subrs count, or 0 if none;
// glyphRun as for GlyphBox.
int SubrByOutputNumber(const ImportJob& job, int n, bool glyphRun);

}  // namespace wxr
