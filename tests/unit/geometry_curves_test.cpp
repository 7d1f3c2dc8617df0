// Outline geometry: roots, curve boxes with their rounding, glyph boxes with kept
// subroutines (including call cycles and deep chains), and smooth-join marking.
#include <gtest/gtest.h>

#include <vector>

#include "pipeline/import_job.h"
#include "charstring/geometry.h"
#include "pipeline/glyph_output.h"

namespace wxr {
namespace {

struct RootCase {
    float a, b, c;
    std::vector<float> roots;
};

TEST(QuadraticRoots, KeepsOnlyRootsInTheUnitInterval) {
    const RootCase cases[] = {
        {1, -1, 0.1875f, {0.25f, 0.75f}},  // (t - 1/4)(t - 3/4)
        {1, -3, 2, {1.0f}},                // roots 1 and 2
        {1, 1, -2, {1.0f}},                // roots -2 and 1: the first is dropped
        {-1, 0, 0.25f, {0.5f}},            // -0.5 dropped, 0.5 kept
        {1, -1, 0.25f, {0.5f}},            // discriminant exactly 0: one root
        {0, 2, -1, {0.5f}},                // linear
        {0, 0, 1, {}},                     // no equation
        {1, 0, 1, {}},                     // negative discriminant
        {1, -5, 6, {}},                    // roots 2 and 3
    };
    for (const RootCase& c : cases) {
        float t1 = -9, t2 = -9;
        const int n = QuadraticRoots(c.a, c.b, c.c, t1, t2);
        ASSERT_EQ(n, static_cast<int>(c.roots.size())) << c.a << " " << c.b << " " << c.c;
        if (n > 0) {
            EXPECT_FLOAT_EQ(t1, c.roots[0]);
        }
        if (n > 1) {
            EXPECT_FLOAT_EQ(t2, c.roots[1]);
        }
    }
}

struct CurveCase {
    const char* what;
    CurvePoint p0, p1, p2, p3;
    Box box;
};

TEST(CurveBox, ExtremesRoundOutwards) {
    const CurveCase cases[] = {
        {"controls on the chord", {0, 0}, {10, 10}, {20, 20}, {30, 30}, {0, 0, 30, 30}},
        {"arch peaking at 75 exactly", {0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0, 100, 75}},
        {"peak at 75.19 rounds up", {0, 0}, {10, 82}, {20, 117}, {30, 0}, {0, 0, 30, 76}},
        {"dip at -10.39 rounds down", {0, 0}, {10, -18}, {20, -9}, {30, 0}, {0, -11, 30, 0}},
        {"bulge to the left", {100, 0}, {0, 10}, {0, 20}, {100, 30}, {25, 0, 100, 30}},
        {"controls inside, level with the end: the rounding step", {0, -20}, {10, 16}, {20, 20}, {30, 20}, {0, -20, 30, 21}},
        {"controls inside the end points", {0, -20}, {10, 16}, {20, 19}, {30, 20}, {0, -20, 30, 20}},
    };
    for (const CurveCase& c : cases) EXPECT_EQ(CurveBox(c.p0, c.p1, c.p2, c.p3), c.box) << c.what;
}

class GeometryJob : public ::testing::Test {
protected:
    // Subroutine n with a stored outline (y negated), its advance and output number.
    void subr(int n, std::vector<OutlinePoint> pts, int dx, int dy, int output) {
        if (job.font.subrs.size() < static_cast<std::size_t>(n) + 16) job.font.subrs.resize(static_cast<std::size_t>(n) + 16);
        job.program.subrsCount = static_cast<std::int16_t>(std::max<int>(job.program.subrsCount, n));
        SubrEntry& e = job.font.subrs[static_cast<std::size_t>(n)];
        e.points = std::move(pts);
        e.pointCount = static_cast<std::uint16_t>(e.points.size());
        e.dx = static_cast<std::int16_t>(dx);
        e.dy = static_cast<std::int16_t>(dy);
        e.outputNumber = static_cast<std::uint16_t>(output);
        e.flags = sf::Draws;
    }
    Box glyph(const std::vector<OutlinePoint>& pts) {
        std::vector<OutlinePoint> list(1);
        list.insert(list.end(), pts.begin(), pts.end());
        return GlyphBox(SubrOutlinesOf(job, glyphRun), list);
    }
    ImportJob job;
    bool glyphRun = false;   // the boxes as while glyphs are converted: kept for the font
};

constexpr std::uint8_t M = pt::Move, L = pt::Line, C1 = pt::Control1, C2 = pt::Control2, CE = pt::CurveEnd, K = pt::Call;

TEST_F(GeometryJob, GlyphBoxStartValuesAndCurves) {
    // Wholly below the baseline: ymax stays at its start value 0.
    EXPECT_EQ(glyph({{100, -200, M}, {300, -200, L}, {300, -50, L}}), (Box{100, -200, 300, 0}));
    // A curve counts by its true extreme, not by its controls.
    EXPECT_EQ(glyph({{0, 0, M}, {0, 100, C1}, {100, 100, C2}, {100, 0, CE}}), (Box{0, 0, 100, 75}));
    // Deleted points are skipped.
    EXPECT_EQ(glyph({{10, 10, M}, {5000, 5000, pt::Deleted}, {20, 20, L}}), (Box{10, 10, 20, 20}));
}

TEST_F(GeometryJob, CallMarkerAddsTheSubroutineBoxAtThePen) {
    // A 100 x 100 square drawn from the pen, stored with y negated.
    subr(1, {{100, 0, L}, {100, -100, L}, {0, -100, L}, {0, 0, L}}, 0, 0, 1);
    EXPECT_EQ(glyph({{200, 0, M}, {1, 0, K}}), (Box{200, 0, 300, 100}));
    // The pen moves by the advance: a line after the call starts from there.
    subr(2, {{50, 0, L}, {50, -20, L}}, 50, -20, 2);
    EXPECT_EQ(glyph({{0, 0, M}, {2, 0, K}, {2, 0, K}, {100, 40, L}}), (Box{0, 0, 100, 40}));
}

TEST_F(GeometryJob, SubrBoxFollowsCallsAndStopsOnCycles) {
    subr(1, {{10, 0, L}, {1, 0, K}}, 10, 0, 1);          // calls itself
    subr(2, {{0, -30, L}, {3, 0, K}}, 0, -30, 2);        // 2 -> 3 -> 2
    subr(3, {{40, 0, L}, {2, 0, K}}, 40, 0, 3);
    EXPECT_EQ(SubrBox(SubrOutlinesOf(job, false), 1), (Box{10, 0, 10, 0}));    // the call back into itself adds nothing
    const Box b2 = SubrBox(SubrOutlinesOf(job, false), 2);
    EXPECT_EQ(b2.ymax, 30);
    EXPECT_EQ(b2.xmax, 40);
    EXPECT_EQ(glyph({{0, 0, M}, {1, 0, K}}).xmax, 10);
}

TEST_F(GeometryJob, DeepAndSharedCallChainsAreMeasuredOnce) {
    // Subroutine k calls k - 1 twice and returns to its start: without sharing the work,
    // 60 levels would take 2^60 steps; the chain is also deeper than a small stack limit.
    subr(1, {{10, 0, L}, {0, 0, L}}, 0, 0, 1);
    for (int k = 2; k <= 60; ++k)
        subr(k, {{static_cast<std::int16_t>(k - 1), 0, K}, {static_cast<std::int16_t>(k - 1), 0, K}}, 0, 0, k);
    EXPECT_EQ(glyph({{0, 0, M}, {60, 0, K}}), (Box{0, 0, 10, 0}));
}

TEST_F(GeometryJob, LongCallChainHasNoDepthTrouble) {
    // A straight chain of 1200 calls, each moving the pen by 1.
    subr(1, {{1, 0, L}}, 1, 0, 1);
    for (int k = 2; k <= 1200; ++k)
        subr(k, {{static_cast<std::int16_t>(k - 1), 0, K}, {static_cast<std::int16_t>(k), 0, L}}, k, 0, k);
    EXPECT_EQ(glyph({{0, 0, M}, {1200, 0, K}}).xmax, 1200);
}

TEST_F(GeometryJob, GlyphsOfOneFontGetTheBoxesOfTheirOwnCallPaths) {
    // 1 and 2 call each other: what the cycle leaves out depends on where it is entered.
    subr(1, {{10, 0, L}, {2, 0, K}}, 10, 0, 1);
    subr(2, {{0, -30, L}, {1, 0, K}}, 0, -30, 2);
    // 4 calls 3 twice; 5 reaches the cycle without being in it.
    subr(3, {{5, -5, L}}, 5, -5, 3);
    subr(4, {{3, 0, K}, {3, 0, K}}, 10, -10, 4);
    subr(5, {{1, 0, K}}, 10, 0, 5);
    struct Case {
        const char* what;
        std::vector<OutlinePoint> pts;
        Box box;
    };
    const Case cases[] = {
        {"1 entered first", {{1, 0, K}}, {10, 0, 10, 30}},
        {"2 entered first", {{2, 0, K}}, {0, 30, 10, 30}},
        {"2, then 1 as 2 measured it", {{2, 0, K}, {1, 0, K}}, {0, 30, 10, 30}},
        {"4: 3 twice", {{4, 0, K}}, {5, 5, 10, 10}},
        {"5 through the cycle", {{5, 0, K}}, {10, 0, 10, 30}},
        {"3 after the others", {{100, 0, M}, {3, 0, K}}, {100, 0, 105, 5}},
    };
    // Glyph after glyph of one font program, in both orders and twice over: each box is
    // the one the glyph gets alone.
    glyphRun = true;
    for (int round = 0; round < 4; ++round) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[round % 2 == 0 ? i : std::size(cases) - 1 - i];
            EXPECT_EQ(glyph(c.pts), c.box) << c.what << " round " << round;
        }
    }
    // A subroutine converted anew is measured anew.
    subr(3, {{-7, -5, L}}, 5, -5, 3);
    job.font.subrBoxes.subrs = nullptr;
    EXPECT_EQ(glyph({{4, 0, K}}), (Box{-7, 5, 5, 10}));
}

struct JoinCase {
    const char* what;
    std::vector<OutlinePoint> in;
    std::vector<std::uint8_t> types;
};

TEST(MarkConnections, SmoothJoins) {
    const JoinCase cases[] = {
        {"two curves with a horizontal tangent",
         {{0, 0, M}, {0, 50, C1}, {50, 100, C2}, {100, 100, CE}, {150, 100, C1}, {200, 50, C2}, {200, 0, CE}},
         {M, C1 + 8, C2 + 8, CE + 8, C1, C2, CE}},
        {"two curves a few degrees apart",
         {{0, 0, M}, {0, 50, C1}, {50, 96, C2}, {100, 100, CE}, {150, 100, C1}, {200, 50, C2}, {200, 0, CE}},
         {M, C1, C2, CE, C1, C2, CE}},
        {"two curves almost collinear, not on an axis",
         {{0, 0, M}, {0, 50, C1}, {90, 100, C2}, {100, 100, CE}, {110, 101, C1}, {200, 50, C2}, {200, 0, CE}},
         {M, C1 + 4, C2 + 4, CE + 4, C1, C2, CE}},
        {"line into a curve along its tangent",
         {{0, 0, M}, {100, 0, L}, {150, 0, C1}, {200, 50, C2}, {200, 100, CE}},
         {M, L + 4, C1, C2, CE}},
        {"curve into a line along its tangent",
         {{0, 0, M}, {0, 50, C1}, {50, 100, C2}, {100, 100, CE}, {200, 100, L}},
         {M, C1 + 4, C2 + 4, CE + 4, L}},
        {"corner between lines stays",
         {{0, 0, M}, {100, 0, L}, {100, 100, L}, {0, 100, L}},
         {M, L, L, L}},
    };
    for (const JoinCase& c : cases) {
        std::vector<OutlinePoint> pts(1);
        pts.insert(pts.end(), c.in.begin(), c.in.end());
        MarkConnections(pts);
        std::vector<std::uint8_t> got;
        for (std::size_t i = 1; i < pts.size(); ++i) got.push_back(pts[i].type);
        EXPECT_EQ(got, c.types) << c.what;
    }
}

}  // namespace
}  // namespace wxr
