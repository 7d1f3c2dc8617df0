// Every glyph of the installed URW and Latin Modern fonts, imported with the default options
// (subroutines kept where the font allows it): the written outline, with the call markers
// expanded through the subroutine records, is FreeType's unhinted outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "outline_kept_expand.h"

#include FT_BBOX_H
#include "support/fonts.h"
#include "support/import_runner.h"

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
    long noSlot = 0, boxes = 0, boxMismatches = 0, maps = 0, badMaps = 0;
};

void CompareFont(const std::string& font, Tally& t) {
    std::string ftError;
    auto ft = test::FtFont::Open(font, &ftError);
    ASSERT_TRUE(ft) << font << ": " << ftError;
    auto run = test::RunImport(font);
    ASSERT_EQ(run->result, 0) << font << ": " << run->job.ErrorText;
    ASSERT_TRUE(run->fileComplete) << font << ": " << run->fileError;
    ++t.fonts;
    const auto subrs = SubrsOf(run->file);
    if (!subrs.empty()) {
        ++t.keptFonts;
        t.subrs += static_cast<long>(subrs.size());
    }
    const auto glyphs = test::Glyphs(run->file);
    int shown = 0;
    for (const std::string& name : ft->glyphNames()) {
        if (name == ".notdef") continue;
        if (IsSeac(*ft, name)) {
            ++t.seac;
            continue;
        }
        test::FtOutline o;
        ASSERT_TRUE(ft->outline(name, o)) << font << " " << name;
        const test::Item* g = test::GlyphNamed(glyphs, name);
        if (!g) {
            // An empty glyph of width 0 writes nothing; past 640 names there is no slot.
            if (o.points.empty() && o.advance == 0) continue;
            if (ft->glyphCount() > 640 && glyphs.size() >= 620) {
                // More names than the 640 slots, and the slots were used up by glyphs (a few go
                // to encoded names without a glyph and to empty glyphs of width 0).
                ++t.noSlot;
                continue;
            }
            ++t.mismatches;
            if (shown++ < 3) ADD_FAILURE() << font << " " << name << ": no glyph records";
            continue;
        }
        ++t.glyphs;
        std::string problem;
        const auto ours = WrittenContours(*g, subrs, problem);
        if (const test::Record* p = g->find(tag::Points))
            for (const OutlinePoint& q : test::PointsOf(p->payload)) t.calls += IsCall(q.type);
        const auto theirs = FreeTypeContours(o);
        // A width from div may end in .5: FreeType rounds it up, the import to the even neighbour.
        const long w = g->i16(tag::Advance).value_or(-1);
        const bool halfToEven = w + 1 == o.advance && w % 2 == 0;
        t.evenWidths += halfToEven;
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
        if (!problem.empty() || ours != theirs || (w != o.advance && !halfToEven)) {
            ++t.mismatches;
            if (shown++ < 3)
                ADD_FAILURE() << font << " " << name << ": " << problem << "\n ours   " << Show(ours) << " width " << w
                              << "\n theirs " << Show(theirs) << " width " << o.advance;
        }
    }
}

TEST(OutlineKept, EveryGlyphWithItsSubroutinesMatchesFreeType) {
    std::vector<std::string> fonts = test::UrwFonts();
    const std::vector<std::string> lm = test::LmodernFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    WXR_NEED_FONTS(lm, "fonts-lmodern");
    fonts.insert(fonts.end(), lm.begin(), lm.end());
    Tally t;
    for (const std::string& f : fonts) CompareFont(f, t);
    std::printf("kept subroutines: %ld fonts, %ld of them kept subroutines (%ld subroutines written), %ld glyphs compared, "
                "%ld call markers expanded, %ld seac glyphs left to the composite test, %ld widths of x.5 rounded "
                "to even, %ld glyphs without a slot in fonts of more than 640 glyphs, %ld boxes compared with %ld mismatches, %ld hint maps (%ld out of range), "
                "%ld mismatches\n",
                t.fonts, t.keptFonts, t.subrs, t.glyphs, t.calls, t.seac, t.evenWidths, t.noSlot,
                t.boxes, t.boxMismatches, t.maps, t.badMaps, t.mismatches);
    EXPECT_EQ(t.mismatches, 0);
    EXPECT_EQ(t.boxMismatches, 0);
    EXPECT_EQ(t.badMaps, 0);
    EXPECT_GT(t.glyphs, 10000);
}

}  // namespace
}  // namespace wxr
