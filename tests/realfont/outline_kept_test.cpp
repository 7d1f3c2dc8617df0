// Every glyph of the installed URW and Latin Modern fonts, imported with the default options
// (subroutines kept where the font allows it): the written outline, with the call markers
// expanded through the subroutine records, is FreeType's unhinted outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/outline_kept_expand.h"

#include FT_BBOX_H
#include "support/charstring_oracle.h"
#include "support/fonts.h"
#include "support/glyph_slots.h"
#include "support/import_runner.h"
#include "model/import_options.h"

namespace wxr {
namespace {

using namespace test::kept;

// FreeType's box of the glyph's outline (curves by their extremes) in font units, to 1/64:
// the glyph is loaded at one pixel per font unit, unhinted.
bool ExactBox(const test::FtFont& ft, const std::string& name, double& xmin, double& ymax) {
    FT_Face face = ft.face();
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(face->units_per_EM) * 64, 72, 72) != 0) return false;
    FT_UInt index = FT_Get_Name_Index(face, const_cast<char*>(name.c_str()));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_BBox box;
    if (FT_Outline_Get_BBox(&face->glyph->outline, &box) != 0) return false;
    xmin = static_cast<double>(box.xMin) / 64.0;
    ymax = static_cast<double>(box.yMax) / 64.0;
    return true;
}

struct Tally {
    long fonts = 0, keptFonts = 0, subrs = 0, glyphs = 0, calls = 0, seac = 0, evenWidths = 0, mismatches = 0;
    long boxes = 0, boxMismatches = 0, maps = 0, badMaps = 0, raisedFonts = 0;
    test::SlotCheck slots, raised;   // default capacity; MaxGlyphs raised past the glyph count
};

void CompareFont(const std::string& font, Tally& t) {
    std::string ftError;
    auto ft = test::FtFont::Open(font, &ftError);
    ASSERT_TRUE(ft) << font << ": " << ftError;
    auto run = test::RunImport(font);
    ASSERT_EQ(run->result, 0) << font << ": " << run->why();
    ASSERT_TRUE(run->fileComplete) << font << ": " << run->fileError;
    ++t.fonts;
    const auto subrs = SubrsOf(run->file);
    if (!subrs.empty()) {
        ++t.keptFonts;
        t.subrs += static_cast<long>(subrs.size());
    }
    test::Disassembly d;
    std::string dError;
    ASSERT_TRUE(test::Disassemble(font, d, &dError, ft->glyphCount())) << dError;
    const auto glyphs = test::Glyphs(run->file);
    // Every glyph the slot rules give a slot is written under that slot; past the capacity none.
    const auto encoding = test::EncodingOf(run->file);
    auto writesNothing = [&](const std::string& name) {
        test::FtOutline o;
        return ft->outline(name, o) && o.points.empty() && o.advance == 0 && !IsSeac(*ft, name);
    };
    const long beyondBefore = t.slots.beyondCapacity;
    test::CheckSlots(font, glyphs, d.order, test::ExpectedSlots(encoding, d.order), writesNothing, t.slots);
    // Names left without a slot are counted in a note; MaxGlyphs makes room for every one.
    const long leftOut = t.slots.beyondCapacity - beyondBefore;
    if (leftOut == 0) {
        EXPECT_EQ(run->message, "") << font;
    } else {
        EXPECT_EQ(run->message.rfind(std::to_string(leftOut) + " glyphs left out", 0), 0u) << font << ": " << run->message;
        ++t.raisedFonts;
        const int raised = static_cast<int>(d.order.size()) + 256;
        auto all = test::RunImport(font, [&](ImportOptions& o) { o.setMaxGlyphs(raised); });
        ASSERT_EQ(all->result, 0) << font << ": " << all->why();
        EXPECT_EQ(all->message, "") << font;
        const long raisedBefore = t.raised.beyondCapacity;
        test::CheckSlots(font, test::Glyphs(all->file), d.order, test::ExpectedSlots(encoding, d.order, raised),
                         writesNothing, t.raised);
        EXPECT_EQ(t.raised.beyondCapacity, raisedBefore) << font << ": names without a slot under MaxGlyphs " << raised;
    }
    int shown = 0;
    test::kept::ForEachFreeTypeGlyph(*ft, t.seac, [&](const std::string& name, const test::FtOutline* loaded) {
        ASSERT_TRUE(loaded) << font << " " << name;
        const test::FtOutline& o = *loaded;
        const test::Item* g = test::GlyphNamed(glyphs, name);
        if (!g) return;   // the slot check above says whether it had to be written
        ++t.glyphs;
        std::string problem;
        const auto ours = WrittenContours(*g, subrs, problem);
        if (const test::Record* p = g->find(tag::Points))
            for (const OutlinePoint& q : test::PointsOf(p->payload)) t.calls += IsCall(q.type);
        const auto theirs = FreeTypeContours(o);
        // The width is the charstring's own (a div quotient exactly), rounded to the nearest
        // integer with halves to even; FreeType rounds halves up, so it confirms the exact value.
        const test::GlyphProgram prog = test::RunGlyph(d, name);
        const long w = g->i16(tag::Advance).value_or(-1);
        const long want = test::RoundHalfEven(prog.width);
        const bool widthOk = prog.ok && w == want && std::lround(std::floor(prog.width + 0.5)) == o.advance;
        t.evenWidths += widthOk && w != o.advance;
        // The box: exact for the glyph's own curves; a kept subroutine counts with its control
        // points, so there the box may only be larger. Its start values keep xmax, ymax >= 0.
        double fx = 0, fy = 0;
        const auto top = g->i16(tag::Top), left = g->i16(tag::Left);
        if (!o.points.empty() && top && left && ExactBox(*ft, name, fx, fy)) {
            ++t.boxes;
            bool hasCalls = false;
            if (const test::Record* p = g->find(tag::Points))
                for (const OutlinePoint& q : test::PointsOf(p->payload)) hasCalls |= IsCall(q.type);
            const double xmin = *left + 50, ymax = *top;
            fx = std::min(fx, 3000.0);
            fy = std::max(fy, 0.0);
            // Rounded outwards to whole units: within one unit outside FreeType's value.
            const double slack = 1.0 / 32;
            const bool boxOk = xmin <= fx + slack && ymax >= fy - slack &&
                               (hasCalls || (xmin >= fx - 1 - slack && ymax <= fy + 1 + slack));
            if (!boxOk && t.boxMismatches++ < 3)
                ADD_FAILURE() << font << " " << name << ": box xmin " << xmin << " ymax " << ymax << ", FreeType "
                              << fx << " " << fy << (hasCalls ? " (with calls)" : "");
        }
        // A hint map names hints of the glyph's arrays and points of its outline.
        if (const test::Record* m = g->find(tag::HintMap)) {
            ++t.maps;
            const auto words = test::WordsOf(m->payload);
            const auto* hh = g->find(tag::HHints);
            const auto* vh = g->find(tag::VHints);
            const std::size_t hn = hh ? hh->payload.size() / 4 : 0, vn = vh ? vh->payload.size() / 4 : 0;
            const std::size_t np = g->find(tag::Points) ? g->find(tag::Points)->payload.size() / 5 : 0;
            bool ok = words.size() % 2 == 0;
            for (std::size_t i = 0; ok && i + 1 < words.size(); i += 2) {
                const std::uint16_t a = words[i], b = words[i + 1];
                if (a == 0x1000) ok = b >= 1 && b <= hn;
                else if (a == 0x1100) ok = b >= 1 && b <= vn;
                else if (a == 0) ok = b == 0xF000 || (b >= 1 && b <= np + 1);
                else ok = false;
            }
            if (!ok && t.badMaps++ < 3) ADD_FAILURE() << font << " " << name << ": hint map out of range";
        }
        if (!problem.empty() || ours != theirs || !widthOk) {
            ++t.mismatches;
            if (shown++ < 3)
                ADD_FAILURE() << font << " " << name << ": " << problem << prog.problem << "\n ours   " << Show(ours)
                              << " width " << w << "\n theirs " << Show(theirs) << " width " << o.advance
                              << " (charstring width " << prog.width << ", written should be " << want << ")";
        }
    });
}

TEST(OutlineKept, EveryGlyphWithItsSubroutinesMatchesFreeType) {
    std::vector<std::string> fonts = test::UrwFonts();
    const std::vector<std::string> lm = test::LmodernFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    WXR_NEED_FONTS(lm, "fonts-lmodern");
    WXR_NEED_PROGRAM("t1disasm");
    fonts.insert(fonts.end(), lm.begin(), lm.end());
    Tally t;
    for (const std::string& f : fonts) CompareFont(f, t);
    std::printf("kept subroutines: %ld fonts, %ld of them kept subroutines (%ld subroutines written), %ld glyphs compared, "
                "%ld call markers expanded, %ld seac glyphs left to the composite test, %ld widths of x.5 rounded "
                "to even, %ld glyphs required by the slot rules, %ld names past the last slot, %ld boxes compared with %ld mismatches, %ld hint maps (%ld out of range), "
                "%ld mismatches\n",
                t.fonts, t.keptFonts, t.subrs, t.glyphs, t.calls, t.seac, t.evenWidths, t.slots.required,
                t.slots.beyondCapacity, t.boxes, t.boxMismatches, t.maps, t.badMaps, t.mismatches);
    std::printf("MaxGlyphs raised for %ld fonts: %ld glyphs required\n", t.raisedFonts, t.raised.required);
    for (const std::string& f : t.slots.shown) ADD_FAILURE() << f;
    for (const std::string& f : t.raised.shown) ADD_FAILURE() << "MaxGlyphs raised: " << f;
    EXPECT_EQ(t.slots.failures, 0);
    EXPECT_EQ(t.raised.failures, 0);
    EXPECT_GT(t.raisedFonts, 0);
    EXPECT_GT(t.slots.beyondCapacity, 0);   // fonts of more glyphs than slots are among them
    EXPECT_EQ(t.mismatches, 0);
    EXPECT_EQ(t.boxMismatches, 0);
    EXPECT_EQ(t.badMaps, 0);
    EXPECT_GT(t.glyphs, 10000);
}

}  // namespace
}  // namespace wxr
