// The finished glyph: its values and payloads from a builder's outline, and the glyph
// records written from the value alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "charstring/finished_glyph.h"
#include "charstring/hints.h"
#include "exchange/exchange_writer.h"
#include "exchange/glyph_records.h"
#include "exchange/tags.h"
#include "support/raw_records.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

constexpr std::uint8_t M = pt::Move, L = pt::Line, C1 = pt::Control1, C2 = pt::Control2, CE = pt::CurveEnd,
                       K = pt::Call;

struct Pt {
    int x, y, type;
    bool operator==(const Pt&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Pt& p) { return o << "(" << p.x << "," << p.y << "," << p.type << ")"; }

std::vector<Pt> PointsOf(std::span<const std::uint8_t> b) {
    std::vector<Pt> out;
    for (std::size_t i = 0; i + 5 <= b.size(); i += 5)
        out.push_back({static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)), static_cast<std::int16_t>(b[i + 2] | (b[i + 3] << 8)), b[i + 4]});
    return out;
}

std::vector<int> WordsOf(std::span<const std::uint8_t> b) {
    std::vector<int> out;
    for (std::size_t i = 0; i + 2 <= b.size(); i += 2) out.push_back(static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)));
    return out;
}

// The PointBuffer of a glyph: entry 0 unused, then the points.
std::vector<OutlinePoint> Buffer(const std::vector<Pt>& pts) {
    std::vector<OutlinePoint> b(1);
    for (const Pt& p : pts)
        b.push_back(OutlinePoint{static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), static_cast<std::uint8_t>(p.type)});
    return b;
}

TEST(FinishedGlyph, OutlinesAreTurnedBoxedAndOpenedWithAMove) {
    struct Case {
        const char* what;
        std::vector<Pt> in;
        bool composite, connections;
        Box box;                // expected (a composite's is given)
        bool addedMove;
        std::vector<Pt> out;    // 1201 as written
    } cases[] = {
        {"a square opened by a move: turned, no move added", {{0, 0, M}, {100, 0, L}, {100, 200, L}}, false, false,
         {0, 0, 100, 200}, false, {{0, 200, M}, {100, 200, L}, {100, 0, L}}},
        {"an outline opened by a line gets the sidebearing move on the baseline", {{10, 0, L}, {10, 50, L}}, false, false,
         {10, 0, 10, 50}, true, {{30, 50, M}, {10, 50, L}, {10, 0, L}}},
        {"of two moves in a row the first is dropped", {{0, 0, M}, {5, 5, M}, {20, 5, L}}, false, false,
         {0, 0, 20, 5}, false, {{5, 0, M}, {20, 0, L}}},
        {"a curve's box is its true extreme, not its controls", {{0, 0, M}, {0, 100, C1}, {100, 100, C2}, {100, 0, CE}},
         false, false, {0, 0, 100, 75}, false, {{0, 75, M}, {0, -25, C1}, {100, -25, C2}, {100, 75, CE}}},
        {"a composite keeps the box it brings", {{0, 0, M}, {10, 10, L}}, true, false,
         {-5, -6, 400, 500}, false, {{0, 500, M}, {10, 490, L}}},
        {"a call marker keeps its y", {{0, 0, M}, {3, 7, K}, {10, 10, L}}, false, false,
         {0, 0, 10, 10}, false, {{0, 10, M}, {3, 7, K}, {10, 0, L}}},
        {"joins are marked on the turned points",
         {{0, 0, M}, {0, 50, C1}, {50, 100, C2}, {100, 100, CE}, {150, 100, C1}, {200, 50, C2}, {200, 0, CE}}, false, true,
         {0, 0, 200, 100}, false,
         {{0, 100, M}, {0, 50, C1 + 8}, {50, 0, C2 + 8}, {100, 0, CE + 8}, {150, 0, C1}, {200, 50, C2}, {200, 100, CE}}},
        {"a composite's joins are not marked",
         {{0, 0, M}, {0, 50, C1}, {50, 100, C2}, {100, 100, CE}, {150, 100, C1}, {200, 50, C2}, {200, 0, CE}}, true, true,
         {0, 0, 200, 100}, false,
         {{0, 100, M}, {0, 50, C1}, {50, 0, C2}, {100, 0, CE}, {150, 0, C1}, {200, 50, C2}, {200, 100, CE}}},
    };
    for (const Case& c : cases) {
        std::vector<OutlinePoint> buffer = Buffer(c.in);
        BuiltGlyph g;
        g.points = buffer;
        g.width = 321;
        g.flags = sf::HasHStem3;
        g.sidebearing = 30;
        g.composite = c.composite;
        g.box = c.box;
        FinishRules rules;
        rules.connections = c.connections;
        rules.referenceHeight = 650;
        std::vector<std::uint8_t> room(PointRoom(c.in.size()));
        const FinishedGlyph f = FinishOutline(g, SubrOutlines{}, rules, room);
        EXPECT_FALSE(f.empty) << c.what;
        EXPECT_EQ((Box{f.xmin, f.ymin, f.xmax, f.ymax}), c.box) << c.what;
        EXPECT_EQ(f.top, c.box.ymax) << c.what;
        EXPECT_EQ(f.left, c.box.xmin - 50) << c.what;
        EXPECT_EQ(f.topOffset, c.box.ymax - 650) << c.what;
        EXPECT_EQ(f.advance, 321) << c.what;
        EXPECT_EQ(f.stem3, 2) << c.what;
        EXPECT_EQ(f.addedMove, c.addedMove) << c.what;
        EXPECT_EQ(PointsOf(f.points), c.out) << c.what;
        EXPECT_TRUE(f.points.data() >= room.data() && f.points.data() + f.points.size() <= room.data() + room.size()) << c.what;
    }
}

// The joins are marked while the points are turned and stored: on any outline (moves in a
// row, deleted points, call markers, joins next to each other) the stored points are those of
// turning them all, marking the joins of the turned outline and then storing them.
TEST(FinishedGlyph, JoinsMarkedOnTheWayAreThoseOfTheTurnedOutline) {
    const std::uint8_t kinds[] = {M, L, C1, C2, CE, K, pt::Deleted};
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int marked = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::size_t n = 1 + next(30);
        std::vector<Pt> in;
        for (std::size_t i = 0; i < n; ++i) {
            // Curves mostly in order, so that their joins are there to mark.
            const std::uint8_t t = next(2) == 0 ? kinds[next(7)] : (i % 4 == 0 ? L : std::uint8_t(C1 + (i % 4) - 1));
            in.push_back({static_cast<int>(next(5)) * 10, static_cast<int>(next(5)) * 10, t});
        }
        // The reference: turned, marked, then stored.
        std::vector<OutlinePoint> ref = Buffer(in);
        std::int16_t top = 0;
        {
            std::vector<OutlinePoint> measure = Buffer(in);
            top = GlyphBox(SubrOutlines{}, measure).ymax;
        }
        for (std::size_t i = 1; i < ref.size(); ++i)
            if (!IsCallMarker(ref[i].type)) ref[i].y = static_cast<std::int16_t>(top - ref[i].y);
        MarkConnections(ref);
        std::vector<Pt> want;
        for (std::size_t i = 1; i < ref.size(); ++i) {
            const bool moveThenMove = (ref[i].type & 0xFC) == M && i + 1 < ref.size() && (ref[i + 1].type & 0xFC) == M;
            if (moveThenMove) ref[i].type = pt::Deleted;
            if (moveThenMove || ref[i].type == pt::Deleted) continue;
            want.push_back({ref[i].x, ref[i].y, ref[i].type});
            marked += (ref[i].type & (pt::Smooth | pt::SmoothAxis)) != 0;
        }
        std::vector<OutlinePoint> buffer = Buffer(in);
        BuiltGlyph g;
        g.points = buffer;
        FinishRules rules;
        rules.connections = true;
        std::vector<std::uint8_t> room(PointRoom(n));
        const FinishedGlyph f = FinishOutline(g, SubrOutlines{}, rules, room);
        std::vector<Pt> got = PointsOf(f.points);
        if (f.addedMove) got.erase(got.begin());
        ASSERT_EQ(got, want) << "round " << round;
    }
    EXPECT_GT(marked, 100);   // the outlines had joins to mark
}

TEST(FinishedGlyph, DrawnPointsAndTheEmptyGlyph) {
    const std::vector<OutlinePoint> buffer = Buffer({{0, 0, M}, {5, 5, L}});
    EXPECT_EQ(DrawnPointCount(buffer, 2), 2);
    EXPECT_EQ(DrawnPointCount(buffer, 1), 0);    // a lone move draws nothing
    EXPECT_EQ(DrawnPointCount(buffer, 40), 2);   // never past the buffer
    EXPECT_EQ(DrawnPointCount(buffer, -1), 0);
    FinishRules rules;
    rules.emptyTop = 1150;
    const FinishedGlyph e = EmptyGlyph(250, rules);
    EXPECT_TRUE(e.empty);
    EXPECT_EQ(e.advance, 250);
    EXPECT_EQ(e.top, 1150);
    EXPECT_TRUE(e.points.empty());
}

TEST(FinishedGlyph, HintsInTheirRecordsFrameAndSetStartsPastTheAddedMove) {
    FinishedGlyph f;
    f.top = 700;
    f.left = -40;
    f.topOffset = 0;
    const Hint hh[] = {{100, 20}, {-20, -21}};
    const Hint vh[] = {{50, 30}};
    for (const bool added : {false, true}) {
        f.addedMove = added;
        std::vector<std::uint16_t> map = {0, hm::FirstSet, hm::HHint, 1, 0, 4, hm::VHint, 1};
        std::vector<std::uint8_t> room(HintRoom(map.size(), 2, 1));
        FinishHints(f, map, hh, vh, 10, room);
        // Only the later set's start moves: the first set's marker stays.
        EXPECT_EQ(WordsOf(f.hintMap), (std::vector<int>{0, static_cast<std::int16_t>(hm::FirstSet), hm::HHint, 1, 0, added ? 5 : 4, hm::VHint, 1}));
        // Horizontal: top - offset - pos - width; vertical: pos + sidebearing - left.
        EXPECT_EQ(WordsOf(f.hhints), (std::vector<int>{580, 20, 741, -21}));
        EXPECT_EQ(WordsOf(f.vhints), (std::vector<int>{100, 30}));
    }
    FinishedGlyph none;
    std::vector<std::uint8_t> room(HintRoom(0, 0, 0));
    FinishHints(none, {}, {}, {}, 0, room);
    EXPECT_TRUE(none.hintMap.empty() && none.hhints.empty() && none.vhints.empty());
    // Room too small for the payloads: nothing is built, nothing written past it.
    std::vector<std::uint8_t> small(3);
    FinishedGlyph cut;
    FinishHints(cut, {}, hh, vh, 0, small);
    EXPECT_TRUE(cut.hhints.empty() && cut.vhints.empty());
}

// The records of glyphs written from values made here: nothing else is read.
TEST(FinishedGlyph, RecordsAreWrittenFromTheValueAlone) {
    test::TempDir dir;
    const std::string path = dir.file("g.zez");
    const std::uint8_t points[] = {1, 0, 2, 0, 16, 3, 0, 4, 0, 0};
    const std::uint8_t map[] = {0, 0, 0, 0xF0};
    const std::uint8_t hh[] = {5, 0, 6, 0};
    FinishedGlyph full;
    full.advance = 500;
    full.top = 200;
    full.left = -50;
    full.topOffset = -500;
    full.stem3 = 3;
    full.points = points;
    full.hintMap = map;
    full.hhints = hh;
    FinishedGlyph empty;
    empty.empty = true;
    empty.advance = 250;
    empty.top = 1150;
    {
        ExchangeWriter w;
        w.Open(path);
        ASSERT_TRUE(w.IsOk());
        WriteGlyphRecords(w, 65, std::string_view("A\0", 2), 0x0041, full);
        WriteGlyphRecords(w, 32, std::string_view("space\0", 6), 0x0020, empty);
        w.Close();
        ASSERT_TRUE(w.IsOk());
    }
    const std::vector<test::RawRecord> rs = test::ParseRecords(test::ReadFile(path), 0);
    std::vector<std::uint16_t> tags;
    for (const test::RawRecord& r : rs) tags.push_back(r.tag);
    EXPECT_EQ(tags, (std::vector<std::uint16_t>{tag::GlyphBegin, tag::GlyphSlot, tag::GlyphName, tag::GlyphCode, tag::Left,
                                                tag::TopOffset, tag::GlyphZero, tag::Advance, tag::Top, tag::Stem3, tag::Points,
                                                tag::HintMap, tag::HHints, tag::GlyphEnd,
                                                // the empty glyph: no code, no box, no hints
                                                tag::GlyphBegin, tag::GlyphSlot, tag::GlyphName, tag::GlyphZero, tag::Advance,
                                                tag::Top, tag::Points, tag::GlyphEnd}));
    ASSERT_EQ(rs.size(), tags.size());
    EXPECT_EQ(rs[1].u16(), 65);
    EXPECT_EQ(rs[2].data, std::string("A\0", 2));
    EXPECT_EQ(rs[3].data, std::string("0041\0", 5));
    EXPECT_EQ(rs[4].i16(), -50);
    EXPECT_EQ(rs[5].i16(), -500);
    EXPECT_EQ(rs[7].i16(), 500);
    EXPECT_EQ(rs[8].i16(), 200);
    EXPECT_EQ(rs[9].u16(), 3);
    EXPECT_EQ(rs[10].data, std::string(reinterpret_cast<const char*>(points), sizeof points));
    EXPECT_EQ(rs[11].data, std::string(reinterpret_cast<const char*>(map), sizeof map));
    EXPECT_EQ(rs[12].data, std::string(reinterpret_cast<const char*>(hh), sizeof hh));
    EXPECT_EQ(rs[15].u16(), 32);
    EXPECT_EQ(rs[18].i16(), 250);
    EXPECT_EQ(rs[19].i16(), 1150);
    EXPECT_TRUE(rs[20].data.empty());
}

}  // namespace
}  // namespace wxr
