// Every glyph of the installed Type 1 fonts, imported with subroutines pasted, held
// point for point against FreeType's unhinted outline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/import_options.h"
#include "model/job.h"
#include "charstring/outline_builder.h"
#include "support/watched_builder.h"
#include "exchange/tags.h"
#include "support/outline_kept_expand.h"
#include "support/charstring_oracle.h"
#include "support/fonts.h"
#include "support/glyph_slots.h"
#include "support/exchange_records.h"
#include "support/freetype_oracle.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

using test::FtPoint;
using test::kept::Contour;
// Both sides are brought to FreeType's contour conventions by Normalise: FreeType closes
// every contour itself and drops a closing point that repeats the start, drops contours of
// a single point, and keeps the repeated on-curve point of a zero-length line, which the
// import does not add.
using test::kept::Normalise;
using test::kept::Show;

struct GlyphOutline {
    std::vector<OutlinePoint> points;   // y upwards, as the builder handed them to Write
    std::int16_t width = 0;
};

struct Imported {
    std::int16_t result = -1;
    std::string error;
    std::map<std::string, GlyphOutline> glyphs;                 // at the builder's Write
    std::map<std::string, std::vector<OutlinePoint>> records;   // record 1201, y turned back
    std::map<std::string, std::int16_t> advances;               // record 1217
    std::vector<test::Item> items;                              // every glyph's records
    test::EncodingNames encoding;
};

// Runs one whole import in-process; the outline of each glyph is taken where the builder
// hands it to Write, and again from the exchange file's 1201 records.
Imported Import(const std::string& font, bool paste, HintMode hints = HintMode::Read, bool connections = false) {
    Imported out;
    auto run = test::RunImport(
        font,
        [&](ImportOptions& o) {
            o.set(opt::PasteSubrs, paste);
            o.set(opt::Connections, connections);
            o.setHintMode(hints);
        },
        {}, {},
        test::Watch([&out](OutlineBuilder& b) {
            const CharstringScratch& scratch = *b.Context().scratch;
            if (!scratch.cs.glyphMode) return;
            GlyphOutline& g = out.glyphs[std::string(UpToZero(scratch.cs.glyphName.view()))];
            g.points.assign(scratch.points.begin() + 1, scratch.points.begin() + 1 + b.d.pointCount);
            g.width = b.d.width;
        }));
    out.result = run->result;
    out.error = run->why();

    // The glyph records: 1232 names the glyph, 1210 is its top, 1201 its points (y' = top - y).
    for (const test::Item& g : test::Glyphs(run->file)) {
        const test::Record* points = g.find(tag::Points);
        if (!points) continue;
        const std::int16_t top = g.i16(tag::Top).value_or(0);
        std::vector<OutlinePoint> pts = test::PointsOf(points->payload);
        for (OutlinePoint& p : pts) p.y = static_cast<std::int16_t>(top - p.y);
        out.records[g.name] = std::move(pts);
        if (auto a = g.i16(tag::Advance)) out.advances[g.name] = *a;
    }
    out.items = test::Glyphs(run->file);
    out.encoding = test::EncodingOf(run->file);
    return out;
}

// One contour per move, in FreeType's terms: the move's point first, then on-curve points
// for line and curve ends and off-curve points for the two cubic controls. FreeType drops
// contours that never draw (a move followed by a move), so they are dropped here too; the
// smooth-join marks (4, 8) are ignored.
std::vector<Contour> ContoursOf(const std::vector<OutlinePoint>& pts, std::string* problem) {
    std::vector<Contour> out;
    for (const OutlinePoint& p : pts) {
        const std::uint8_t t = p.type;
        if (t == pt::Deleted) continue;
        if (t == pt::Move) {
            out.push_back({{p.x, p.y, true}});
            continue;
        }
        if (out.empty()) out.push_back({{0, 0, true}});   // drawing before any move starts at (0, 0)
        const std::uint8_t base = static_cast<std::uint8_t>(t & ~(pt::Smooth | pt::SmoothAxis));
        if (base == pt::Line || base == pt::CurveEnd) out.back().push_back({p.x, p.y, true});
        else if (base == pt::Control1 || base == pt::Control2) out.back().push_back({p.x, p.y, false});
        else if (problem) *problem = "unexpected point type " + std::to_string(t);
    }
    return out;
}

bool IsComposite(const test::FtFont& ft, const std::string& name) { return ft.isComposite(name); }

struct Tally {
    long fonts = 0, glyphs = 0, records = 0, seac = 0, mismatches = 0, evenWidths = 0, noSlot = 0;
    test::SlotCheck slots;
};

// The sidebearing move the glyph records add when the first point is not a move.
std::vector<OutlinePoint> WithoutAddedMove(const std::vector<OutlinePoint>& rec, const GlyphOutline& g) {
    if (!rec.empty() && !g.points.empty() && g.points.front().type != pt::Move && rec.front().type == pt::Move)
        return std::vector<OutlinePoint>(rec.begin() + 1, rec.end());
    return rec;
}

void CompareFont(const std::string& font, Tally& tally) {
    std::string ftError;
    auto ft = test::FtFont::Open(font, &ftError);
    ASSERT_TRUE(ft) << font << ": " << ftError;
    Imported im = Import(font, true);
    ASSERT_EQ(im.result, 0) << font << ": " << im.error;
    test::Disassembly d;
    std::string dError;
    ASSERT_TRUE(test::Disassemble(font, d, &dError, ft->glyphCount())) << dError;
    ++tally.fonts;
    // Every glyph the slot rules give a slot is written under that slot; past the capacity none.
    const auto slots = test::ExpectedSlots(im.encoding, d.order);
    test::CheckSlots(font, im.items, d.order, slots, [&](const std::string& name) {
        test::FtOutline o;
        return ft->outline(name, o) && o.points.empty() && o.advance == 0 && !IsComposite(*ft, name);
    }, tally.slots);
    int shown = 0;
    for (const std::string& name : ft->glyphNames()) {
        if (IsComposite(*ft, name)) {
            ++tally.seac;
            continue;
        }
        test::FtOutline o;
        ASSERT_TRUE(ft->outline(name, o)) << font << " " << name;
        const std::vector<Contour> theirs = test::kept::FreeTypeContours(o);
        // The width from hsbw may be a quotient of div (lmodern: 1725 2 div hsbw): the written
        // advance is the exact quotient rounded, halves to even; FreeType rounds halves up.
        const long width = o.advance;
        const test::GlyphProgram prog = test::RunGlyph(d, name);
        const long exactWidth = test::RoundHalfEven(prog.width);
        auto it = im.glyphs.find(name);
        if (it == im.glyphs.end()) {
            ++tally.mismatches;
            ADD_FAILURE() << font << " " << name << ": not converted";
            continue;
        }
        ++tally.glyphs;
        std::string problem;
        std::vector<Contour> ours = Normalise(ContoursOf(it->second.points, &problem));
        bool bad = !problem.empty() || ours != theirs || !prog.ok ||
                   std::lround(std::floor(prog.width + 0.5)) != width;
        std::string where = "builder";
        auto rec = im.records.find(name);
        // Glyphs without records: .notdef, an empty glyph of width 0, or a name past the last
        // slot; the slot check above holds each of them to the slot rules.
        if (rec == im.records.end()) ++tally.noSlot;
        const auto adv = im.advances.find(name);
        const long w = adv != im.advances.end() ? adv->second : -1;
        if (!bad && adv != im.advances.end() && w != exactWidth) {
            bad = true;
            where = "record 1217";
        }
        if (w == exactWidth && w != width) ++tally.evenWidths;
        if (!bad && rec != im.records.end()) {
            ++tally.records;
            std::vector<Contour> written = Normalise(ContoursOf(WithoutAddedMove(rec->second, it->second), &problem));
            if (!problem.empty() || written != theirs) {
                bad = true;
                where = "record 1201";
                ours = written;
            }
        }
        if (bad) {
            ++tally.mismatches;
            if (shown++ < 3)
                ADD_FAILURE() << font << " " << name << " (" << where << ") " << problem << prog.problem << "\n ours  "
                              << Show(ours) << " width " << w << "\n theirs " << Show(theirs) << " width " << width
                              << " (charstring width " << prog.width << ", written should be " << exactWidth << ")";
        }
    }
}

TEST(OutlinePasted, EveryGlyphMatchesFreeType) {
    std::vector<std::string> fonts = test::UrwFonts();
    const std::vector<std::string> lm = test::LmodernFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    WXR_NEED_FONTS(lm, "fonts-lmodern");
    fonts.insert(fonts.end(), lm.begin(), lm.end());
    // Charter of texlive-fonts-recommended: accented glyphs made with seac.
    std::vector<std::string> charter;
    for (const std::string& p : test::RecommendedFonts())
        if (std::filesystem::path(p).filename().string().rfind("bch", 0) == 0) charter.push_back(p);
    WXR_NEED_FONTS(charter, "texlive-fonts-recommended (Charter)");
    WXR_NEED_PROGRAM("t1disasm");
    fonts.insert(fonts.end(), charter.begin(), charter.end());
    Tally tally;
    for (const std::string& f : fonts) CompareFont(f, tally);
    std::printf("outline comparison: %ld fonts, %ld glyphs compared (%ld also from record 1201, %ld not written: "
                ".notdef, empty, or past the last slot), %ld glyphs required by the slot rules, %ld names past the last slot, "
                "%ld seac glyphs left out, %ld widths of x.5 rounded to even where FreeType rounds up, %ld mismatches\n",
                tally.fonts, tally.glyphs, tally.records, tally.noSlot, tally.slots.required, tally.slots.beyondCapacity,
                tally.seac, tally.evenWidths, tally.mismatches);
    for (const std::string& f : tally.slots.shown) ADD_FAILURE() << f;
    EXPECT_EQ(tally.slots.failures, 0);
    EXPECT_GT(tally.slots.beyondCapacity, 0);   // fonts of more glyphs than slots are among them
    EXPECT_EQ(tally.mismatches, 0);
    EXPECT_GT(tally.glyphs, 10000);
}

}  // namespace
}  // namespace wxr
