// Kept subroutines through a whole import of assembled fonts: a leading move and a forward
// call come out as FreeType draws them; subroutines that call themselves or each other end
// the import normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/font_source.h"
#include "support/standard_subrs.h"
#include "support/outline_kept_expand.h"
#include "support/fonts.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

using namespace test::kept;

constexpr const char* kStandard = "/Encoding StandardEncoding def\n";
// The loop first fills all 256 codes with .notdef, keeping the array on the stack through "1
// index", and then only 65 and 66 get glyph names.
constexpr const char* kCustom =
    "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for dup 65 /A put dup 66 /B put readonly def\n";

// Builds the font source shared by these tests. Their own subroutines start at number 4, behind
// the common ones put in front, so subrCount is the highest number used plus one: subroutines 4 to
// 6 need 7.
std::string Font(const std::string& subrs, const std::string& glyphs, int subrCount,
                 const char* encoding = kStandard) {
    test::FontSource f;
    f.name = "WxrKept";
    f.fontInfo = "/FullName (WXR Kept) readonly def";
    f.encoding = encoding;
    f.subrCount = subrCount;
    f.subrs = test::kFlexAndReplacementSubrs + subrs;
    f.glyphCount = 4;
    f.glyphs = glyphs;
    return f.text();
}

// Counted from the sidebearing point, A moves to (100,100) and subroutine 4 moves on to (150,120).
// Subroutine 5 then draws to (180,150), and 4 goes on from there to (280,250). If the advance of 5
// were lost because 4 calls it before it is defined, everything after the call would be displaced.
TEST(KeptSubroutineFonts, LeadingMoveAndForwardCallDrawAsFreeTypeDoes) {
    const std::string subrs =
        "@subr 4\n50 20 rmoveto 5 callsubr 100 0 rlineto 0 100 rlineto closepath return\n"  // calls 5 before it exists
        "@subr 5\n0 30 rlineto 30 0 rlineto return\n"
        "@subr 6\n-40 0 rmoveto 40 40 rlineto return\n";  // a move only at its start
    // Calling 6 twice in a row shows that its leading move counts at each call: the first line
    // runs from (540,250) to (580,290), the second from (540,290) to (580,330).
    const std::string glyphs =
        "@glyph A\n20 600 hsbw 100 100 rmoveto 4 callsubr 300 0 rmoveto 6 callsubr 6 callsubr closepath endchar\n";
    const std::string path = test::BuildFont(Font(subrs, glyphs, 7));
    ASSERT_FALSE(path.empty());
    auto ft = test::FtFont::Open(path);
    ASSERT_TRUE(ft);
    auto run = test::RunImport(path);
    ASSERT_EQ(run->result, 0) << run->why();
    const auto subrRecords = SubrsOf(run->file);
    EXPECT_EQ(subrRecords.size(), 3u);  // kept, not pasted
    const auto glyphsWritten = test::Glyphs(run->file);  // kept alive: items point into it
    const test::Item* a = test::GlyphNamed(glyphsWritten, "A");
    ASSERT_NE(a, nullptr);
    std::string problem;
    // The written glyph holds call markers instead of the subroutines' points, so the records are
    // needed to expand it before it can be compared. An expansion that goes wrong reports its
    // reason in problem.
    const auto ours = WrittenContours(*a, subrRecords, problem);
    test::FtOutline o;
    ASSERT_TRUE(ft->outline("A", o));
    EXPECT_EQ(problem, "");
    EXPECT_EQ(Show(ours), Show(FreeTypeContours(o)));
}

// Endless calls have no finite outline to compare with FreeType's. What counts here is that the
// import returns, writes a complete file and leaves no marker pointing to a subroutine that was
// not written.
TEST(KeptSubroutineFonts, CallCyclesEndTheImport) {
    const std::string subrs =
        "@subr 4\n10 0 rlineto 4 callsubr return\n"            // calls itself
        "@subr 5\n0 10 rlineto 6 callsubr return\n"            // 5 -> 6 -> 5
        "@subr 6\n10 10 rlineto 5 callsubr return\n"
        "@subr 7\n8 callsubr return\n"                          // 7 -> 8 -> 7, calls only
        "@subr 8\n7 callsubr return\n";
    const std::string glyphSource =
        "@glyph A\n20 600 hsbw 100 100 rmoveto 4 callsubr 5 callsubr 7 callsubr 50 0 rlineto closepath endchar\n";
    const std::string path = test::BuildFont(Font(subrs, glyphSource, 9));
    ASSERT_FALSE(path.empty());
    auto run = test::RunImport(path);
    ASSERT_EQ(run->result, 0) << run->why();
    ASSERT_TRUE(run->fileComplete) << run->fileError;
    const auto subrRecords = SubrsOf(run->file);
    EXPECT_EQ(subrRecords.size(), 3u);  // 4, 5 and 6; the call-only cycle of 7 and 8 draws nothing
    const auto glyphs = test::Glyphs(run->file);
    const test::Item* a = test::GlyphNamed(glyphs, "A");
    ASSERT_NE(a, nullptr);
    // Every call marker of the glyph names a written subroutine.
    const auto pts = test::PointsOf(a->find(tag::Points)->payload);
    // Counting the markers keeps the loop from passing on a glyph that has none. At least the
    // calls of the drawing subroutines 4 and 5 must remain.
    int calls = 0;
    for (const OutlinePoint& p : pts)
        if (IsCall(p.type)) {
            ++calls;
            EXPECT_TRUE(subrRecords.count(p.x)) << p.x;
        }
    EXPECT_GE(calls, 2);
}

// n drawing subroutines from number 4 on; glyph A calls the first and the last.
std::string ManySubrsFont(int n) {
    std::string subrs;
    // Every body draws, so each subroutine takes one of the limited output numbers, even those
    // that no glyph calls.
    for (int i = 0; i < n; ++i) subrs += "@subr " + std::to_string(4 + i) + "\n10 0 rlineto 0 10 rlineto return\n";
    const std::string glyphs = "@glyph A\n20 600 hsbw 100 100 rmoveto 4 callsubr " + std::to_string(3 + n) +
                               " callsubr closepath endchar\n";
    return Font(subrs, glyphs, 4 + n);
}

// The limit applies to kept subroutines: 400 fill it exactly, and 401 must fail without leaving an
// exchange file behind.
TEST(KeptSubroutineFonts, FourHundredAreKeptAndOneMoreStopsTheJob) {
    const std::string keep = test::BuildFont(ManySubrsFont(400));
    ASSERT_FALSE(keep.empty());
    auto run = test::RunImport(keep);
    ASSERT_EQ(run->result, 0) << run->why();
    const auto written = SubrsOf(run->file);
    ASSERT_EQ(written.size(), 400u);
    // The source numbers 4 to 403 are replaced by output numbers that start at 1.
    EXPECT_EQ(written.begin()->first, 1);
    EXPECT_EQ(written.rbegin()->first, 400);

    const std::string tooMany = test::BuildFont(ManySubrsFont(401));
    ASSERT_FALSE(tooMany.empty());
    auto failed = test::RunImport(tooMany);
    // The result is also the string table number of the message checked below.
    EXPECT_EQ(failed->result, 8442);
    EXPECT_TRUE(failed->exchangePath.empty());
    EXPECT_TRUE(failed->leftovers.empty());
    ASSERT_EQ(failed->messages.messages.size(), 1u);
    EXPECT_EQ(failed->messages.messages[0], "Слишком много подпрограмм. Включите 'Paste All Subrs'.");

    // With subroutines pasted the same font imports.
    auto pasted = test::RunImport(tooMany, [](ImportOptions& o) { o.set(opt::PasteSubrs, true); });
    // Pasting needs no output numbers, so the limit does not apply and no subroutine records are
    // written.
    EXPECT_EQ(pasted->result, 0) << pasted->why();
    EXPECT_TRUE(SubrsOf(pasted->file).empty());
}

TEST(KeptSubroutineFonts, SubroutineGroupComesAfterTheGlyphsOnlyForTheStandardEncoding) {
    const std::string subrs = "@subr 4\n10 0 rlineto 0 10 rlineto return\n";
    const std::string glyphs = "@glyph A\n20 600 hsbw 100 100 rmoveto 4 callsubr closepath endchar\n";
    struct Case {
        const char* encoding;
        bool subrsLast;
    };
    for (const Case c : {Case{kStandard, true}, Case{kCustom, false}}) {
        const std::string path = test::BuildFont(Font(subrs, glyphs, 5, c.encoding));
        ASSERT_FALSE(path.empty());
        auto run = test::RunImport(path);
        ASSERT_EQ(run->result, 0) << run->why();
        const auto tags = test::Tags(run->file.records);
        // Gives the position of the first record with the tag, or the number of tags when there is
        // none.
        auto at = [&](std::uint16_t t) { return std::find(tags.begin(), tags.end(), t) - tags.begin(); };
        const auto subrBegin = at(tag::GroupBegin(tag::SubrGroup));
        // A missing group would get the position past the end and so seem to come after the
        // glyphs; this check has to precede the comparisons.
        ASSERT_LT(subrBegin, static_cast<long>(tags.size())) << "no subroutine group";
        if (c.subrsLast)
            EXPECT_GT(subrBegin, at(tag::GroupEnd(tag::GlyphGroup)));
        else
            EXPECT_LT(at(tag::GroupEnd(tag::SubrGroup)), at(tag::GroupBegin(tag::GlyphGroup)));
        EXPECT_GT(subrBegin, at(tag::GroupEnd(tag::CodeNameGroup)));
    }
}

// Stems reach a glyph by two routes. A calls 7, which calls 4, and neither draws. B calls 6, which
// draws but first passes 5 to the hint replacement and calls it, so the stems of 5 must show up in
// B.
TEST(KeptSubroutineFonts, SubroutinesThatOnlyCarryStemsGiveTheirStemsToTheGlyphs) {
    const std::string subrs =
        "@subr 4\n0 60 hstem return\n"                                           // stems only
        "@subr 5\n300 40 hstem 50 30 vstem return\n"                             // a hint replacement target
        "@subr 6\n5 1 3 callothersubr pop callsubr 10 0 rlineto 0 200 rlineto return\n"  // replaces hints, draws
        "@subr 7\n4 callsubr return\n";                                          // calls stems only
    const std::string glyphs =
        "@glyph A\n20 600 hsbw 7 callsubr 100 0 rmoveto 200 0 rlineto 0 300 rlineto -200 0 rlineto closepath endchar\n"
        "@glyph B\n20 600 hsbw 100 0 rmoveto 6 callsubr -10 0 rlineto closepath endchar\n";
    const std::string path = test::BuildFont(Font(subrs, glyphs, 8));
    ASSERT_FALSE(path.empty());
    auto ft = test::FtFont::Open(path);
    ASSERT_TRUE(ft);
    auto run = test::RunImport(path);
    ASSERT_EQ(run->result, 0) << run->why();
    const auto written = SubrsOf(run->file);
    // 4, 5 and 7 draw nothing and get no record. A's outline must therefore expand without them,
    // while B still depends on the record of 6.
    EXPECT_EQ(written.size(), 1u);   // only 6 draws
    const auto items = test::Glyphs(run->file);
    for (const char* name : {"A", "B"}) {
        const test::Item* g = test::GlyphNamed(items, name);
        ASSERT_NE(g, nullptr) << name;
        std::string problem;
        const auto ours = WrittenContours(*g, written, problem);
        test::FtOutline o;
        ASSERT_TRUE(ft->outline(name, o));
        EXPECT_EQ(problem, "") << name;
        EXPECT_EQ(Show(ours), Show(FreeTypeContours(o))) << name;
    }
    // A's stem comes from subroutine 4 through 7; B's from the replacement inside 6.
    const test::Record* aH = test::GlyphNamed(items, "A")->find(tag::HHints);
    ASSERT_NE(aH, nullptr);
    // One entry means the stem of 4 arrived through both calls and was not repeated.
    EXPECT_EQ(test::HintsOf(aH->payload).size(), 1u);
    const test::Item* b = test::GlyphNamed(items, "B");
    const test::Record* bH = b->find(tag::HHints);
    const test::Record* bV = b->find(tag::VHints);
    ASSERT_NE(bH, nullptr);
    ASSERT_NE(bV, nullptr);
    // "300 40 hstem" gives the position first and then the width, so 40 and the 30 of the vstem
    // identify the stems of subroutine 5; the stem of 4 is 60 wide.
    EXPECT_EQ(test::HintsOf(bH->payload)[0].width, 40);
    EXPECT_EQ(test::HintsOf(bV->payload)[0].width, 30);
}

}  // namespace
}  // namespace wxr
