// Composite characters: the reference form with its component record, the pasted form read
// back from the exchange file (points, hints, hint map), the order of several composites,
// and a base without hints.
#include "glyph_records_fixture.h"

#include "pipeline/composites.h"
#include "resources/strings.h"
#include "pipeline/job_writer.h"

namespace wxr::testing_records {
namespace {

// Drives ProcessComposites with two hand-made component glyphs and hand-made accent requests, then
// reads the exchange file back and checks the records, the glyph table and the state left in the
// job. The fixture writes the components through WriteGlyph first, because the composites are
// built from glyphs already written. After that seac queues the requests that ProcessComposites
// takes from job.tables.seacList. All these steps share one job and one scratch state, so
// ProcessComposites has to come last.
constexpr std::uint8_t M = pt::Move, L = pt::Line;

class Composites : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        // The flag is needed besides the table: with it off ProcessComposites empties the queue
        // and writes no composite, as the last test shows.
        job.program.standardEncodingLoaded = true;
        job.tables.standardEncoding = std::make_unique<NameTable>();
        (*job.tables.standardEncoding)[194].assign("acute");
        (*job.tables.standardEncoding)[65].assign("A");
        name(65, "A");
        name(194, "acute");
        name(256, "Aacute");
        name(257, "Agrave");
        name(258, "Acircumflex");
        CodeName c;
        c.code = 0x00C1;
        c.name.assign("Aacute");
        job.tables.ugl2ps.push_back(c);
    }
    // Writes a component glyph as the interpreter would.
    void component(const char* n, int sidebearing, std::vector<OutlinePoint> pts, std::vector<Hint> hs) {
        DataBuilder b{job, site};
        // A fresh state keeps the sidebearing and other values of the component written before
        // from reaching this glyph.
        scratch.cs = InterpreterState{};
        glyphName(n);
        scratch.cs.sidebearingX = static_cast<std::int16_t>(sidebearing);
        b.d.width = 600;
        points(b, pts);
        // The counts go back to zero so that the stems added below are the ones of this glyph;
        // otherwise acute could also carry A's stem.
        scratch.hhintCount = 0;
        scratch.vhintCount = 0;
        job.font.hintMapCount = 0;
        for (const Hint& h : hs) hstem(h.pos, h.width);
        WriteGlyph(job, b, 1);
    }
    // What Seac leaves: the record and the composite's width and sidebearing.
    void seac(int slot, int asb, int adx, int ady) {
        // The record holds the accent's sidebearing and offset, the codes of base and accent (65
        // for A, 194 for acute) and the slot of the composite.
        job.tables.seacList.push_back(SeacRecord{static_cast<std::int16_t>(asb), static_cast<std::int16_t>(adx),
                                          static_cast<std::int16_t>(ady), 65, 194, static_cast<std::int16_t>(slot)});
        (*job.font.glyphs)[static_cast<std::size_t>(slot)].advance = 667;
        (*job.font.glyphs)[static_cast<std::size_t>(slot)].sidebearing = 12;
    }
    void components(bool baseHints) {
        component("A", 12, {{12, 0, M}, {312, 0, L}, {162, 600, L}}, baseHints ? std::vector<Hint>{{0, 50}} : std::vector<Hint>{});
        component("acute", 0, {{0, 500, M}, {100, 500, L}, {50, 600, L}}, {{550, 20}});
    }
    // The records of the glyph whose 1200 is slot.
    std::vector<Record> glyphOf(const std::vector<Record>& rs, int slot) {
        std::vector<Record> out;
        bool in = false;
        for (std::size_t i = 0; i < rs.size(); ++i) {
            // The slot is read from the record right after GlyphBegin. Copying runs from
            // GlyphBegin through the next GlyphEnd, and the result is empty when no glyph has the
            // slot.
            if (rs[i].tag == tag::GlyphBegin && i + 1 < rs.size() && rs[i + 1].u16() == slot) in = true;
            if (in) out.push_back(rs[i]);
            if (in && rs[i].tag == tag::GlyphEnd) break;
        }
        return out;
    }
};

TEST_F(Composites, ReferenceFormNamesItsComponents) {
    job.policy.pasteComposites = false;
    components(true);
    seac(256, 20, 100, 150);
    ProcessComposites(job, site);
    auto g = glyphOf(records(), 256);
    EXPECT_EQ(tags(g), (std::vector<std::uint16_t>{tag::GlyphBegin, tag::GlyphSlot, tag::GlyphName, tag::GlyphCode,
                                                   tag::GlyphZero, tag::Advance, tag::Top, tag::TopOffset, tag::Left,
                                                   tag::Points, tag::Composite, tag::GlyphEnd}));
    ASSERT_EQ(g.size(), 12u);
    EXPECT_EQ(g[2].data, (Bytes{'A', 'a', 'c', 'u', 't', 'e', 0}));
    EXPECT_EQ(g[3].data, (Bytes{'0', '0', 'C', '1', 0}));
    EXPECT_EQ(g[4].i16(), 0);
    EXPECT_EQ(g[5].i16(), 667);
    EXPECT_EQ(g[6].i16(), 0);
    // The offset is Top less 700, here 0 - 700; the pasted form gets 750 - 700 = 50 by the same
    // sum.
    EXPECT_EQ(g[7].i16(), -700);
    EXPECT_EQ(g[8].i16(), 12 - 50);  // xmin of the base glyph A - 50
    EXPECT_TRUE(g[9].data.empty());
    const Record& c = g[10];
    // Two components of 26 bytes: six floats (24 bytes) and a two-byte code. So the accent's
    // floats start at 26 and the two codes stand at 24 and 50.
    ASSERT_EQ(c.data.size(), 52u);
    const float base[] = {1, 0, 1, 0, 0, 0};
    const float accent[] = {1, 0, 1, 0, 12 + 100 - 20, 150};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.f32(static_cast<std::size_t>(4 * i)), base[i]) << i;
        EXPECT_EQ(c.f32(static_cast<std::size_t>(26 + 4 * i)), accent[i]) << i;
    }
    EXPECT_EQ(c.u16(24), 65);
    EXPECT_EQ(c.u16(50), 194);
    EXPECT_TRUE(job.tables.seacList.empty());
    EXPECT_FALSE(scratch.cs.glyphIsComposite);
    EXPECT_TRUE(stages.shown(ProgressControl::StageLine, LoadString(8310)));
}

TEST_F(Composites, PastedFormAssemblesTheComponentsOutlines) {
    job.policy.pasteComposites = true;
    components(true);
    seac(256, 20, 100, 150);
    ProcessComposites(job, site);
    auto g = glyphOf(records(), 256);
    ASSERT_FALSE(g.empty());
    const Record* p = find(g, tag::Points);
    ASSERT_NE(p, nullptr);
    // A's points, then acute's shifted by (adx - asb + sidebearing, ady) = (92, 150); the move put
    // in front of acute is followed by acute's own move and so is not written. Top 750.
    EXPECT_EQ(PointsOf(p->data), (std::vector<P>{{12, 750, M}, {312, 750, L}, {162, 150, L},
                                                 {92, 100, M}, {192, 100, L}, {142, 0, L}}));
    // The top is the accent's highest point, 600 + 150 = 750, and a written y is this top less the
    // font's y. Acute's first point (0, 500) moves to (92, 650) and is written as (92, 100).
    EXPECT_EQ(find(g, tag::Top)->i16(), 750);
    EXPECT_EQ(find(g, tag::Left)->i16(), 12 - 50);
    // Top less this offset is 700, the height the stems below are measured from: A's stem gives
    // 700 - (0 + 50) = 650 and acute's 700 - (700 + 20) = -20.
    EXPECT_EQ(find(g, tag::TopOffset)->i16(), 50);
    EXPECT_EQ(find(g, tag::Advance)->i16(), 667);
    // Stems back in place: A's at 0, acute's at 550 + 150 = 700; frames of the composite.
    EXPECT_EQ(PairsOf(find(g, tag::HHints)->data), (std::vector<std::pair<int, int>>{{650, 50}, {-20, 20}}));
    const Record* m = find(g, tag::HintMap);
    ASSERT_NE(m, nullptr);
    std::vector<int> words;
    for (std::size_t i = 0; i + 1 < m->data.size(); i += 2) words.push_back(m->u16(i));
    EXPECT_EQ(words, (std::vector<int>{0, 0xF000, 0x1000, 1, 0, 1, 0x1000, 1, 0, 4, 0x1000, 2}));
    const GlyphEntry& e = (*job.font.glyphs)[256];
    EXPECT_EQ(e.top, 750);
    // The right edge is A's 312, since the shifted accent reaches no further than 100 + 92 = 192.
    EXPECT_EQ(e.xmax, 312);
    EXPECT_EQ(BytesOf(e.points), p->data);
    EXPECT_FALSE(scratch.cs.glyphIsComposite);
}

TEST_F(Composites, PastedMapKeepsItsNumbersWhenSubroutinesArePasted) {
    // The components' maps are written in output point numbers; with PasteSubrs on they
    // are not run through the point-count conversion a second time.
    job.policy.pasteComposites = true;
    job.policy.pasteSubrs = true;
    components(true);
    seac(256, 20, 100, 150);
    ProcessComposites(job, site);
    const auto g = glyphOf(records(), 256);
    const Record* m = find(g, tag::HintMap);
    ASSERT_NE(m, nullptr);
    std::vector<int> words;
    for (std::size_t i = 0; i + 1 < m->data.size(); i += 2) words.push_back(m->u16(i));
    // The same words as with pasteSubrs off; a second conversion would show as changed point
    // numbers.
    EXPECT_EQ(words, (std::vector<int>{0, 0xF000, 0x1000, 1, 0, 1, 0x1000, 1, 0, 4, 0x1000, 2}));
}

TEST_F(Composites, BaseWithoutHintsPlacesTheAccentsStemsByItsRole) {
    job.policy.pasteComposites = true;
    components(false);
    seac(256, 20, 100, 150);
    ProcessComposites(job, site);
    auto g = glyphOf(records(), 256);
    EXPECT_EQ(PairsOf(find(g, tag::HHints)->data), (std::vector<std::pair<int, int>>{{-20, 20}}));
    const Record* m = find(g, tag::HintMap);
    ASSERT_NE(m, nullptr);
    std::vector<int> words;
    for (std::size_t i = 0; i + 1 < m->data.size(); i += 2) words.push_back(m->u16(i));
    // The accent's stem is now the first in the list, so the last word is 1 where the hinted base
    // gives 2. The 4 stays, as A's three points still come before the accent.
    EXPECT_EQ(words, (std::vector<int>{0, 0xF000, 0, 1, 0, 4, 0x1000, 1}));
}

TEST_F(Composites, NewestCompositeIsWrittenFirst) {
    for (bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "pasted" : "reference");
        // Both passes use one job, so the writer is closed and opened again to make the slots read
        // below those of this pass alone.
        if (JobWriter(job).IsOpen()) JobWriter(job).Close();
        JobWriter(job).Open(path_);
        job.policy.pasteComposites = paste;
        components(true);
        seac(256, 20, 100, 150);
        seac(257, 0, 50, 0);
        seac(258, 0, 80, 10);
        ProcessComposites(job, site);
        auto rs = records();
        std::vector<int> slots;
        for (std::size_t i = 0; i + 1 < rs.size(); ++i)
            if (rs[i].tag == tag::GlyphBegin) slots.push_back(rs[i + 1].u16());
        // The components were written before the composites. The queue is then taken from its end:
        // 256, 257, 258 go in and 258, 257, 256 come out.
        EXPECT_EQ(slots, (std::vector<int>{65, 194, 258, 257, 256}));
        EXPECT_TRUE(stages.shown(ProgressControl::CharsCounter, "3"));
    }
}

TEST_F(Composites, NothingWithoutTheStandardEncoding) {
    components(true);
    seac(256, 20, 100, 150);
    // Turned off after the components are written, so that the effect on ProcessComposites is what
    // the test sees.
    job.program.standardEncodingLoaded = false;
    ProcessComposites(job, site);
    EXPECT_TRUE(glyphOf(records(), 256).empty());
    // The queue is emptied although nothing was written, so the request cannot turn up in a later
    // run.
    EXPECT_TRUE(job.tables.seacList.empty());
    EXPECT_TRUE(stages.shown(ProgressControl::StageLine, LoadString(8310)));
}

}  // namespace
}  // namespace wxr::testing_records
