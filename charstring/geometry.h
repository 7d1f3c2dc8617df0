// Outline geometry: exact boxes of curves, glyphs and kept subroutines, and the
// marking of smooth joins.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/outline.h"

namespace wxr {

struct SubrOutputIndex;
struct SubrBoxIndex;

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

// The kept subroutines that a glyph's call markers name by output number, as the geometry
// reads them.
struct SubrOutlines {
    const std::vector<SubrEntry>* table = nullptr;   // the SubrTable; none: no subroutines
    int subrsCount = 0;                             // the declared Subrs count
    int outputCount = 0;                            // the output numbers handed out
    std::uint16_t entriesRead = 0;                  // Subrs entries read so far
    // While glyphs are converted the numbering stands: the font's index by output number and
    // its kept boxes are used (and made when missing or stale). Without them, each lookup
    // searches the table and each glyph measures its subroutines anew.
    SubrOutputIndex* byOutput = nullptr;
    SubrBoxIndex* keptBoxes = nullptr;
};

// Box of a glyph outline: points[1..] of the glyph's point list (y upwards; points[0] is not
// read). Call markers contribute the boxes of the kept subroutines they name by output
// number. Starts from xmin = ymin = 3000 and xmax = ymax = 0.
Box GlyphBox(const SubrOutlines& subrs, std::span<const OutlinePoint> points);

// Box of the stored outline of subroutine s (y upwards in the result; the stored y is negated).
// A subroutine reached again through its own calls contributes no box the second time round.
Box SubrBox(const SubrOutlines& subrs, int s);

// Marks smooth joins in points[1..] of a glyph outline whose y has been flipped (points[0]
// is not read): MarkJoinAt for every point from 2 to the last but one.
void MarkConnections(std::span<OutlinePoint> points);

// Marks the smooth join at point i (2 <= i < count) of pts[1..count]: reads the coordinates
// of points i - 1 to i + 1 and the types of i - 1 to i + 3, and sets the bits 4 and 8 of
// points i - 2 to i only, so the types read at later points (i and after, and the kind of
// i - 1) stay as they were. Inline: the finished glyph marks while it turns and stores.
[[gnu::always_inline]] inline void MarkJoinAt(OutlinePoint* pts, int count, int i) {
    const std::uint8_t ti = pts[i].type;
    // Every join ends a curve or a line; which of the three joins the types allow is settled
    // first, the turn is measured only for those.
    bool curveCurve = false, lineCurve = false, curveLine = false;
    if (ti == pt::CurveEnd) {
        curveCurve = i > 2 && i + 3 <= count && pts[i + 3].type == pt::CurveEnd;
        const int prevKind = pts[i - 1].type & 0xF0;
        curveLine = i > 3 && (prevKind == 0 || prevKind == 16 || prevKind == 64) && pts[i + 1].type == pt::Line;
        if (!curveCurve && !curveLine) return;
    } else if (ti == pt::Line) {
        lineCurve = i + 3 <= count && pts[i + 3].type == pt::CurveEnd;
        if (!lineCurve) return;
    } else {
        return;
    }
    auto X = [pts](int k) { return static_cast<std::int64_t>(pts[k].x); };
    auto Y = [pts](int k) { return static_cast<std::int64_t>(pts[k].y); };
    auto mark = [pts](int k, std::uint8_t bit) {
        for (int j = k - 2; j <= k; ++j) pts[j].type = static_cast<std::uint8_t>(pts[j].type | bit);
    };
    // 64-bit products: the same result as 32-bit ones wherever those do not overflow.
    const std::int64_t turn = (Y(i + 1) - Y(i)) * (X(i) - X(i - 1)) - (Y(i) - Y(i - 1)) * (X(i + 1) - X(i));
    if (turn >= 40 || turn <= -40) return;   // not smooth
    if (curveCurve) {
        const bool axis = (X(i - 1) == X(i) && X(i) == X(i + 1)) || (Y(i - 1) == Y(i) && Y(i) == Y(i + 1));
        mark(i, axis ? pt::SmoothAxis : pt::Smooth);
    }
    if (lineCurve) pts[i].type = static_cast<std::uint8_t>(pts[i].type | pt::Smooth);
    if (curveLine) mark(i, pt::Smooth);
}

// The subroutine whose output number is n: the first of 1 to the Subrs count, or 0 if none.
int SubrByOutputNumber(const SubrOutlines& subrs, int n);

}  // namespace wxr
