// Whole imports seen through wxr-dump's glyph view, compared with FreeType: the outlines the
// exchange file carries (kept subroutines inlined, composites placed) must be the outlines
// another Type 1 reader draws from the same font.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "support/charstring_oracle.h"
#include "support/exchange_records.h"
#include "support/fonts.h"
#include "support/freetype_oracle.h"
#include "support/glyph_slots.h"
#include "support/import_runner.h"
#include "support/process.h"
#include "tools/dump/svg.h"

namespace wxr {
namespace {

using test::FtPoint;

// The contours of a dump path in font units; a closing point equal to the first is dropped
// and lone moves are not contours, as FreeType draws them.
std::vector<std::vector<FtPoint>> Contours(const std::vector<dump::Segment>& path) {
    std::vector<std::vector<FtPoint>> out;
    // The dump's coordinates are doubles while FreeType's points are whole numbers, so both sides
    // are brought to integers before they are compared.
    auto at = [](double v) { return static_cast<long>(std::lround(v)); };
    for (const auto& s : path) {
        // A move starts a contour. The test for an empty list also gives a path that begins with
        // another step a contour to go into, since back() needs one.
        if (s.op == 'M' || out.empty()) out.emplace_back();
        auto& c = out.back();
        // A curve adds its two control points as off-curve and then its end point as on-curve; the
        // other steps add one on-curve point from the first two values.
        if (s.op == 'C') {
            c.push_back({at(s.v[0]), at(s.v[1]), false});
            c.push_back({at(s.v[2]), at(s.v[3]), false});
            c.push_back({at(s.v[4]), at(s.v[5]), true});
        } else {
            c.push_back({at(s.v[0]), at(s.v[1]), true});
        }
    }
    std::vector<std::vector<FtPoint>> kept;
    for (auto& c : out) {
        // A square drawn as 0,0 100,0 100,100 0,100 0,0 has five points and keeps four. Dropping
        // the closing point has to come before the size test, because a move followed by a line to
        // the same place shrinks to one point here and must then be left out.
        if (c.size() > 1 && c.back() == c.front()) c.pop_back();
        if (c.size() > 1) kept.push_back(std::move(c));
    }
    return kept;
}

std::vector<std::vector<FtPoint>> Contours(const test::FtOutline& o) {
    std::vector<std::vector<FtPoint>> out;
    for (std::size_t c = 0; c < o.contourEnds.size(); ++c) {
        // Single points are left out on this side too, so that both lists follow the same rule
        // about what a contour is.
        auto pts = o.contour(c);
        if (pts.size() > 1) out.push_back(pts);
    }
    return out;
}

std::string Show(const std::vector<std::vector<FtPoint>>& cs) {
    std::ostringstream s;
    for (const auto& c : cs) {
        s << "{";
        // Off-curve points are marked with a c, so a mismatch in the kind of a point shows up even
        // if its coordinates agree.
        for (const auto& p : c) s << " " << p.x << "," << p.y << (p.onCurve ? "" : "c");
        s << " }";
    }
    return s.str();
}

// The mismatches can exceed the glyphs compared, since a missing, doubled or unexpected glyph
// counts as a mismatch without reaching the outline comparison.
struct Comparison {
    int glyphs = 0;       // glyphs compared
    int mismatches = 0;
    std::string first;    // the first mismatch, shown
};

// Every glyph FreeType reads from the font against the exchange file seen through the dump:
// each glyph the slot rules give a slot is there, with FreeType's outline point for point
// and the charstring's exact width (a div quotient rounded, halves to even); an empty glyph
// of width 0 and a name past the last slot are not.
Comparison CompareWithFreeType(const std::string& fontPath, const dump::ExchangeFile& file,
                               std::vector<std::string>* names = nullptr) {
    Comparison r;
    // Each failure is counted but only the first text is kept, so a font with many differences
    // still gives a readable message.
    auto fail = [&r](const std::string& what) {
        ++r.mismatches;
        if (r.first.empty()) r.first = what;
    };
    std::string error;
    auto ft = test::FtFont::Open(fontPath, &error);
    test::Disassembly d;
    // The order of the tests matters: Disassemble is given FreeType's glyph count, so a font that
    // did not open has to end the condition first. Either failure counts as a mismatch, so a font
    // that can't be read does not pass as one without differences.
    if (!ft || !test::Disassemble(fontPath, d, &error, ft->glyphCount())) {
        fail(error);
        return r;
    }
    std::vector<std::string> warnings;
    auto glyphs = dump::CollectGlyphs(file, warnings);
    // A warning means the dump itself had trouble with the file, so each one counts as a mismatch
    // and no outline is compared.
    if (!warnings.empty()) {
        r.mismatches = static_cast<int>(warnings.size());
        r.first = warnings.front();
        return r;
    }
    // The map points into glyphs, so that list must not change while the map is in use.
    std::map<std::string, const dump::GlyphShape*> byName;
    for (const auto& g : glyphs) {
        if (names) names->push_back(g.name);
        // This pass catches what the file has too much of, a name written twice or one unknown to
        // the font. For a repeated name the first glyph stays in the map.
        if (!byName.emplace(g.name, &g).second) fail(g.name + ": written twice");
        if (!ft->hasGlyph(g.name)) fail(g.name + ": not a glyph of the font");
    }
    const auto slots = test::ExpectedSlots(test::EncodingOf(file), d.order);
    // Going by FreeType's names and not by the file's is what makes a missing glyph visible.
    for (const std::string& name : ft->glyphNames()) {
        test::FtOutline o;
        if (!ft->outline(name, o)) {
            fail(name + ": FreeType cannot load it");
            continue;
        }
        auto it = byName.find(name);
        // The slot table is keyed by the stored form of a name, so each lookup converts the name
        // first.
        const bool slot = slots.count(test::StoredName(name)) > 0;
        // Such a glyph must be absent. An empty one with a width, as a space usually is, goes on
        // to the comparison. Past this branch the name is known to have a slot, so the calls of
        // slots.at below find their entry.
        if (!slot || (o.points.empty() && o.advance == 0)) {
            if (it != byName.end()) fail(name + (slot ? ": an empty glyph of width 0 was written" : ": written past the last slot"));
            continue;
        }
        if (it == byName.end()) {
            fail(name + ": not in the exchange file (slot " + std::to_string(slots.at(test::StoredName(name))) + ")");
            continue;
        }
        const dump::GlyphShape& g = *it->second;
        ++r.glyphs;
        const test::GlyphProgram prog = test::RunGlyph(d, name);
        // The width is worked out from the charstring, not taken from FreeType's advance. With
        // halves to even, 250.5 gives 250 and 251.5 gives 252.
        const long width = test::RoundHalfEven(prog.width);
        auto mine = Contours(g.path);
        auto theirs = Contours(o);
        // Outline, width and slot are tested together, so one glyph adds at most one mismatch
        // here, and the message shows both outlines whichever part differed. A charstring that
        // could not be run counts as a mismatch as well.
        if (!prog.ok || mine != theirs || g.advance != width || g.slot != slots.at(test::StoredName(name)))
            fail(g.name + " slot " + std::to_string(g.slot) + " advance " + std::to_string(g.advance) + ", charstring width " +
                 std::to_string(prog.width) + " " + prog.problem + "\n  dump:     " + Show(mine) + "\n  FreeType: " + Show(theirs));
    }
    return r;
}

TEST(DumpImport, SampleOutlinesMatchFreeTypeWithEveryWayOfKeepingSubroutinesAndComposites) {
    struct Case {
        const char* label;
        bool pasteSubrs, pasteComposites, connections;
    } cases[] = {
        {"defaults: subroutines kept, composites pasted", false, true, true},
        {"subroutines pasted", true, true, true},
        {"reference composites", false, false, true},
        {"everything pasted, no connections", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The callback sets the options of this case before the import runs; options it does not
        // name keep their defaults.
        auto run = test::RunImport(test::SampleFontPath(), [&](ImportOptions& o) {
            o.set(opt::PasteSubrs, c.pasteSubrs);
            o.set(opt::PasteComposites, c.pasteComposites);
            o.set(opt::Connections, c.connections);
        });
        // These two checks are fatal because the comparison below reads run->file, which has to be
        // complete for that.
        ASSERT_EQ(run->result, 0) << run->why();
        ASSERT_TRUE(run->fileComplete) << run->fileError;
        EXPECT_TRUE(run->leftovers.empty());
        std::vector<std::string> names;
        Comparison r = CompareWithFreeType(test::SampleFontPath(), run->file, &names);
        EXPECT_EQ(r.mismatches, 0) << r.first;
        // .notdef has width 0 and no outline, so it writes nothing.
        EXPECT_EQ(names, (std::vector<std::string>{"space", "A", "V", "T", "o", "period", "acute", "Aacute"}));
        // Kept subroutines travel in the subroutine group; pasted ones leave none.
        auto subrs = test::Subroutines(run->file);
        // The count follows the one flag: the two cases with pasted subroutines expect none, and
        // the other two expect 2.
        EXPECT_EQ(subrs.size(), c.pasteSubrs ? 0u : 2u);
    }
}

TEST(DumpImport, SvgOfTheImportedSampleIsWellFormed) {
    auto run = test::RunImport(test::SampleFontPath());
    ASSERT_EQ(run->result, 0) << run->why();
    test::TempDir dir;
    std::string svg = dir.file("s.svg");
    // The dump program runs as a separate process on the exchange file, and its exit status has to
    // be zero before the SVG is read.
    ASSERT_EQ(test::RunShell(test::ProgramPath("wxr-dump") + " --svg " + svg + " " + run->exchangePath), 0);
    std::string text = test::ReadFile(svg);
    // The brackets make sure the name is the text of an element and not part of an attribute.
    EXPECT_NE(text.find(">Aacute<"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') > 8, true);
    // Without xmllint the test still passes on the text checks alone; with it the whole file has
    // to parse as XML.
    if (test::HaveProgram("xmllint")) {
        EXPECT_EQ(test::RunShell("xmllint --noout " + svg), 0);
    }
}

TEST(DumpImport, RealFontOutlinesMatchFreeType) {
    std::vector<std::string> fonts = test::UrwFonts();
    const auto lm = test::LmodernFonts();
    const auto ams = test::AmsFonts();
    const auto recommended = test::RecommendedFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    WXR_NEED_FONTS(lm, "fonts-lmodern");
    WXR_NEED_FONTS(ams, "texlive amsfonts");
    WXR_NEED_FONTS(recommended, "texlive-fonts-recommended");
    WXR_NEED_PROGRAM("t1disasm");
    // A spread of the lmodern and amsfonts faces keeps the run short.
    for (std::size_t i = 0; i < lm.size(); i += 6) fonts.push_back(lm[i]);
    for (std::size_t i = 0; i < ams.size(); i += 8) fonts.push_back(ams[i]);
    fonts.insert(fonts.end(), recommended.begin(), recommended.end());
    struct Case {
        const char* label;
        bool pasteSubrs, pasteComposites;
    } cases[] = {
        {"subroutines kept, composites pasted", false, true},
        {"subroutines pasted", true, true},
        {"reference composites", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        int glyphs = 0;
        for (const auto& f : fonts) {
            auto run = test::RunImport(f, [&](ImportOptions& o) {
                o.set(opt::PasteSubrs, c.pasteSubrs);
                o.set(opt::PasteComposites, c.pasteComposites);
            });
            if (run->result != 0 || !run->fileComplete) {
                // A failed import is recorded and the loop goes on, so one font does not hide the
                // results of those after it.
                ADD_FAILURE() << f << ": " << run->why();
                continue;
            }
            Comparison r = CompareWithFreeType(f, run->file);
            glyphs += r.glyphs;
            EXPECT_EQ(r.mismatches, 0) << f << ": " << r.mismatches << " of " << r.glyphs
                                       << " glyphs differ, first " << r.first;
        }
        // The total is taken for each case separately. It keeps a case from passing because hardly
        // any glyphs were compared.
        EXPECT_GT(glyphs, 15000);
    }
}

}  // namespace
}  // namespace wxr
