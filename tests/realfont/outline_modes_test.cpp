// Every font of fonts-urw-base35, Latin Modern and texlive-fonts-recommended imported with
// subroutines kept and pasted, and pasted with each hint treatment: every written glyph
// (subroutine records expanded) is FreeType's unhinted outline with FreeType's advance, and
// every hint map names points of the glyph's record 1201 and hints of its 1205 and 1206.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/outline_kept_expand.h"
#include "support/charstring_oracle.h"
#include "support/fonts.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

using namespace test::kept;

struct Mode {
    const char* name;
    bool paste;
    HintMode hints;
};

struct Tally {
    long fonts = 0, glyphs = 0, equal = 0, seac = 0, evenWidths = 0, maps = 0, badMaps = 0;
};

// What is wrong with a glyph's hint map, or nothing.
std::string CheckMap(const test::Item& g, bool kept) {
    const test::Record* m = g.find(tag::HintMap);
    if (!m) return {};
    const auto words = test::WordsOf(m->payload);
    const test::Record* hh = g.find(tag::HHints);
    const test::Record* vh = g.find(tag::VHints);
    const test::Record* pts = g.find(tag::Points);
    const std::size_t hn = hh ? hh->payload.size() / 4 : 0, vn = vh ? vh->payload.size() / 4 : 0;
    const std::size_t np = pts ? pts->payload.size() / 5 : 0;
    if (words.size() % 2 != 0) return "odd word count";
    // With subroutines kept, every map opens with the start of the first set.
    if (kept && (words.size() < 2 || words[0] != 0 || words[1] != 0xF000)) return "no set start";
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        const std::uint16_t a = words[i], b = words[i + 1];
        const bool ok = a == 0x1000   ? b >= 1 && b <= hn
                        : a == 0x1100 ? b >= 1 && b <= vn
                        : a == 0      ? b == 0xF000 || (b >= 1 && b <= np)
                                      : false;
        if (!ok) return "pair " + std::to_string(i / 2) + " (" + std::to_string(a) + ", " + std::to_string(b) +
                        ") with " + std::to_string(np) + " points, " + std::to_string(hn) + "/" +
                        std::to_string(vn) + " hints";
    }
    return {};
}

// The exact width of every glyph of the font, from its own charstring (a div quotient
// unrounded), worked out once per font.
const std::map<std::string, double>& ExactWidths(const std::string& font, long glyphCount) {
    static std::map<std::string, std::map<std::string, double>> cache;
    auto it = cache.find(font);
    if (it != cache.end()) return it->second;
    std::map<std::string, double>& widths = cache[font];
    test::Disassembly d;
    std::string error;
    if (!test::Disassemble(font, d, &error, glyphCount)) ADD_FAILURE() << error;
    for (const std::string& name : d.order) widths[name] = test::RunGlyph(d, name).width;
    return widths;
}

void CompareFont(const std::string& font, const Mode& mode, Tally& t) {
    std::string ftError;
    auto ft = test::FtFont::Open(font, &ftError);
    ASSERT_TRUE(ft) << font << ": " << ftError;
    auto run = test::RunImport(font, [&](ImportOptions& o) {
        o.set(opt::PasteSubrs, mode.paste);
        o.setHintMode(mode.hints);
        o.setMaxGlyphs(4000);   // room for every glyph of these fonts
    });
    ASSERT_EQ(run->result, 0) << font << " " << mode.name << ": " << run->why();
    ASSERT_TRUE(run->fileComplete) << font << ": " << run->fileError;
    ++t.fonts;
    const auto subrs = SubrsOf(run->file);
    const auto glyphs = test::Glyphs(run->file);
    const auto& widths = ExactWidths(font, ft->glyphCount());
    int shown = 0;
    test::kept::ForEachFreeTypeGlyph(*ft, t.seac, [&](const std::string& name, const test::FtOutline* loaded) {
        ASSERT_TRUE(loaded) << font << " " << name;
        const test::FtOutline& o = *loaded;
        const test::Item* g = test::GlyphNamed(glyphs, name);
        if (!g) {
            if (o.points.empty() && o.advance == 0) return;   // an empty glyph of width 0 writes nothing
            if (shown++ < 3) ADD_FAILURE() << font << " " << mode.name << " " << name << ": no glyph records";
            ++t.glyphs;
            return;
        }
        ++t.glyphs;
        std::string problem;
        const auto ours = WrittenContours(*g, subrs, problem);
        const auto theirs = FreeTypeContours(o);
        // The width is the charstring's own, rounded with halves to even; FreeType rounds
        // halves up, so it confirms the exact value.
        const long w = g->i16(tag::Advance).value_or(-1);
        const auto exact = widths.find(name);
        const bool widthOk = exact != widths.end() && w == test::RoundHalfEven(exact->second) &&
                             std::lround(std::floor(exact->second + 0.5)) == o.advance;
        t.evenWidths += widthOk && w != o.advance;
        if (problem.empty() && ours == theirs && widthOk) {
            ++t.equal;
        } else if (shown++ < 3) {
            ADD_FAILURE() << font << " " << mode.name << " " << name << ": " << problem << "\n ours   " << Show(ours)
                          << " width " << w << "\n theirs " << Show(theirs) << " width " << o.advance;
        }
        if (g->find(tag::HintMap)) ++t.maps;
        const std::string bad = CheckMap(*g, !mode.paste);
        if (!bad.empty() && t.badMaps++ < 3) ADD_FAILURE() << font << " " << mode.name << " " << name << ": hint map " << bad;
        if (mode.hints == HintMode::Drop && (g->find(tag::HintMap) || g->find(tag::HHints) || g->find(tag::VHints)))
            ADD_FAILURE() << font << " " << name << ": hints written although dropped";
    });
}

TEST(OutlineModes, EveryFontInEveryModeMatchesFreeType) {
    std::vector<std::string> fonts = test::UrwFonts();
    const std::vector<std::string> lm = test::LmodernFonts();
    const std::vector<std::string> rec = test::RecommendedFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    WXR_NEED_FONTS(lm, "lmodern");
    WXR_NEED_FONTS(rec, "texlive-fonts-recommended");
    WXR_NEED_PROGRAM("t1disasm");
    fonts.insert(fonts.end(), lm.begin(), lm.end());
    fonts.insert(fonts.end(), rec.begin(), rec.end());
    const Mode modes[] = {
        {"kept, read", false, HintMode::Read},     {"pasted, read", true, HintMode::Read},
        {"pasted, ignore", true, HintMode::Ignore}, {"pasted, paste", true, HintMode::Paste},
        {"pasted, drop", true, HintMode::Drop},
    };
    for (const Mode& m : modes) {
        Tally t;
        for (const std::string& f : fonts) CompareFont(f, m, t);
        std::printf("outlines %-15s: %ld fonts, %ld glyphs compared, %ld equal to FreeType (%ld widths of x.5 "
                    "rounded to even), %ld seac glyphs left to the composite tests, %ld hint maps (%ld out of range)\n",
                    m.name, t.fonts, t.glyphs, t.equal, t.evenWidths, t.seac, t.maps, t.badMaps);
        EXPECT_EQ(t.fonts, static_cast<long>(fonts.size())) << m.name;
        EXPECT_EQ(t.equal, t.glyphs) << m.name;
        EXPECT_EQ(t.badMaps, 0) << m.name;
        EXPECT_GT(t.glyphs, 90000) << m.name;
    }
}

}  // namespace
}  // namespace wxr
