// The finished glyph: the box, the points turned to the file's orientation (y measured down
// from the top) with their smooth joins, the hint map and the hints in their records' frame.
#include "charstring/finished_glyph.h"

#include <algorithm>

#include "charstring/hints.h"
#include "model/le_bytes.h"

namespace wxr {

namespace {

std::int16_t I16(int v) { return static_cast<std::int16_t>(v); }

// Turns point i to the file's orientation (y measured down from top); a call marker keeps its y.
[[gnu::always_inline]] inline void Turn(OutlinePoint& p, std::int16_t top) {
    if (!IsCallMarker(p.type)) p.y = I16(top - p.y);
}

// Stores the bytes of point i of pts[1..count] at `at` and returns the end: a move followed
// by another move is marked deleted and dropped, like points already deleted. Reads the final
// types of i and i + 1.
[[gnu::always_inline]] inline std::uint8_t* KeepPoint(OutlinePoint* pts, int count, int i, std::uint8_t* at) {
    OutlinePoint& p = pts[i];
    const std::uint8_t type = p.type;
    if ((type & 0xFC) == pt::Move && i < count && (pts[i + 1].type & 0xFC) == pt::Move) {
        p.type = pt::Deleted;
        return at;
    }
    if (type == pt::Deleted) return at;
    return StorePoint(at, p);
}

// Turns and stores points 1..count at `at`; returns the end.
std::uint8_t* KeepPoints(OutlinePoint* pts, int count, std::int16_t top, std::uint8_t* at) {
    for (int i = 1; i <= count; ++i) {
        Turn(pts[i], top);
        at = KeepPoint(pts, count, i, at);
    }
    return at;
}

// KeepPoints with the smooth joins of the turned points marked, in one walk: the join at i
// reads the turned coordinates of i - 1 to i + 1 and marks points up to i, so point i + 1 is
// turned before it, and point i - 3 (whose type and that of its successor are final then)
// is stored after it. Dropping a move changes no type a later join reads.
std::uint8_t* KeepPointsWithJoins(OutlinePoint* pts, int count, std::int16_t top, std::uint8_t* at) {
    for (int i = 1; i <= std::min(count, 2); ++i) Turn(pts[i], top);
    int next = 1;   // the next point to store
    for (int i = 2; i < count; ++i) {
        Turn(pts[i + 1], top);
        MarkJoinAt(pts, count, i);
        if (i - 3 >= 1) at = KeepPoint(pts, count, next++, at);
    }
    for (; next <= count; ++next) at = KeepPoint(pts, count, next, at);
    return at;
}

}  // namespace

std::int16_t ReferenceHeight(const FontHeader& h) {
    if (h.BlueValuesCount >= 3) return std::max(h.BlueValues[3], h.BlueValues[5]);
    return 700;
}

int DrawnPointCount(std::span<const OutlinePoint> points, int pointCount) {
    int count = std::min<int>(pointCount, static_cast<int>(points.size()) - 1);
    if (count < 0) count = 0;
    if (count == 1 && IsMovePoint(points[1].type)) count = 0;
    return count;
}

FinishedGlyph EmptyGlyph(std::int16_t width, const FinishRules& rules) {
    FinishedGlyph f;
    f.empty = true;
    f.advance = width;
    f.top = rules.emptyTop;
    return f;
}

FinishedGlyph FinishOutline(const BuiltGlyph& g, const SubrOutlines& subrs, const FinishRules& rules,
                            std::span<std::uint8_t> room) {
    FinishedGlyph f;
    const int count = std::min<int>(static_cast<int>(g.points.size()) - 1,
                                    static_cast<int>(room.size() / 5) - 1);
    const Box b = g.composite ? g.box : GlyphBox(subrs, g.points.first(static_cast<std::size_t>(std::max(count, 0)) + 1));
    f.xmin = b.xmin;
    f.ymin = b.ymin;
    f.xmax = b.xmax;
    f.ymax = b.ymax;
    const std::int16_t top = b.ymax;
    f.top = top;
    f.advance = g.width;
    f.left = I16(b.xmin - 50);
    f.topOffset = I16(top - rules.referenceHeight);
    if (g.flags & sf::HasVStem3) f.stem3 |= 1;
    if (g.flags & sf::HasHStem3) f.stem3 |= 2;
    if (count <= 0) return f;

    OutlinePoint* const pts = g.points.data();
    const bool connections = rules.connections && !g.composite;
    // The points in the file's orientation (y measured down from the top), with their joins.
    std::uint8_t* const pointRoom = room.data();
    std::uint8_t* const at = connections ? KeepPointsWithJoins(pts, count, top, pointRoom + 5)
                                         : KeepPoints(pts, count, top, pointRoom + 5);
    // The sidebearing point on the baseline opens an outline that does not begin with a move
    // (the type of the first point kept is the fifth byte of its bytes).
    f.addedMove = at != pointRoom + 5 && pointRoom[5 + 4] != pt::Move;
    if (f.addedMove) PutPoint(pointRoom, OutlinePoint{g.sidebearing, top, pt::Move});
    const std::uint8_t* const first = f.addedMove ? pointRoom : pointRoom + 5;
    f.points = {first, static_cast<std::size_t>(at - first)};
    return f;
}

void FinishHints(FinishedGlyph& f, std::span<std::uint16_t> mapWords, std::span<const Hint> hhints,
                 std::span<const Hint> vhints, std::int16_t sidebearing, std::span<std::uint8_t> room) {
    const std::size_t need = HintRoom(mapWords.size(), hhints.size(), vhints.size());
    if (room.size() < need) return;
    std::uint8_t* q = room.data();
    if (!mapWords.empty()) {
        // Set starts name points of record 1201, which the added move opens.
        if (f.addedMove) ShiftSetStarts(mapWords, 1);
        std::uint8_t* const map = q;
        for (const std::uint16_t w : mapWords) {
            PutU16(q, w);
            q += 2;
        }
        f.hintMap = {map, static_cast<std::size_t>(q - map)};
    }
    if (!hhints.empty()) {
        std::uint8_t* const hb = q;
        for (const Hint& h : hhints) {
            PutU16(q, static_cast<std::uint16_t>(I16(f.top - f.topOffset - h.pos - h.width)));
            PutU16(q + 2, static_cast<std::uint16_t>(h.width));
            q += 4;
        }
        f.hhints = {hb, static_cast<std::size_t>(q - hb)};
    }
    if (!vhints.empty()) {
        std::uint8_t* const vb = q;
        for (const Hint& h : vhints) {
            PutU16(q, static_cast<std::uint16_t>(I16(h.pos + sidebearing - f.left)));
            PutU16(q + 2, static_cast<std::uint16_t>(h.width));
            q += 4;
        }
        f.vhints = {vb, static_cast<std::size_t>(q - vb)};
    }
}

}  // namespace wxr
