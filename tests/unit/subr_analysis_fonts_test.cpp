// Kept subroutines through a whole import of assembled fonts: a leading move and a forward
// call come out as FreeType draws them; subroutines that call themselves or each other end
// the import normally.
#include <gtest/gtest.h>

#include <string>

#include "realfont/outline_kept_expand.h"
#include "support/fonts.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

using namespace test::kept;

std::string Font(const std::string& subrs, const std::string& glyphs, int subrCount) {
    return "@cleartext\n"
           "%!PS-AdobeFont-1.0: WxrKept 001.000\n"
           "12 dict begin\n"
           "/FontInfo 2 dict dup begin /FullName (WXR Kept) readonly def end readonly def\n"
           "/FontName /WxrKept def\n/PaintType 0 def\n/FontType 1 def\n"
           "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
           "/Encoding StandardEncoding def\n/FontBBox {0 -200 1000 900} readonly def\n"
           "currentfile end\n"
           "@lenIV 4\n@eexec\n"
           "dup /Private 8 dict dup begin\n"
           "/RD{string currentfile exch readstring pop}executeonly def\n"
           "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
           "/password 5839 def\n/MinFeature{16 16}def\n/lenIV 4 def\n"
           "/Subrs " + std::to_string(subrCount) + " array\n"
           "@subr 0\n3 0 callothersubr pop pop setcurrentpoint return\n"
           "@subr 1\n0 1 callothersubr return\n"
           "@subr 2\n0 2 callothersubr return\n"
           "@subr 3\nreturn\n" +
           subrs +
           "@text\nND\n2 index /CharStrings 4 dict dup begin\n"
           "@glyph .notdef\n0 0 hsbw endchar\n" +
           glyphs +
           "@text\nend\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
           "mark currentfile closefile\n";
}

TEST(KeptSubroutineFonts, LeadingMoveAndForwardCallDrawAsFreeTypeDoes) {
    const std::string subrs =
        "@subr 4\n50 20 rmoveto 5 callsubr 100 0 rlineto 0 100 rlineto closepath return\n"  // calls 5 before it exists
        "@subr 5\n0 30 rlineto 30 0 rlineto return\n"
        "@subr 6\n-40 0 rmoveto 40 40 rlineto return\n";  // a move only at its start
    const std::string glyphs =
        "@glyph A\n20 600 hsbw 100 100 rmoveto 4 callsubr 300 0 rmoveto 6 callsubr 6 callsubr closepath endchar\n";
    const std::string path = test::BuildFont(Font(subrs, glyphs, 7));
    ASSERT_FALSE(path.empty());
    auto ft = test::FtFont::Open(path);
    ASSERT_TRUE(ft);
    auto run = test::RunImport(path);
    ASSERT_EQ(run->result, 0) << run->job.ErrorText;
    const auto subrRecords = SubrsOf(run->file);
    EXPECT_EQ(subrRecords.size(), 3u);  // kept, not pasted
    const auto glyphsWritten = test::Glyphs(run->file);  // kept alive: items point into it
    const test::Item* a = test::GlyphNamed(glyphsWritten, "A");
    ASSERT_NE(a, nullptr);
    std::string problem;
    const auto ours = WrittenContours(*a, subrRecords, problem);
    test::FtOutline o;
    ASSERT_TRUE(ft->outline("A", o));
    EXPECT_EQ(problem, "");
    EXPECT_EQ(Show(ours), Show(FreeTypeContours(o)));
}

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
    ASSERT_EQ(run->result, 0) << run->job.ErrorText;
    ASSERT_TRUE(run->fileComplete) << run->fileError;
    const auto subrRecords = SubrsOf(run->file);
    EXPECT_EQ(subrRecords.size(), 3u);  // 4, 5 and 6; the call-only cycle of 7 and 8 draws nothing
    const auto glyphs = test::Glyphs(run->file);
    const test::Item* a = test::GlyphNamed(glyphs, "A");
    ASSERT_NE(a, nullptr);
    // Every call marker of the glyph names a written subroutine.
    const auto pts = test::PointsOf(a->find(tag::Points)->payload);
    int calls = 0;
    for (const OutlinePoint& p : pts)
        if (IsCall(p.type)) {
            ++calls;
            EXPECT_TRUE(subrRecords.count(p.x)) << p.x;
        }
    EXPECT_GE(calls, 2);
}

}  // namespace
}  // namespace wxr
