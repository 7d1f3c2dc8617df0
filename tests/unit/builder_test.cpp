/*
 * Runs charstrings put together in code through the glyph and subroutine builders and checks the
 * points, hints, box, call list and error status they leave. A CsJob carries the state from one
 * run to the next, so a subroutine has to be stored or filled in by hand before a run that relies
 * on its advance or hints. What a glyph wrote is read from the job's last capture, a subroutine's
 * result from the font's table. Glyph points have y going up, while stored subroutines keep it
 * negated, which explains the signs in the expected values.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "charstring/char_builder.h"
#include "charstring/subr_builder.h"
#include "fontprog/encoding.h"
#include "interpreter_fixture.h"

namespace wxr::testing {
namespace {

using P = OutlinePoint;
constexpr std::uint8_t M = pt::Move, L = pt::Line, CALL = pt::Call;

// Gives a path of exactly count points: one move to the origin, then lines of one unit to the
// right. Lines(3) gives x values 0, 1 and 2, so point number n lies at x = n - 1. A count below 1
// still gives the move.
Cs Lines(int count) {
    Cs cs = Cs{}.rmoveto(0, 0);
    for (int i = 1; i < count; ++i) cs.hlineto(1);
    return cs;
}

// Each font's runs start from a scratch of their own: the buffers at their first sizes and
// nothing of another font's charstrings.
TEST(BuilderPoints, AFontsScratchStartsWithItsBuffersAndNoState) {
    const CharstringScratch s;
    EXPECT_EQ(s.points.size(), kPointBufferEntries);
    EXPECT_EQ(s.subrPoints.size(), kPointBufferEntries);
    // The work buffer has one byte more than its nominal size.
    EXPECT_EQ(s.workBuffer.size(), kWorkBufferBytes + 1);
    EXPECT_EQ(s.hhintCount + s.vhintCount + s.hintTotal, 0);
    EXPECT_FALSE(s.cs.glyphMode || s.cs.glyphIsComposite || s.cs.hintSubrActive || s.cs.inlineHintSet);
    EXPECT_TRUE(s.cs.inlineSets.empty());
}

// One glyph builder serves a font: started for the next glyph, it leaves that glyph as a
// builder made for it would, whatever the glyph before it left (width, flags, box, points,
// calls, stems, the hint map and the replacement list).
TEST(BuilderGlyph, AKeptBuilderStartsEachGlyphAfresh) {
    struct Case {
        const char* what;
        Cs cs;
    };
    // Each case leaves something different behind in the builder: stems, curves, a subroutine call
    // or a replacement entry. The empty glyph matters most as the second one, as it sets nothing
    // itself and would show whatever was left over.
    const Case cases[] = {
        {"stems and lines", Cs{}.hsbw(20, 500).hstem(10, 20).vstem(30, 40).rmoveto(20, 0).rlineto(100, 0).rlineto(0, 300)
                                .op(op::closepath).endchar()},
        {"curves and stem3", Cs{}.hsbw(5, 700).n(0).n(10).n(100).n(10).n(200).n(10).esc(esc::hstem3).rmoveto(0, 0)
                                 .n(10).n(20).n(30).n(40).n(50).n(60).op(op::rrcurveto).n(5).n(6).n(7).n(8).op(op::vhcurveto).endchar()},
        {"a call of a kept subroutine", Cs{}.hsbw(0, 300).rmoveto(40, 40).callsubr(6).hlineto(10).endchar()},
        {"a hint replacement", Cs{}.hsbw(0, 250).hstem(10, 20).rmoveto(0, 0).hintReplace(5).hlineto(5).endchar()},
        {"nothing", Cs{}.endchar()},
    };
    // Both jobs need the same subroutines before their first glyph. Number 5 is stored with its
    // hints filled in by hand, for the hint replacement; 6 and 7 are really built. An ASSERT that
    // fails in here leaves only the lambda, not the test.
    const auto prepare = [](CsJob& t) {
        t.store(5, Cs{}.hstem(40, 10).ret());
        t.job.font.subrs[5].hhints = {{40, 10}};
        t.job.font.subrs[5].flags |= sf::HasHHints;
        ASSERT_TRUE(t.subr(6, Cs{}.rlineto(5, 5).hlineto(7).ret()));
        ASSERT_TRUE(t.subr(7, Cs{}.hlineto(1).ret()));
    };
    // Compares all that a glyph hands over: whether it was written, its points, hint map and
    // stems, and the summary data with width, flags, calls and box.
    const auto same = [](const Captured& a, const Captured& b, const std::string& what) {
        EXPECT_EQ(a.written, b.written) << what;
        EXPECT_EQ(a.points, b.points) << what;
        EXPECT_EQ(a.hintMap, b.hintMap) << what;
        EXPECT_EQ(a.hhints, b.hhints) << what;
        EXPECT_EQ(a.vhints, b.vhints) << what;
        const BuilderData& x = a.data;
        const BuilderData& y = b.data;
        EXPECT_EQ(std::tie(x.width, x.flags, x.firstCall, x.callCount, x.pointCount, x.xmin, x.ymin, x.xmax, x.ymax),
                  std::tie(y.width, y.flags, y.firstCall, y.callCount, y.pointCount, y.xmin, y.ymin, y.xmax, y.ymax))
            << what;
    };
    // All 25 ordered pairs, each case after itself included, since what is left over depends on
    // which glyph came first.
    for (const Case& first : cases) {
        for (const Case& second : cases) {
            const std::string what = std::string(second.what) + " after " + first.what;
            // The same two glyphs in two jobs: with a builder made for each, and with one kept.
            CsJob fresh;
            prepare(fresh);
            ASSERT_TRUE(fresh.glyph(first.cs)) << what;
            ASSERT_TRUE(fresh.glyph(second.cs)) << what;
            CsJob kept;
            prepare(kept);
            // The builder is tied to the context and site of this one job, so it is created after
            // the job and goes away before it.
            CharOutlineBuilder builder(kept.site.context(), kept.site, 0);
            ASSERT_TRUE(kept.glyphWith(builder, first.cs)) << what;
            ASSERT_TRUE(kept.glyphWith(builder, second.cs)) << what;
            same(kept.last, fresh.last, what);
            const auto& list = (*kept.job.font.glyphs)[65].hintReplacements;
            const auto& freshList = (*fresh.job.font.glyphs)[65].hintReplacements;
            // The lengths have to agree before the loop indexes both lists by the same i.
            ASSERT_EQ(list.size(), freshList.size()) << what;
            for (std::size_t i = 0; i < list.size(); ++i)
                EXPECT_EQ(std::tie(list[i].pointCount, list[i].subr), std::tie(freshList[i].pointCount, freshList[i].subr)) << what;
        }
    }
}

// The limit is 12000 points for glyphs and subroutines alike, but the error codes and texts
// differ. A run that breaks it returns false and leaves nothing usable: the glyph is not written,
// and the subroutine does not get the flag that says it draws.
TEST(BuilderPoints, TwelveThousandPointsAreKeptOneMoreStops) {
    CsJob t;
    ASSERT_TRUE(t.glyph(Lines(12000), "Zeta"));
    EXPECT_EQ(t.last.points.size(), 12000u);
    EXPECT_EQ(t.last.points.back(), (P{11999, 0, L}));
    CsJob u;
    EXPECT_FALSE(u.glyph(Lines(12001), "Zeta"));
    EXPECT_EQ(u.job.status.ErrorCode, err::TooManyPointsGlyph);
    EXPECT_EQ(u.job.status.ErrorText, "Too many points in symbol (Zeta) -> skipped");
    EXPECT_FALSE(u.last.written);
    // The scratch counts its points from 1: the 12000th point, at x = 11999, is at index 12000.
    // That it is still there shows that the point beyond the limit was not written over it.
    EXPECT_EQ(u.scratch.points.at(12000), (P{11999, 0, L}));
    CsJob s;
    EXPECT_FALSE(s.subr(7, Lines(12001)));
    EXPECT_EQ(s.job.status.ErrorCode, err::TooManyPointsSubr);
    EXPECT_EQ(s.job.status.ErrorText, "Too many points in subr 7");
    EXPECT_FALSE(s.job.font.subrs[7].flags & sf::Draws);
}

TEST(BuilderGlyph, BoxAndOnePointGlyph) {
    CsJob t;
    // The move goes to (-5, 7) and the line to (-5 + 20, 7 - 30) = (15, -23), and the box is taken
    // over both. The next glyph has only a move, and that single point is written too.
    ASSERT_TRUE(t.glyph(Cs{}.rmoveto(-5, 7).rlineto(20, -30)));
    EXPECT_EQ(t.last.data.xmin, -5);
    EXPECT_EQ(t.last.data.xmax, 15);
    EXPECT_EQ(t.last.data.ymin, -23);
    EXPECT_EQ(t.last.data.ymax, 7);
    CsJob u;
    ASSERT_TRUE(u.glyph(Cs{}.hsbw(0, 250).rmoveto(3, 3)));
    EXPECT_EQ(u.last.points, (std::vector<P>{{3, 3, M}}));
}

TEST(BuilderGlyph, CallOfAKeptSubroutine) {
    struct Case { const char* what; Cs cs; std::vector<P> points; std::int16_t xmax, ymax; };
    // Fills in subroutine 3 as if it had been built before. Its output number differs from its
    // index, so the marker in the glyph has to show 7 and not 3.
    auto setup = [](CsJob& t) {
        auto& e = t.job.font.subrs[3];
        e.flags = sf::Draws;
        e.outputNumber = 7;
        e.dx = 100;
        e.dy = -50;   // kept negated: the pen goes up by 50
    };
    // After the move to (10, 20) the call advances the pen to (110, 70), and the line of 5 ends at
    // (115, 70). A call that comes first gets a move to the origin put before its marker. The
    // advance counts for the box: 100 and 50 in the second case, although no line follows.
    const Case cases[] = {
        {"after a move", Cs{}.rmoveto(10, 20).callsubr(3).hlineto(5), {{10, 20, M}, {7, 0, CALL}, {115, 70, L}}, 115, 70},
        {"first in the glyph", Cs{}.callsubr(3), {{0, 0, M}, {7, 0, CALL}}, 100, 50},
    };
    for (const Case& c : cases) {
        CsJob t;
        setup(t);
        ASSERT_TRUE(t.glyph(c.cs)) << c.what;
        EXPECT_EQ(t.last.points, c.points) << c.what;
        EXPECT_EQ(t.last.data.xmax, c.xmax) << c.what;
        EXPECT_EQ(t.last.data.ymax, c.ymax) << c.what;
        EXPECT_EQ(t.job.font.subrCallCount, 1) << c.what;
        EXPECT_EQ(t.last.data.firstCall, 1) << c.what;
        EXPECT_EQ(t.last.data.callCount, 1) << c.what;
    }
    // A removed leading move is made by the caller; width and sidebearing come along.
    CsJob t;
    setup(t);
    t.scratch.subrOffsetX[3] = 50;
    t.scratch.subrOffsetY[3] = -20;   // stored orientation
    t.job.font.subrs[3].flags |= sf::LeadingMoveto | sf::HasWidth | sf::HasVStem3;
    t.job.font.subrs[3].width = 600;
    t.job.font.subrs[3].sidebearing = 40;
    // The added move starts from the pen at (1, 1): x is 1 + 50 = 51, and y is 1 - (-20) = 21,
    // because the offset is stored with its sign turned.
    ASSERT_TRUE(t.glyph(Cs{}.rmoveto(1, 1).callsubr(3)));
    EXPECT_EQ(t.last.points, (std::vector<P>{{1, 1, M}, {51, 21, M}, {7, 0, CALL}}));
    EXPECT_EQ(t.last.data.width, 600);
    EXPECT_EQ(t.scratch.cs.sidebearingX, 40);
    EXPECT_TRUE(t.last.data.flags & sf::HasVStem3);
    // A hint subroutine gives no marker, only its hints.
    CsJob h;
    setup(h);
    // The flag for drawing is still set from the setup, so this also shows that being a hint
    // subroutine takes precedence over it.
    h.job.font.subrs[3].flags |= sf::HintSubr;
    h.job.font.subrs[3].hhints = {{5, 6}};
    ASSERT_TRUE(h.glyph(Cs{}.rmoveto(1, 1).callsubr(3)));
    EXPECT_EQ(h.last.points, (std::vector<P>{{1, 1, M}}));
    EXPECT_EQ(h.last.hhints, (std::vector<Hint>{{5, 6}}));
}

TEST(BuilderSubr, StoredOutlineHasYNegated) {
    CsJob t;
    // Up by 100 and then right by 30 is stored as (0, -100) and (30, -100). The box covers only
    // the points made: ymin and ymax are both -100, so the start at y = 0 is not part of it. No
    // leading move is added, as the place where the pen stands is the caller's business.
    ASSERT_TRUE(t.subr(6, Cs{}.hstem(10, 20).vlineto(100).hlineto(30)));
    const auto& e = t.job.font.subrs[6];
    EXPECT_TRUE(e.flags & sf::Draws);
    EXPECT_TRUE(e.flags & sf::HasHHints);
    EXPECT_EQ(e.points, (std::vector<P>{{0, -100, L}, {30, -100, L}}));
    EXPECT_EQ(e.dx, 30);
    EXPECT_EQ(e.dy, -100);
    EXPECT_EQ(e.ymin, -100);
    EXPECT_EQ(e.ymax, -100);
    EXPECT_EQ(e.xmin, 0);
    EXPECT_EQ(e.xmax, 30);
    EXPECT_EQ(e.pointCount, 2);
    EXPECT_EQ(e.length, 10);
    EXPECT_EQ(e.hhints, (std::vector<Hint>{{10, 20}}));
    EXPECT_TRUE(e.vhints.empty());
    CsJob u;   // no points: does not draw
    ASSERT_TRUE(u.subr(6, Cs{}.hstem(10, 20).ret()));
    EXPECT_FALSE(u.job.font.subrs[6].flags & sf::Draws);
    EXPECT_EQ(u.job.font.subrs[6].pointCount, 0);
}

TEST(BuilderSubr, BackwardAndForwardCalls) {
    CsJob t;
    t.job.font.subrs[2].dx = 30;
    t.job.font.subrs[2].dy = -40;
    t.job.font.subrs[2].flags = sf::Draws;
    // Subroutine 2 is below 6, so its advance is known: the pen goes to (30, -40) and the line of
    // 5 ends at x = 35. Number 9 is above 6 and adds no advance, so the next line goes from 35 to
    // 36.
    ASSERT_TRUE(t.subr(6, Cs{}.callsubr(2).hlineto(5).callsubr(9).hlineto(1)));
    const auto& e = t.job.font.subrs[6];
    // Backward: marker y 0, the pen moves by the callee's advance; forward: y -1 stored as 1.
    EXPECT_EQ(e.points, (std::vector<P>{{2, 0, CALL}, {35, -40, L}, {9, 1, CALL}, {36, -40, L}}));
    EXPECT_TRUE(t.job.font.subrs[9].flags & sf::ForwardCall);
    EXPECT_FALSE(t.job.font.subrs[2].flags & sf::ForwardCall);
    EXPECT_EQ(e.callCount, 2);
    // The callees stand one after another in the font's shared list, starting at firstCall, in the
    // order in which they were called.
    EXPECT_EQ(SubrCallAt(t.job.font, e.firstCall), 2);
    EXPECT_EQ(SubrCallAt(t.job.font, e.firstCall + 1u), 9);
    // A lower subroutine that itself calls a forward-called one is treated as forward.
    ASSERT_TRUE(t.subr(7, Cs{}.callsubr(6).ret()));
    EXPECT_EQ(t.job.font.subrs[7].points, (std::vector<P>{{6, 1, CALL}}));
    EXPECT_TRUE(t.job.font.subrs[6].flags & sf::ForwardCall);
}

TEST(BuilderSubr, HintsOfCalledSubroutinesAndSeac) {
    CsJob t;
    t.job.font.subrs[2].flags = sf::HasHHints | sf::HasVHints;
    t.job.font.subrs[2].hhints = {{1, 2}};
    t.job.font.subrs[2].vhints = {{3, 4}, {5, 6}};
    // The stem (1, 2) is both its own and the callee's, yet it appears once: a hint already
    // present is not added again. The vertical stems are taken over in the callee's order.
    ASSERT_TRUE(t.subr(6, Cs{}.hstem(1, 2).callsubr(2).ret()));
    EXPECT_EQ(t.job.font.subrs[6].hhints, (std::vector<Hint>{{1, 2}}));
    EXPECT_EQ(t.job.font.subrs[6].vhints, (std::vector<Hint>{{3, 4}, {5, 6}}));
    CsJob s;
    s.job.program.standardEncodingLoaded = true;
    // At this level a seac inside a subroutine is a complaint, and the build returns false.
    s.job.status.StrictLevel = 1;
    EXPECT_FALSE(s.subr(6, Cs{}.n(0).n(0).n(0).n(65).n(194).esc(esc::seac)));
    EXPECT_EQ(s.job.status.ErrorCode, err::Complaint);
    EXPECT_EQ(s.job.status.ErrorText, "TF - Seac");
}

TEST(BuilderSubr, SubrCallListNeverOverflows) {
    CsJob t;
    // Starts with the shared call list already full. The call is then left out of the list and the
    // subroutine's call count stays 0, but the build succeeds and the list does not grow.
    t.job.font.subrCalls.assign(kSubrCallListSize, 0);
    t.job.font.subrCallCount = kSubrCallListSize;
    t.job.font.subrs[2].flags = sf::Draws;
    ASSERT_TRUE(t.subr(6, Cs{}.callsubr(2).ret()));
    EXPECT_EQ(t.job.font.subrCallCount, kSubrCallListSize);
    EXPECT_EQ(t.job.font.subrCalls.size(), static_cast<std::size_t>(kSubrCallListSize));
    EXPECT_EQ(t.job.font.subrs[6].callCount, 0);
    EXPECT_EQ(t.job.font.subrs[6].points, (std::vector<P>{{2, 0, CALL}}));   // the call itself is kept
}

// A job ready for accented glyphs: it has names for the base A at 65 and the accent at 194, and CR
// in slot 13 of the glyph names. Names in that second table include their closing zero byte, hence
// the explicit length, without which the view would stop before it.
struct SeacJob : CsJob {
    SeacJob() {
        job.program.standardEncodingLoaded = true;
        job.tables.standardEncoding = std::make_unique<NameTable>();
        (*job.tables.standardEncoding)[65].assign("A");
        (*job.tables.standardEncoding)[194].assign("acute");
        (*job.tables.glyphNames)[13].assign(std::string_view("CR\0", 3));
    }
};

TEST(BuilderSeac, AcceptedSeacIsRecordedNotWritten) {
    SeacJob t;
    // The operands are, in order, the accent's sidebearing 10, its offset 100 and 50, and the
    // codes of base and accent. The glyph draws nothing itself: the record keeps these values,
    // while width and sidebearing go to the glyph's slot.
    ASSERT_TRUE(t.glyph(Cs{}.hsbw(20, 600).n(10).n(100).n(50).n(65).n(194).esc(esc::seac), "Aacute"));
    EXPECT_FALSE(t.last.written);
    ASSERT_EQ(t.job.tables.seacList.size(), 1u);
    const SeacRecord& r = t.job.tables.seacList[0];
    EXPECT_EQ(r.asb, 10);
    EXPECT_EQ(r.adx, 100);
    EXPECT_EQ(r.ady, 50);
    EXPECT_EQ(r.baseCode, 65);
    EXPECT_EQ(r.accentCode, 194);
    // The name is looked up with its closing zero byte, the form in which the glyph table keeps
    // names. A negative result means not found, so it is checked before it is used as an index.
    const int slot = LookupGlyphSlot(*t.job.tables.glyphNames, t.job.outcome.maxGlyphs, std::string_view("Aacute\0", 7));
    ASSERT_GE(slot, 0);
    EXPECT_EQ(r.slot, slot);
    EXPECT_EQ((*t.job.font.glyphs)[static_cast<std::size_t>(slot)].advance, 600);
    EXPECT_EQ((*t.job.font.glyphs)[static_cast<std::size_t>(slot)].sidebearing, 20);

    SeacJob b;   // base code 245 is looked up as 13
    ASSERT_TRUE(b.glyph(Cs{}.hsbw(0, 500).n(0).n(0).n(0).n(245).n(194).esc(esc::seac), "CRacute"));
    ASSERT_EQ(b.job.tables.seacList.size(), 1u);
    EXPECT_EQ(b.job.tables.seacList[0].baseCode, 13);

    SeacJob d;   // with slot 13 empty, dotlessi stays at 245
    (*d.job.tables.glyphNames)[13].clear();
    (*d.job.tables.glyphNames)[245].assign(std::string_view("dotlessi\0", 9));
    ASSERT_TRUE(d.glyph(Cs{}.hsbw(0, 500).n(0).n(0).n(0).n(245).n(194).esc(esc::seac), "iacute"));
    ASSERT_EQ(d.job.tables.seacList.size(), 1u);
    EXPECT_EQ(d.job.tables.seacList[0].baseCode, 245);

    SeacJob n;   // an accent without a standard name: nothing recorded, and no Write
    ASSERT_TRUE(n.glyph(Cs{}.hsbw(0, 500).n(0).n(0).n(0).n(65).n(3).esc(esc::seac), "Odd"));
    EXPECT_TRUE(n.job.tables.seacList.empty());
    EXPECT_FALSE(n.last.written);

    SeacJob e;   // not the standard encoding: seac does nothing, the glyph is written
    e.job.program.standardEncodingLoaded = false;
    ASSERT_TRUE(e.glyph(Cs{}.hsbw(0, 500).n(0).n(0).n(0).n(65).n(194).esc(esc::seac), "Aacute"));
    EXPECT_TRUE(e.job.tables.seacList.empty());
    EXPECT_TRUE(e.last.written);
}

}  // namespace
}  // namespace wxr::testing
