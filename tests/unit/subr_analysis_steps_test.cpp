// Subroutine analysis on hand-built subroutine tables: numbering and its limit, leading
// moves, hint carriers, hint subroutines, offsets of called subroutines, forward calls,
// pasting, and call cycles.
#include <gtest/gtest.h>

#include <vector>

#include "pipeline/import_job.h"
#include "charstring/subr_analysis.h"
#include "pipeline/charstring_site.h"

namespace wxr {
namespace {

constexpr std::uint8_t M = pt::Move, L = pt::Line, K = pt::Call, D = pt::Deleted;

struct Pt {
    int x, y, type;
    bool operator==(const Pt&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Pt& p) { return o << "(" << p.x << "," << p.y << "," << p.type << ")"; }

class Analysis : public ::testing::Test {
protected:
    void SetUp() override {
        job.setup.options = &options;
        table(20);
    }
    void table(int count) {
        job.program.subrsCount = static_cast<std::int16_t>(count);
        job.font.subrs.assign(static_cast<std::size_t>(count) + 16, SubrEntry{});
        job.font.subrCalls.assign(kSubrCallListSize, 0);
        job.font.subrCallCount = 0;
    }
    // A converted subroutine: its stored outline (y negated), its calls and flags, and the
    // advance and box the subroutine's Write would leave.
    SubrEntry& subr(int n, std::vector<OutlinePoint> pts, std::vector<int> calls = {}, std::uint16_t flags = 0) {
        SubrEntry& e = job.font.subrs[static_cast<std::size_t>(n)];
        e.points = std::move(pts);
        e.pointCount = static_cast<std::uint16_t>(e.points.size());
        e.length = static_cast<std::uint16_t>(e.pointCount * 5);
        e.flags = static_cast<std::uint16_t>(flags | (e.points.empty() ? 0 : sf::Draws));
        e.xmin = e.ymin = 32000;
        e.xmax = e.ymax = -32000;
        for (const OutlinePoint& p : e.points) {
            if (p.type == pt::Call) continue;
            e.dx = p.x;
            e.dy = p.y;
            e.xmin = std::min(e.xmin, p.x);
            e.xmax = std::max(e.xmax, p.x);
            e.ymin = std::min(e.ymin, p.y);
            e.ymax = std::max(e.ymax, p.y);
        }
        if (!calls.empty()) {
            e.firstCall = static_cast<std::uint16_t>(job.font.subrCallCount + 1);
            e.callCount = static_cast<std::uint8_t>(calls.size());
            for (int c : calls) job.font.subrCalls[job.font.subrCallCount++] = static_cast<std::uint16_t>(c);
        }
        return e;
    }
    std::vector<Pt> pts(int n) const {
        std::vector<Pt> out;
        const SubrEntry& e = job.font.subrs[static_cast<std::size_t>(n)];
        for (std::size_t i = 0; i < e.pointCount && i < e.points.size(); ++i)
            out.push_back({e.points[i].x, e.points[i].y, e.points[i].type});
        return out;
    }
    const SubrEntry& at(int n) const { return job.font.subrs[static_cast<std::size_t>(n)]; }

    // The analysis with the job's context, numbering into the job's tables.
    bool analyze() { return AnalyzeSubrs(site.context(), job.tables.outputSubrCount); }

    ImportOptions options;
    ImportJob job;
    CharstringScratch scratch;
    JobCharstringSite site{job, scratch};
};

TEST_F(Analysis, NumbersAtMostFourHundredDrawingSubroutines) {
    for (int count : {400, 401}) {
        SCOPED_TRACE(count);
        table(count);
        job.status.ErrorCode = 0;
        for (int n = 1; n <= count; ++n) subr(n, {{static_cast<std::int16_t>(n), 0, L}});
        const bool ok = analyze();
        if (count == 400) {
            ASSERT_TRUE(ok);
            EXPECT_EQ(job.tables.outputSubrCount, 400);
            EXPECT_EQ(at(1).outputNumber, 1);
            EXPECT_EQ(at(400).outputNumber, 400);
            EXPECT_EQ(job.status.ErrorCode, 0);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(job.status.ErrorCode, err::TooManySubrs);
        }
    }
}

TEST_F(Analysis, NonDrawingSubroutinesGetNoNumber) {
    subr(1, {{10, 0, L}});
    subr(2, {});                                       // hints only
    job.font.subrs[2].hhints = {{0, 50}};
    subr(3, {{30, 0, L}});
    ASSERT_TRUE(analyze());
    EXPECT_EQ(at(1).outputNumber, 1);
    EXPECT_EQ(at(2).outputNumber, 0);
    EXPECT_EQ(at(3).outputNumber, 2);
    EXPECT_EQ(job.tables.outputSubrCount, 2);
}

TEST_F(Analysis, LeadingMoveBecomesTheOffset) {
    // Charstring 50 20 rmoveto 100 0 rlineto, stored with y negated.
    subr(1, {{50, -20, M}, {150, -20, L}});
    ASSERT_TRUE(analyze());
    EXPECT_EQ(scratch.subrOffsetX[1], 50);
    EXPECT_EQ(scratch.subrOffsetY[1], -20);
    EXPECT_TRUE(at(1).flags & sf::LeadingMoveto);
    EXPECT_EQ(pts(1), (std::vector<Pt>{{50, -20, D}, {100, 0, L}}));
    EXPECT_EQ(at(1).dx, 100);  // the advance counts from the new start
    EXPECT_EQ(at(1).dy, 0);
    EXPECT_EQ(at(1).outputNumber, 1);
}

TEST_F(Analysis, CallOfAStemOnlySubroutineMakesAHintCarrier) {
    subr(2, {});
    job.font.subrs[2].hhints = {{0, 50}};
    job.font.subrs[2].flags |= sf::HasHHints;
    subr(3, {{2, 0, K}}, {2});
    subr(4, {{10, 0, L}});
    ASSERT_TRUE(analyze());
    EXPECT_TRUE(at(3).flags & sf::HintCallee);
    EXPECT_FALSE(at(3).flags & sf::Draws);
    EXPECT_EQ(at(3).pointCount, 0);
    EXPECT_EQ(at(3).outputNumber, 0);
    EXPECT_EQ(at(3).hhints, (std::vector<Hint>{{0, 50}}));
    EXPECT_EQ(at(4).outputNumber, 1);
}

TEST_F(Analysis, CallsOfHintSubroutinesAreDeletedAndTheirHintsMerged) {
    subr(2, {{5, 0, L}}, {}, sf::HintSubr);
    job.font.subrs[2].vhints = {{7, 8}};
    subr(5, {{10, 0, L}, {2, 0, K}, {20, 0, L}}, {2});
    job.font.subrs[5].vhints = {{7, 8}, {1, 2}};
    ASSERT_TRUE(analyze());
    EXPECT_EQ(pts(5)[1].type, D);
    EXPECT_EQ(at(5).vhints, (std::vector<Hint>{{7, 8}, {1, 2}}));  // the equal entry is not repeated
    job.font.subrs[2].vhints = {{9, 9}};
    job.font.subrs[6] = SubrEntry{};
    subr(6, {{10, 0, L}, {2, 0, K}}, {2});
    job.tables.outputSubrCount = 0;
    ASSERT_TRUE(analyze());
    EXPECT_EQ(at(6).vhints, (std::vector<Hint>{{9, 9}}));
}

TEST_F(Analysis, CalledSubroutineOffsetsMoveTheCaller) {
    subr(1, {{30, -40, M}, {80, -40, L}});            // starts with a move to (30, 40)
    subr(2, {{1, 0, K}, {100, 0, L}}, {1});            // calls 1 first: starts where 1 starts
    subr(3, {{10, 0, L}, {1, 0, K}, {60, 0, L}}, {1}); // calls 1 later: a move is put in front of the call
    ASSERT_TRUE(analyze());
    EXPECT_EQ(scratch.subrOffsetX[2], 30);
    EXPECT_EQ(scratch.subrOffsetY[2], -40);
    EXPECT_EQ(pts(2), (std::vector<Pt>{{1, 0, K}, {70, 40, L}}));
    EXPECT_EQ(scratch.subrOffsetX[3], 0);
    EXPECT_EQ(pts(3), (std::vector<Pt>{{10, 0, L}, {40, -40, M}, {1, 0, K}, {60, 0, L}}));
}

TEST_F(Analysis, ForwardCallIsResolvedByTheCalleeAdvance) {
    // 1 calls 2 before 2 was converted: the marker has y 1 and the pen did not move.
    subr(1, {{10, 0, L}, {2, 1, K}, {20, 0, L}}, {2});
    subr(2, {{5, -30, L}});
    job.font.subrs[2].flags |= sf::ForwardCall;
    ASSERT_TRUE(analyze());
    EXPECT_EQ(pts(1), (std::vector<Pt>{{10, 0, L}, {2, 0, K}, {25, -30, L}}));
    EXPECT_EQ(at(1).dx, 25);
    EXPECT_EQ(at(1).dy, -30);
    EXPECT_EQ(at(1).ymin, -30);
    EXPECT_TRUE(at(1).flags & sf::Resolved);
    // A call that ends the outline: the advance ends at the callee's end.
    table(20);
    subr(1, {{10, 0, L}, {2, 1, K}}, {2});
    subr(2, {{5, -30, L}});
    ASSERT_TRUE(analyze());
    EXPECT_EQ(at(1).dx, 15);
    EXPECT_EQ(at(1).dy, -30);
}

TEST_F(Analysis, CallMarkersNameOutputNumbers) {
    subr(3, {{1, 0, L}});
    subr(4, {});                      // draws nothing
    subr(7, {{3, 0, K}, {9, 0, L}}, {3});
    ASSERT_TRUE(analyze());
    EXPECT_EQ(at(3).outputNumber, 1);
    EXPECT_EQ(at(7).outputNumber, 2);
    EXPECT_EQ(pts(7)[0], (Pt{1, 0, K}));
}

TEST_F(Analysis, PastedSubroutinesGetNoNumbers) {
    options.set(opt::PasteSubrs, true);
    for (int n = 1; n <= 5; ++n) {
        SubrEntry& e = job.font.subrs[static_cast<std::size_t>(n)];
        e.charstring = {0x8B, 0x0B};
        e.length = 2;
    }
    ASSERT_TRUE(analyze());
    EXPECT_EQ(job.tables.outputSubrCount, 0);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(at(n).outputNumber, 0);
    EXPECT_EQ(at(1).charstring.size(), 2u);
}

TEST_F(Analysis, SubroutinesThatCallThemselvesEndTheWalks) {
    subr(1, {{1, 1, K}, {10, 0, L}}, {1});            // forward call of itself
    subr(2, {{3, 1, K}}, {3});                          // 2 -> 3 -> 2, calls only
    subr(3, {{2, 0, K}}, {2});
    subr(4, {{5, 1, K}, {5, 0, L}}, {5});               // 4 -> 5 -> 4, drawing
    subr(5, {{4, 0, K}, {7, 0, L}}, {4});
    ASSERT_TRUE(analyze());
    EXPECT_EQ(at(1).outputNumber, 1);
    EXPECT_EQ(pts(1)[0], (Pt{1, 0, K}));
    // Calls round a cycle and nothing else: no outline to keep.
    EXPECT_EQ(at(2).outputNumber, 0);
    EXPECT_EQ(at(3).outputNumber, 0);
    EXPECT_FALSE(at(2).flags & sf::Draws);
    EXPECT_TRUE(at(3).flags & sf::HintCallee);
    EXPECT_GT(at(4).outputNumber, 0);
    EXPECT_GT(at(5).outputNumber, 0);
    EXPECT_TRUE(at(4).flags & sf::Resolved);
    EXPECT_TRUE(at(5).flags & sf::Resolved);
}

TEST_F(Analysis, HintsOfACallTreeAreMergedInTheOrderTheCallsAreWalked) {
    // The hint subroutine 2 calls 3 and then 4, 4 calls 3 again, 3 calls back into 2 and a
    // number past the table: each one's stems come once, a subroutine's before its callees',
    // a later call's before an earlier one's.
    subr(2, {}, {3, 4}, sf::HintSubr);
    job.font.subrs[2].vhints = {{2, 1}};
    subr(3, {}, {2, 90});
    job.font.subrs[3].vhints = {{3, 1}, {2, 1}};
    subr(4, {}, {3});
    job.font.subrs[4].vhints = {{4, 1}};
    subr(5, {{10, 0, L}, {2, 0, K}}, {2});
    job.font.subrs[5].vhints = {{5, 1}};
    ASSERT_TRUE(analyze());
    EXPECT_EQ(pts(5)[1].type, D);
    EXPECT_EQ(at(5).vhints, (std::vector<Hint>{{5, 1}, {2, 1}, {4, 1}, {3, 1}}));
    EXPECT_TRUE(at(5).flags & sf::HasVHints);
}

TEST_F(Analysis, CallsOnlyRoundACycleMakeHintCarriersThatGatherTheirCalleesStems) {
    // 6 calls 7 and then 8, 7 calls 8, and 8 calls back into 6: all three draw nothing. 8 is
    // finished first (its call back into 6 is on the path), then 7 takes the stems reached
    // through 8, 6's among them, then 6 those of 7 and of 8.
    subr(6, {{7, 0, K}, {8, 0, K}}, {7, 8});
    job.font.subrs[6].hhints = {{6, 1}};
    subr(7, {{8, 0, K}}, {8});
    job.font.subrs[7].hhints = {{7, 1}};
    subr(8, {{6, 0, K}}, {6});
    job.font.subrs[8].hhints = {{8, 1}};
    subr(9, {{10, 0, L}, {6, 0, K}}, {6});
    ASSERT_TRUE(analyze());
    for (int n : {6, 7, 8}) {
        EXPECT_TRUE(at(n).flags & sf::HintCallee) << n;
        EXPECT_FALSE(at(n).flags & sf::Draws) << n;
        EXPECT_EQ(at(n).outputNumber, 0) << n;
    }
    EXPECT_EQ(at(8).hhints, (std::vector<Hint>{{8, 1}}));
    EXPECT_EQ(at(7).hhints, (std::vector<Hint>{{7, 1}, {8, 1}, {6, 1}}));
    EXPECT_EQ(at(6).hhints, (std::vector<Hint>{{6, 1}, {7, 1}, {8, 1}}));
    EXPECT_EQ(pts(9)[1].type, D);   // the call of a hint carrier is deleted
    EXPECT_EQ(at(9).outputNumber, 1);
}

}  // namespace
}  // namespace wxr
