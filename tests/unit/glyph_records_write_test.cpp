// The glyph records: empty glyphs, the record sequence, y flip, the extra sidebearing move,
// redundant moves, reference height, hint frames, the host's glyph code, Drop, GlyphTable.
#include "glyph_records_fixture.h"

#include "charstring/char_builder.h"
#include "charstring/outline_builder.h"
#include "pipeline/job_writer.h"

namespace wxr::testing_records {
namespace {

constexpr std::uint8_t M = pt::Move, L = pt::Line, C1 = pt::Control1, C2 = pt::Control2, CE = pt::CurveEnd;

class GlyphRecords : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        // The entries keep the payloads of their records, as for composites pasted from them.
        job.policy.pasteComposites = true;
        name(65, "A");
        name(32, "space");
        glyphName("A");
    }
    // A fresh file and a fresh glyph, for tables of cases within one test.
    void restart() {
        if (JobWriter(job).IsOpen()) JobWriter(job).Close();
        JobWriter(job).Open(path_);
        b.d = BuilderData{};
        scratch.hhintCount = scratch.vhintCount = 0;
        job.font.hintMapCount = 0;
        scratch.cs = InterpreterState{};
        job.policy = {};
        job.policy.pasteComposites = true;
        header.BlueValuesCount = 0;
        for (auto& v : header.BlueValues) v = 0;
        job.font.glyphs = std::make_unique<GlyphTable>();
        glyphName("A");
    }
    DataBuilder b{job, site};
};

// Left, TopOffset and the hint records of an outlined glyph are absent, and Points is present but
// without payload. The test below reads its records by their position in this list.
const std::vector<std::uint16_t> kEmptyGlyph = {tag::GlyphBegin, tag::GlyphSlot, tag::GlyphName, tag::GlyphZero,
                                                tag::Advance, tag::Top, tag::Points, tag::GlyphEnd};

TEST_F(GlyphRecords, EmptyGlyphWithWidthGivesTheEightRecords) {
    for (int onlyMove = 0; onlyMove < 2; ++onlyMove) {
        SCOPED_TRACE(onlyMove ? "a single move" : "no points");
        restart();
        b.d.width = 250;
        if (onlyMove) points(b, {{40, 40, M}});
        WriteGlyph(job, b, 1);
        auto rs = records();
        EXPECT_EQ(tags(rs), kEmptyGlyph);
        // Stops the test here on a wrong count, because rs[1] to rs[6] are read without a bounds
        // check.
        ASSERT_EQ(rs.size(), kEmptyGlyph.size());
        EXPECT_EQ(rs[1].u16(), 65);
        EXPECT_EQ(rs[2].data, (Bytes{'A', 0}));
        EXPECT_EQ(rs[3].i16(), 0);
        EXPECT_EQ(rs[4].i16(), 250);
        EXPECT_EQ(rs[5].i16(), 1150);  // FontBBox 900 - (-250)
        EXPECT_TRUE(rs[6].data.empty());
        EXPECT_EQ((*job.font.glyphs)[65].width, 0);  // an empty glyph leaves its entry alone
    }
}

TEST_F(GlyphRecords, SkipEmptyCharsRemovesTheNameExceptForSpace) {
    job.policy.skipEmptyChars = true;
    b.d.width = 250;
    WriteGlyph(job, b, 1);
    EXPECT_TRUE((*job.tables.glyphNames)[65].empty());
    glyphName("space");
    WriteGlyph(job, b, 2);
    auto rs = records();
    EXPECT_EQ(tags(rs), kEmptyGlyph);  // only the space
    EXPECT_EQ(rs.at(1).u16(), 32);
}

TEST_F(GlyphRecords, EmptyGlyphOfWidthZeroWritesNothing) {
    for (bool skip : {false, true}) {
        job.policy.skipEmptyChars = skip;
        glyphName("space");
        b.d.width = 0;
        WriteGlyph(job, b, 1);
    }
    EXPECT_TRUE(records().empty());
    EXPECT_EQ((*job.tables.glyphNames)[32], std::string_view("space\0", 6));
}

TEST_F(GlyphRecords, LineFirstGlyphGetsTheSidebearingMove) {
    scratch.cs.sidebearingX = 30;
    b.d.width = 500;
    b.d.flags = sf::HasVStem3 | sf::HasHStem3;
    points(b, {{100, 0, L}, {100, 200, L}, {0, 200, L}});
    WriteGlyph(job, b, 1);
    auto rs = records();
    EXPECT_EQ(tags(rs), (std::vector<std::uint16_t>{tag::GlyphBegin, tag::GlyphSlot, tag::GlyphName, tag::Left,
                                                    tag::TopOffset, tag::GlyphZero, tag::Advance, tag::Top, tag::Stem3,
                                                    tag::Points, tag::GlyphEnd}));
    EXPECT_EQ(find(rs, tag::Left)->i16(), -50);        // xmin 0 - 50
    EXPECT_EQ(find(rs, tag::TopOffset)->i16(), -500);  // top 200 - 700
    EXPECT_EQ(find(rs, tag::Advance)->i16(), 500);
    EXPECT_EQ(find(rs, tag::Top)->i16(), 200);
    EXPECT_EQ(find(rs, tag::Stem3)->u16(), 3);
    const Record* p = find(rs, tag::Points);
    EXPECT_EQ(PointsOf(p->data), (std::vector<P>{{30, 200, M}, {100, 200, L}, {100, 0, L}, {0, 0, L}}));
    const GlyphEntry& e = (*job.font.glyphs)[65];
    EXPECT_EQ(BytesOf(e.points), Bytes(p->data.begin() + 5, p->data.end()));  // the glyph's own points, after the extra move
    EXPECT_EQ(e.width, 500);
    EXPECT_EQ(e.advance, 500);
    EXPECT_EQ(e.height, 200);
    EXPECT_EQ(e.top, 200);
    EXPECT_EQ(e.xmin, 0);
    EXPECT_EQ(e.xmax, 100);
    EXPECT_EQ(e.ymin, 0);
    EXPECT_EQ(e.ymax, 200);
    EXPECT_EQ(e.leftValue, -50);
    EXPECT_EQ(e.topOffset, -500);
    EXPECT_EQ(e.sidebearing, 30);
    EXPECT_EQ(e.points.size(), 15u);   // the glyph's own 3 points
}

TEST_F(GlyphRecords, OnlyTheLastOfConsecutiveMovesIsWritten) {
    b.d.width = 300;
    // The move to (0, 0) draws nothing before the next move replaces it. The outline still begins
    // with a move, so none is added from the sidebearing.
    points(b, {{0, 0, M}, {50, 50, M}, {100, 50, L}, {100, 0, L}});
    WriteGlyph(job, b, 1);
    auto rs = records();
    // top is 50: y' = 50 - y.
    EXPECT_EQ(PointsOf(find(rs, tag::Points)->data), (std::vector<P>{{50, 0, M}, {100, 0, L}, {100, 50, L}}));
    EXPECT_EQ(BytesOf((*job.font.glyphs)[65].points), find(rs, tag::Points)->data);  // no extra move
    EXPECT_EQ((*job.font.glyphs)[65].points.size(), 15u);
}

TEST_F(GlyphRecords, BoxIsRecomputedFromCurvesUnlessSeacSeen) {
    b.d.width = 300;
    points(b, {{0, 0, M}, {0, 100, C1}, {100, 100, C2}, {100, 0, CE}});
    b.d.ymax = 100;  // the builder's box holds the controls
    WriteGlyph(job, b, 1);
    EXPECT_EQ((*job.font.glyphs)[65].top, 75);
    EXPECT_EQ((*job.font.glyphs)[65].ymax, 75);

    scratch.cs.glyphIsComposite = true;
    b.d.xmin = -5; b.d.ymin = -6; b.d.xmax = 400; b.d.ymax = 500;
    points(b, {{0, 0, M}, {0, 100, C1}, {100, 100, C2}, {100, 0, CE}});
    WriteGlyph(job, b, 2);
    const GlyphEntry& e = (*job.font.glyphs)[65];
    EXPECT_EQ(e.top, 500);
    EXPECT_EQ(e.xmin, -5);
    EXPECT_EQ(e.height, 506);
}

// TopOffset is the glyph's top minus a reference height. That height is the larger of the 4th and
// 6th BlueValues entries, or 700 when there are too few. With 815 and 715 it is 815, so a top of
// 715 gives -100.
TEST_F(GlyphRecords, ReferenceHeightComesFromBlueValues) {
    struct Case {
        std::vector<std::int16_t> blues;
        int top, offset;
    } cases[] = {
        {{-15, 0, 500, 515, 700, 715}, 715, 0},
        {{}, 715, 15},                 // no BlueValues: 700
        {{-15, 0, 500, 515}, 715, 200},  // the 6th entry was not read: 515
        {{-15, 0}, 715, 15},            // fewer than 3 entries: 700
        {{-15, 0, 500, 815, 700, 715}, 715, -100},  // the 4th is the larger
    };
    for (const Case& c : cases) {
        restart();
        header.BlueValuesCount = static_cast<std::uint8_t>(c.blues.size());
        for (std::size_t i = 0; i < c.blues.size(); ++i) header.BlueValues[i] = c.blues[i];
        b.d.width = 300;
        // The second point alone decides the top, so each case gets exactly the height in its
        // table row.
        points(b, {{0, 0, M}, {100, static_cast<std::int16_t>(c.top), L}});
        WriteGlyph(job, b, 1);
        auto rs = records();
        EXPECT_EQ(find(rs, tag::TopOffset)->i16(), c.offset) << c.blues.size();
        EXPECT_EQ((*job.font.glyphs)[65].topOffset, c.offset);
    }
}

TEST_F(GlyphRecords, HintsAreWrittenInTheirFrames) {
    scratch.cs.sidebearingX = 30;
    b.d.width = 300;
    points(b, {{30, 0, M}, {200, 0, L}, {200, 300, L}});
    hstem(0, 50);
    hstem(280, 20);
    vstem(20, 60);
    WriteGlyph(job, b, 1);
    auto rs = records();
    EXPECT_EQ(find(rs, tag::Left)->i16(), -20);        // xmin 30 - 50
    EXPECT_EQ(find(rs, tag::TopOffset)->i16(), -400);  // 300 - 700
    const Record* h = find(rs, tag::HHints);
    const Record* v = find(rs, tag::VHints);
    ASSERT_TRUE(h && v);
    EXPECT_EQ(PairsOf(h->data), (std::vector<std::pair<int, int>>{{650, 50}, {400, 20}}));
    EXPECT_EQ(PairsOf(v->data), (std::vector<std::pair<int, int>>{{70, 60}}));
    EXPECT_EQ(tags(rs).at(tags(rs).size() - 3), tag::HHints);
    EXPECT_EQ(tags(rs).at(tags(rs).size() - 2), tag::VHints);
    const GlyphEntry& e = (*job.font.glyphs)[65];
    EXPECT_EQ(BytesOf(e.hhints), h->data);
    EXPECT_EQ(BytesOf(e.vhints), v->data);
    EXPECT_EQ(scratch.hhints[1], (Hint{0, 50}));  // the job's arrays are left as they were
}

TEST_F(GlyphRecords, HintMapAndHintsUnderTheHintOptions) {
    for (auto [drop, paste] : {std::pair{false, true}, std::pair{false, false}, std::pair{true, true}}) {
        SCOPED_TRACE(std::string(drop ? "Drop" : "Read") + (paste ? ", composites pasted" : ", composites by reference"));
        restart();
        job.policy.hints = drop ? HintMode::Drop : HintMode::Read;
        job.policy.pasteSubrs = true;
        job.policy.pasteComposites = paste;
        scratch.cs.hintSubrPasted = true;  // a hint subroutine was pasted: the map is written
        b.d.width = 300;
        points(b, {{0, 0, M}, {200, 0, L}, {200, 300, L}});
        hstem(0, 50);
        vstem(20, 60);
        const std::uint16_t map[] = {0, 0xF000, 0x1000, 1, 0x1100, 1};
        for (int i = 0; i < 6; ++i) job.font.hintMap[static_cast<std::size_t>(i)] = map[i];
        job.font.hintMapCount = 6;
        WriteGlyph(job, b, 1);
        auto rs = records();
        const Record* m = find(rs, tag::HintMap);
        if (drop) {
            EXPECT_EQ(m, nullptr);
            EXPECT_EQ(find(rs, tag::HHints), nullptr);
            EXPECT_EQ(find(rs, tag::VHints), nullptr);
            EXPECT_TRUE((*job.font.glyphs)[65].hhints.empty());
            EXPECT_TRUE((*job.font.glyphs)[65].vhints.empty());
        } else {
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->data, (Bytes{0, 0, 0x00, 0xF0, 0x00, 0x10, 1, 0, 0x00, 0x11, 1, 0}));
            // The entry keeps the records' payloads only for composites pasted from it.
            const GlyphEntry& e = (*job.font.glyphs)[65];
            EXPECT_EQ(BytesOf(e.hintMap), paste ? m->data : Bytes{});
            EXPECT_EQ(BytesOf(e.hhints), paste ? find(rs, tag::HHints)->data : Bytes{});
            EXPECT_EQ(BytesOf(e.points), paste ? find(rs, tag::Points)->data : Bytes{});
            EXPECT_TRUE(e.written);
            EXPECT_EQ(tags(rs).at(tags(rs).size() - 4), tag::HintMap);
            EXPECT_EQ(job.font.hintMapCount, 6);  // the job's map is left as the glyph built it
        }
    }
}

TEST_F(GlyphRecords, HintMapOnlyWithReplacementsPastedHintSubrOrSeac) {
    b.d.width = 300;
    points(b, {{0, 0, M}, {200, 0, L}, {200, 300, L}});
    hstem(0, 50);
    job.font.hintMap[0] = 0;
    job.font.hintMap[1] = 0xF000;
    job.font.hintMap[2] = 0x1000;
    job.font.hintMap[3] = 1;
    job.font.hintMapCount = 4;
    WriteGlyph(job, b, 1);
    points(b, {{0, 0, M}, {200, 0, L}, {200, 300, L}});
    scratch.cs.glyphIsComposite = true;
    WriteGlyph(job, b, 2);
    auto rs = records();
    EXPECT_EQ(find(rs, tag::HintMap, 1), nullptr);   // one map only: the second glyph's
    const Record* m = find(rs, tag::HintMap);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->payloadPos, find(rs, tag::GlyphBegin, 1)->payloadPos);
    EXPECT_EQ(m->data.size(), 8u);
}

TEST_F(GlyphRecords, HostGlyphCodeAsFourHexDigits) {
    name(233, "eacute");
    name(66, "B");
    CodeName c;
    c.code = 0x00E9;
    // The list holds the name without a zero byte, unlike the slot names, and the lookup has to
    // match it all the same.
    c.name.assign("eacute");
    job.tables.ugl2ps.push_back(c);
    b.d.width = 300;
    for (const char* n : {"eacute", "B"}) {
        glyphName(n);
        points(b, {{0, 0, M}, {200, 0, L}});
        WriteGlyph(job, b, 1);
    }
    auto rs = records();
    const Record* code = find(rs, tag::GlyphCode);
    ASSERT_NE(code, nullptr);
    // The characters 0, 0, E, 9 and a closing zero byte: the code is padded to four digits and its
    // letters are upper case.
    EXPECT_EQ(code->data, (Bytes{0x30, 0x30, 0x45, 0x39, 0x00}));
    EXPECT_EQ(find(rs, tag::GlyphCode, 1), nullptr);  // B is not in the list
    EXPECT_EQ(find(rs, tag::GlyphSlot)->u16(), 233);
    EXPECT_EQ(find(rs, tag::GlyphSlot, 1)->u16(), 66);
}

TEST_F(GlyphRecords, ConnectionsMarkSmoothJoinsAfterTheFlip) {
    job.policy.connections = true;
    b.d.width = 300;
    points(b, {{0, 0, M}, {0, 50, C1}, {50, 100, C2}, {100, 100, CE}, {150, 100, C1}, {200, 50, C2}, {200, 0, CE}});
    WriteGlyph(job, b, 1);
    auto pts = PointsOf(find(records(), tag::Points)->data);
    ASSERT_EQ(pts.size(), 7u);
    EXPECT_EQ(pts[0], (P{0, 100, M}));
    EXPECT_EQ(pts[1], (P{0, 50, C1 + 8}));
    EXPECT_EQ(pts[3], (P{100, 0, CE + 8}));
    EXPECT_EQ(pts[4], (P{150, 0, C1}));
}

TEST_F(GlyphRecords, NameGetsItsZeroByteForTheLookupOnce) {
    b.d.width = 300;
    points(b, {{0, 0, M}, {200, 0, L}});
    WriteGlyph(job, b, 1);
    EXPECT_EQ(scratch.cs.glyphName.view(), std::string_view("A\0", 2));
    points(b, {{0, 0, M}, {200, 0, L}});
    WriteGlyph(job, b, 1);  // already carries it: found again at 65
    auto rs = records();
    EXPECT_EQ(find(rs, tag::GlyphSlot, 1)->u16(), 65);
}

// The glyph builder of a font's run (one builder, started again for each glyph) hands the
// slot it found at the start to the write: each glyph is written in its name's slot, an
// emptied slot is taken by the next new name, a name seen again goes to its slot again.
TEST_F(GlyphRecords, BuilderRunWritesEachGlyphInTheSlotOfItsName) {
    job.policy.skipEmptyChars = true;
    struct Case {
        const char* name;
        bool empty;
        int slot;   // where its records go, or -1 for none
    };
    const Case cases[] = {
        {"A", false, 65},          // encoded
        {"uni0410", false, 256},   // the first free slot above the codes
        {"blank", true, -1},       // takes 257, emptied again
        {"uni0411", false, 257},   // the emptied slot
        {"uni0410", false, 256},   // its slot again, no new one
        {"A", true, -1},           // empty: slot 65 emptied
        {"uni0412", false, 258},   // slots above the codes first
    };
    std::vector<int> expected;
    scratch.cs.glyphName.assign(cases[0].name);
    CharOutlineBuilder builder(site.context(), site, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        scratch.cs.glyphName.assign(c.name);
        if (i > 0) builder.Start(static_cast<std::int16_t>(i));
        builder.d.width = 500;
        if (!c.empty) {
            builder.AddPoint(0, 0, M);
            builder.AddPoint(100, 0, L);
            builder.AddPoint(100, 100, L);
        }
        builder.Write(static_cast<std::int16_t>(i));
        if (c.slot >= 0) expected.push_back(c.slot);
    }
    const auto rs = records();
    std::vector<int> written;
    for (const Record& r : rs)
        if (r.tag == tag::GlyphSlot) written.push_back(r.u16());
    EXPECT_EQ(written, expected);
    const NameTable& names = *job.tables.glyphNames;
    EXPECT_TRUE(names[65].empty());
    EXPECT_EQ(names.whole(256), std::string_view("uni0410\0", 8));
    EXPECT_EQ(names.whole(257), std::string_view("uni0411\0", 8));
    EXPECT_EQ(names.whole(258), std::string_view("uni0412\0", 8));
    EXPECT_TRUE(names[259].empty());
}

// A name of the full 255 bytes has no room for its closing zero in the running glyph's
// name: the slot the builder took for it at the start is still the one its records go to,
// and no second slot is taken for the same glyph.
TEST_F(GlyphRecords, AFullLengthNameIsWrittenInTheSlotItsBuilderTook) {
    const std::string longName(255, 'x');
    scratch.cs.glyphName.assign(longName);
    CharOutlineBuilder builder(site.context(), site, 0);
    builder.d.width = 500;
    builder.AddPoint(0, 0, M);
    builder.AddPoint(100, 0, L);
    builder.AddPoint(100, 100, L);
    builder.Write(0);
    std::vector<int> written;
    for (const Record& r : records())
        if (r.tag == tag::GlyphSlot) written.push_back(r.u16());
    EXPECT_EQ(written, std::vector<int>{256});
    const NameTable& names = *job.tables.glyphNames;
    EXPECT_EQ(names.whole(256), longName + std::string(1, '\0'));
    EXPECT_TRUE(names[257].empty());
}

}  // namespace
}  // namespace wxr::testing_records
