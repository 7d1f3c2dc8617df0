// The subroutine group: no group without kept subroutines or with pasting, the record set
// of one subroutine, output order, deleted points, and the smooth-join marks.
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "pipeline/record_sources.h"
#include "glyph_records_fixture.h"

#include "exchange/records.h"
#include "exchange/subr_records.h"
#include "resources/strings.h"

namespace wxr::testing_records {
namespace {

constexpr std::uint8_t M = pt::Move, L = pt::Line, C1 = pt::Control1, C2 = pt::Control2, CE = pt::CurveEnd,
                       D = pt::Deleted;

// Puts subroutines into the job as if analysis had already numbered them, so the group writer can
// be tested without converting a font.
class SubrRecords : public RecordsTest {
protected:
    void SetUp() override {
        // The base set-up goes first, so that the table sizes set below are the ones that stay.
        RecordsTest::SetUp();
        job.program.subrsCount = 20;
        // Sixteen entries more than subrsCount, the same margin the analysis tests use.
        job.font.subrs.assign(36, SubrEntry{});
    }
    // Stores subroutine n with its output number; 0 means it draws but is not kept. The advance
    // and box are not worked out from the points, so a test that checks them sets them through the
    // returned reference. That reference points into job.font.subrs and ends with the next assign
    // of the table.
    SubrEntry& kept(int n, int output, std::vector<OutlinePoint> pts) {
        SubrEntry& e = job.font.subrs[static_cast<std::size_t>(n)];
        e.points = std::move(pts);
        // Deleted points count here too; leaving them out is the writer's work.
        e.pointCount = static_cast<std::uint16_t>(e.points.size());
        e.flags = sf::Draws;
        e.outputNumber = static_cast<std::uint16_t>(output);
        // The count follows the highest number given, so calls may come in any order: output 3 and
        // then 1 leaves it at 3.
        job.tables.outputSubrCount = static_cast<std::uint16_t>(std::max<int>(job.tables.outputSubrCount, output));
        return e;
    }
};

TEST_F(SubrRecords, NothingKeptWritesNoGroup) {
    WriteSubrGroup(JobWriter(job), SubrGroupSourcesOf(job));
    EXPECT_TRUE(records().empty());
    // With nothing kept the stage does not even start, unlike the pasting case below.
    EXPECT_FALSE(stages.shown(ProgressControl::SubrsCounter, "  0"));
}

TEST_F(SubrRecords, PastingWritesNoGroupButShowsTheStage) {
    // One subroutine is kept, so the missing group can only come from the paste setting.
    kept(1, 1, {{1, 0, L}});
    job.policy.pasteSubrs = true;
    WriteSubrGroup(JobWriter(job), SubrGroupSourcesOf(job));
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(stages.shown(ProgressControl::SubrsCounter, "  0"));
    EXPECT_TRUE(stages.shown(ProgressControl::StageLine, LoadString(8312)));
}

TEST_F(SubrRecords, OneSubroutineRecordSetWithoutDeletedPoints) {
    // Table number 4 and output number 1 differ on purpose, to show which of them is written.
    SubrEntry& e = kept(4, 1, {{0, 0, M}, {10, -5, D}, {100, 0, L}, {100, -100, L}});
    e.dx = 100;
    e.dy = -100;
    e.xmin = 0; e.ymin = -100; e.xmax = 100; e.ymax = 0;
    WriteSubrGroup(JobWriter(job), SubrGroupSourcesOf(job));
    auto rs = records();
    EXPECT_EQ(tags(rs), (std::vector<std::uint16_t>{tag::GroupBegin(tag::SubrGroup), tag::SubrBegin, tag::SubrNumber,
                                                    tag::SubrDx, tag::SubrDy, tag::SubrBox, tag::Points, tag::SubrEnd,
                                                    tag::GroupEnd(tag::SubrGroup)}));
    // Stops here on a wrong count, since the lines below index the records directly.
    ASSERT_EQ(rs.size(), 9u);
    EXPECT_EQ(rs[2].u16(), 1);
    EXPECT_EQ(rs[3].i16(), 100);
    EXPECT_EQ(rs[4].i16(), -100);
    // Four 16-bit values, low byte first, in the order xmin, ymin, xmax, ymax: -100 is 0xFF9C and
    // is stored as 9C FF.
    EXPECT_EQ(rs[5].data, (Bytes{0, 0, 0x9C, 0xFF, 100, 0, 0, 0}));
    // Five bytes a point: three points make 15, where the deleted one would have made it 20.
    EXPECT_EQ(rs[6].data.size(), 15u);
    EXPECT_EQ(PointsOf(rs[6].data), (std::vector<P>{{0, 0, M}, {100, 0, L}, {100, -100, L}}));
    EXPECT_TRUE(stages.shown(ProgressControl::SubrsCounter, "1"));
}

TEST_F(SubrRecords, GroupFollowsOutputNumbers) {
    // Each dx repeats the table number, so the pairs below show which subroutine went out under
    // which output number.
    kept(12, 3, {{12, 0, L}}).dx = 12;
    kept(5, 1, {{5, 0, L}}).dx = 5;
    kept(9, 2, {{9, 0, L}}).dx = 9;
    // Draws but has no output number, so it must not appear in the group.
    kept(15, 0, {{15, 0, L}});
    WriteSubrGroup(JobWriter(job), SubrGroupSourcesOf(job));
    auto rs = records();
    std::vector<std::pair<int, int>> order;
    // Ends when there is no further number record. It relies on each record set having a dx as
    // well, as the result of that find is not tested for null.
    for (int i = 0; const Record* n = find(rs, tag::SubrNumber, i); ++i) order.emplace_back(n->u16(), find(rs, tag::SubrDx, i)->i16());
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 5}, {2, 9}, {3, 12}}));
}

TEST_F(SubrRecords, ConnectionsMarkTheStoredOutlines) {
    const std::vector<OutlinePoint> lineIntoCurve = {{50, 0, L}, {100, 0, L}, {150, 0, C1}, {200, -50, C2}, {200, -100, CE}};
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "Connections on" : "Connections off");
        // Each pass writes through a newly opened writer, so one still open has to be closed
        // first.
        if (JobWriter(job).IsOpen()) JobWriter(job).Close();
        JobWriter(job).Open(path_);
        job.policy.connections = on;
        // Stored afresh in each pass, because marking changes the point types in the stored
        // outline itself.
        kept(1, 1, lineIntoCurve);
        WriteSubrGroup(JobWriter(job), SubrGroupSourcesOf(job));
        // The list from records() lives only to the end of this statement, so the points are taken
        // out of it here and no pointer into it is kept.
        auto pts = PointsOf(find(records(), tag::Points)->data);
        ASSERT_EQ(pts.size(), 5u);
        EXPECT_EQ(pts[1].type, on ? L + 4 : L);
        EXPECT_EQ(pts[0].type, L);
    }
}

// Expected types stand one for each input point, deleted points included.
struct MarkCase {
    const char* what;
    std::vector<OutlinePoint> in;
    std::vector<std::uint8_t> types;
};

// A smooth join adds 8 to the types where curve meets curve and 4 where a line is involved. The
// mark goes on the segment before the join: all three points of a curve, or the single end point
// of a line. In the first case the tangent runs from (50,-100) through (100,-100) to (150,-100),
// one direction, so it is marked; in the second it turns off to (150,-50) and is not.
TEST(MarkSubrConnections, Joins) {
    const MarkCase cases[] = {
        {"curves with a horizontal tangent",
         {{0, 0, L}, {0, -50, C1}, {50, -100, C2}, {100, -100, CE}, {150, -100, C1}, {200, -50, C2}, {200, 0, CE}},
         {L, C1 + 8, C2 + 8, CE + 8, C1, C2, CE}},
        {"curves meeting at a bend",
         {{0, 0, L}, {0, -50, C1}, {50, -100, C2}, {100, -100, CE}, {150, -50, C1}, {200, -50, C2}, {200, 0, CE}},
         {L, C1, C2, CE, C1, C2, CE}},
        {"line into a curve along it",
         {{50, 0, L}, {100, 0, L}, {150, 0, C1}, {200, -50, C2}, {200, -100, CE}},
         {L, L + 4, C1, C2, CE}},
        {"deleted point after the join is passed over",
         {{50, 0, L}, {100, 0, L}, {0, 0, D}, {150, 0, C1}, {200, -50, C2}, {200, -100, CE}},
         {L, L + 4, D, C1, C2, CE}},
        {"curve into a line along it",
         {{0, 0, M}, {0, -50, C1}, {50, -100, C2}, {100, -100, CE}, {200, -100, L}},
         {M, C1 + 4, C2 + 4, CE + 4, L}},
        {"everything after is deleted",
         {{0, 0, M}, {100, 0, L}, {0, 0, D}, {0, 0, D}},
         {M, L, D, D}},
    };
    for (const MarkCase& c : cases) {
        // Marking works in place, so each constant case is copied first.
        std::vector<OutlinePoint> p = c.in;
        MarkSubrConnections(p, static_cast<int>(p.size()));
        std::vector<std::uint8_t> got;
        for (auto& q : p) got.push_back(q.type);
        EXPECT_EQ(got, c.types) << c.what;
    }
}

}  // namespace
}  // namespace wxr::testing_records
