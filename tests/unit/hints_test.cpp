/*
 * Runs small charstring programs through the interpreter fixture and compares the stem lists, the
 * hint map and the list of hint replacements they leave behind. The map is a run of word pairs: 0
 * with F or a point count opens a set of hints, and H or V with a 1-based index into the
 * horizontal or vertical stem list puts that stem into the set. A glyph leaves point counts in the
 * map. A completing pass, run here on a copy, turns them into output point numbers and, for
 * replacements kept as subroutines, adds their sets.
 */
#include <gtest/gtest.h>

#include "charstring/hints.h"
#include "interpreter_fixture.h"
#include "support/recording_screens.h"

namespace wxr::testing {
namespace {

using W = std::vector<std::uint16_t>;
constexpr std::uint16_t F = hm::FirstSet, H = hm::HHint, V = hm::VHint;

// A copy of the map the glyph built, to be finished apart from it.
HintMapWords BuiltMap(const ImportJob& job) {
    HintMapWords m;
    // Only the words in use are copied, and WordsOf reads no further than count, so whatever lies
    // behind them plays no part in a comparison.
    m.count = job.font.hintMapCount;
    std::copy_n(job.font.hintMap.begin(), m.count, m.words.begin());
    return m;
}
std::vector<std::uint16_t> WordsOf(const HintMapWords& m) { return {m.words.begin(), m.words.begin() + m.count}; }
std::vector<std::uint16_t> JobMap(const ImportJob& job) {
    return {job.font.hintMap.begin(), job.font.hintMap.begin() + job.font.hintMapCount};
}

// Two stems are the same only when both numbers agree: 10 20 given twice is one entry, while 10 21
// becomes H 2. The repeat adds no map pair and is not counted either, so four stem operators give
// a total of 3.
TEST(Hints, DuplicatesAreOneEntryAndTheFirstSetIsMarked) {
    CsJob t;
    ASSERT_TRUE(t.glyph(Cs{}.hstem(10, 20).hstem(10, 20).vstem(30, 5).hstem(10, 21).rmoveto(0, 0)));
    EXPECT_EQ(t.last.hhints, (std::vector<Hint>{{10, 20}, {10, 21}}));
    EXPECT_EQ(t.last.vhints, (std::vector<Hint>{{30, 5}}));
    EXPECT_EQ(t.last.hintMap, (W{0, F, H, 1, V, 1, H, 2}));
    EXPECT_TRUE(t.last.data.flags & sf::HasHHints);
    EXPECT_TRUE(t.last.data.flags & sf::HasVHints);
    EXPECT_EQ(t.scratch.hintTotal, 3);
}

// The six operands are taken in pairs from the bottom of the stack, so 1 to 6 become the stems 1
// 2, 3 4 and 5 6.
TEST(Hints, Stem3AddsThreeHintsAndItsFlag) {
    CsJob t;
    ASSERT_TRUE(t.glyph(Cs{}.n(1).n(2).n(3).n(4).n(5).n(6).esc(esc::vstem3).rmoveto(0, 0)));
    EXPECT_EQ(t.last.vhints, (std::vector<Hint>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_TRUE(t.last.data.flags & sf::HasVStem3);
    EXPECT_FALSE(t.last.data.flags & sf::HasHStem3);
}

// One point, the move, stands before the replacement, so its set opens with 0 1. H 1 is written
// again although 10 20 is already known, because a new set has to name all its stems. The stem 70
// 1 after the line opens no set of its own and simply follows as H 3.
TEST(Hints, PastedReplacementAppendsMarkersEvenForKnownStems) {
    CsJob t;
    t.paste(true);
    t.store(5, Cs{}.hstem(10, 20).hstem(40, 10).ret());
    ASSERT_TRUE(t.glyph(Cs{}.hstem(10, 20).rmoveto(0, 0).hintReplace(5).hlineto(5).hstem(70, 1)));
    EXPECT_EQ(t.last.hhints, (std::vector<Hint>{{10, 20}, {40, 10}, {70, 1}}));
    // After the replacement's return the glyph's own stems are in the set again.
    EXPECT_EQ(t.last.hintMap, (W{0, F, H, 1, 0, 1, H, 1, H, 2, H, 3}));
    EXPECT_TRUE(t.scratch.cs.hintSubrPasted);
    HintMapWords map = BuiltMap(t.job);
    // Completing changes just the point word: count 1 becomes 2, the line that follows the move.
    // The pair 0 F stays as it is.
    CompleteHintMapPasted(t.site.context(), static_cast<std::uint16_t>(t.last.points.size()), map);
    EXPECT_EQ(WordsOf(map), (W{0, F, H, 1, 0, 2, H, 1, H, 2, H, 3}));
    EXPECT_EQ(JobMap(t.job), t.last.hintMap);   // the glyph's own map is left as it built it
}

// The pair 0 F is written for a first hint that stands in the glyph itself. Here the first hint
// comes out of the replacement, so the map starts directly with 0 1, the count of points before
// it.
TEST(Hints, FirstHintFromAPastedReplacementHasNoFirstSetMarker) {
    CsJob t;
    t.paste(true);
    t.store(5, Cs{}.hstem(10, 20).ret());
    ASSERT_TRUE(t.glyph(Cs{}.rmoveto(0, 0).hintReplace(5).hlineto(5)));
    EXPECT_EQ(t.last.hintMap, (W{0, 1, H, 1}));
}

TEST(Hints, TheFourTreatmentsOfAReplacement) {
    // The fields after paste are the expected results: the horizontal stems, the map the glyph
    // builds, and the number of entries in its replacement list. With subroutines kept, Read and
    // Drop list the replacement and add its stem but no map pair. Pasted under Read, it opens a
    // set at 0 1. HintMode::Paste puts the stem into the first set as H 2 whether subroutines are
    // pasted or kept, and Ignore leaves no trace of it.
    struct Case { HintMode mode; bool paste; std::vector<Hint> hh; W map; std::size_t listed; };
    const Case cases[] = {
        {HintMode::Read, false, {{10, 20}, {40, 10}}, {0, F, H, 1}, 1},
        {HintMode::Drop, false, {{10, 20}, {40, 10}}, {0, F, H, 1}, 1},
        {HintMode::Ignore, false, {{10, 20}}, {0, F, H, 1}, 0},
        {HintMode::Paste, false, {{10, 20}, {40, 10}}, {0, F, H, 1, H, 2}, 0},
        {HintMode::Read, true, {{10, 20}, {40, 10}}, {0, F, H, 1, 0, 1, H, 2}, 0},
        {HintMode::Ignore, true, {{10, 20}}, {0, F, H, 1}, 0},
        {HintMode::Paste, true, {{10, 20}, {40, 10}}, {0, F, H, 1, H, 2}, 0},
    };
    for (const Case& c : cases) {
        CsJob t;
        t.paste(c.paste);
        t.hintMode(c.mode);
        // Both forms hold the same stem 40 10, so a difference between two cases comes from the
        // treatment and not from the subroutine's contents.
        t.store(5, Cs{}.hstem(40, 10).ret());   // pasted form
        t.job.font.subrs[5].hhints = {{40, 10}};     // converted form
        t.job.font.subrs[5].flags |= sf::HasHHints;
        ASSERT_TRUE(t.glyph(Cs{}.hstem(10, 20).rmoveto(0, 0).hintReplace(5).hlineto(5)));
        const std::string what = std::to_string(int(c.mode)) + (c.paste ? " pasted" : " kept");
        EXPECT_EQ(t.last.hhints, c.hh) << what;
        EXPECT_EQ(t.last.hintMap, c.map) << what;
        EXPECT_EQ((*t.job.font.glyphs)[65].hintReplacements.size(), c.listed) << what;
    }
}

// Ignore concerns replacements, not subroutines as such: the stem of 6 arrives through a plain
// call and stays, while that of 5 arrives through a hint replacement and is left out.
TEST(Hints, IgnoreKeepsStemsOfOrdinarySubroutines) {
    CsJob t;
    t.paste(true);
    t.hintMode(HintMode::Ignore);
    t.store(6, Cs{}.vstem(3, 4).ret());
    t.store(5, Cs{}.hstem(40, 10).ret());
    ASSERT_TRUE(t.glyph(Cs{}.callsubr(6).rmoveto(0, 0).hintReplace(5)));
    EXPECT_EQ(t.last.vhints, (std::vector<Hint>{{3, 4}}));
    EXPECT_TRUE(t.last.hhints.empty());
}

TEST(Hints, StandardHintSubroutineCallForm) {
    // h 4 callsubr with the standard subroutine 4 and subroutines kept.
    CsJob t;
    t.storeStandardSubrs();
    t.job.font.subrs[7].hhints = {{40, 10}};
    // The 7 below the 4 is the subroutine that holds the new hints, and it is what the list must
    // record. The first move is by 0 0, so the last point equals the operands of the second move,
    // 9 8.
    ASSERT_TRUE(t.glyph(Cs{}.rmoveto(0, 0).n(7).callsubr(4).n(9).n(8).op(op::rmoveto)));
    ASSERT_EQ((*t.job.font.glyphs)[65].hintReplacements.size(), 1u);
    EXPECT_EQ((*t.job.font.glyphs)[65].hintReplacements[0].subr, 7);
    EXPECT_EQ(t.last.points.back(), (OutlinePoint{9, 8, pt::Move}));   // both numbers left the stack
}

// The list keeps both replacements made after the first point; the choice between them falls only
// when the map is completed. The counts are 1 and 1 after the move, then 5 after the line and the
// three points of the curve. Subroutine 7 repeats 10 20, so it adds no stem and its set refers
// back to H 1.
TEST(Hints, KeptReplacementsBecomeMarkersAndASecondAtOnePointWins) {
    CsJob t;
    t.job.font.subrs[5].hhints = {{40, 10}};
    t.job.font.subrs[6].hhints = {{60, 10}};
    t.job.font.subrs[6].vhints = {{5, 5}};
    t.job.font.subrs[7].hhints = {{10, 20}};
    ASSERT_TRUE(t.glyph(Cs{}.hstem(10, 20).rmoveto(0, 0).hintReplace(5).hintReplace(6).hlineto(10).n(1).n(2)
                            .n(3).n(4).n(5).n(6).op(op::rrcurveto).hintReplace(7).hlineto(3)));
    const auto& list = (*t.job.font.glyphs)[65].hintReplacements;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].pointCount, 1);
    EXPECT_EQ(list[1].pointCount, 1);
    EXPECT_EQ(list[2].pointCount, 5);
    EXPECT_EQ(t.last.hhints, (std::vector<Hint>{{10, 20}, {40, 10}, {60, 10}}));
    EXPECT_EQ(t.last.hintMap, (W{0, F, H, 1}));   // replaced hints get no markers yet
    EXPECT_TRUE(t.job.font.subrs[5].flags & sf::HintSubr);
    HintMapWords map = BuiltMap(t.job);
    // Subroutine 5 was overridden by 6 at the same point, so its stem 40 10 stays in the list as
    // entry 2 but no H 2 appears in the completed map.
    CompleteHintMap(t.site.context(), static_cast<std::uint16_t>(t.last.points.size()), 65, map);
    // Points: move, line, curve (3), line. k=1 gives 2; k=5 (after the curve) gives 6.
    EXPECT_EQ(WordsOf(map), (W{0, F, H, 1, 0, 2, H, 3, V, 1, 0, 6, H, 1}));
    EXPECT_EQ(JobMap(t.job), t.last.hintMap);   // the glyph's own map is left as it built it
}

TEST(Hints, OutputPointNumbers) {
    CsJob t;
    const std::vector<OutlinePoint> pts = {{0, 0, pt::Move}, {1, 0, pt::Line}, {2, 0, pt::Line},
                                           {3, 0, pt::Control1}, {4, 0, pt::Control2}, {5, 0, pt::CurveEnd},
                                           {7, 0, pt::Call}, {6, 0, pt::Line}};
    // Points are numbered from 1 and slot 0 is left alone, so a count k is also the index of the
    // last point before the change.
    std::copy(pts.begin(), pts.end(), t.scratch.points.begin() + 1);
    const auto n = static_cast<std::uint16_t>(pts.size());
    struct Case { std::uint16_t k; int r; };
    // The answer is the point after k, except that a change before a curve moves to the curve's
    // end: after point 3 comes a first control point, so the result is 6. The call at 7 counts
    // like a point. With 8 points, k = 8 still gives 9, one past the end, while k = 9 gives -1. F
    // passes through unchanged.
    const Case cases[] = {{0, 1}, {F, F}, {1, 2}, {2, 3}, {3, 6}, {6, 7}, {7, 8}, {8, 9}, {9, -1}};
    for (const Case& c : cases) EXPECT_EQ(OutputPointNumber(t.scratch.points, n, c.k), c.r) << c.k;
    t.scratch.points[2].type = pt::Deleted;   // deleted points are not counted
    // The curve still ends at point 6, but with point 2 gone it is the fifth one written.
    EXPECT_EQ(OutputPointNumber(t.scratch.points, n, 3), 5);
    t.scratch.points[4].type = pt::Control1 + pt::Smooth;   // smooth marks keep it a curve
    // If the smooth mark hid the control point, the answer would be the number of point 4 itself,
    // 3, and the change would land inside the curve.
    EXPECT_EQ(OutputPointNumber(t.scratch.points, n, 3), 5);
}

TEST(Hints, SetsUpToTheLastWrittenPointAreKeptLaterOnesLeftOut) {
    constexpr std::uint8_t M = pt::Move, L = pt::Line, C1 = pt::Control1, C2 = pt::Control2, CE = pt::CurveEnd,
                           X = pt::Deleted;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> types;   // of points 1..n
        W pasted;                          // the pasted map below, completed
        std::vector<HintReplacement> replacements;
        W kept;                            // the kept map of the replacements, completed
    };
    // Pasted: sets from point counts 2, 5, 6, 7 and 8.
    const W pastedMap = {0, F, H, 1, 0, 2, H, 2, 0, 5, H, 3, 0, 6, H, 4, 0, 7, H, 5, 0, 8, H, 6};
    // A replacement is a point count and a subroutine number, so 2, 5 means subroutine 5 after two
    // points. A kept map whose first set comes later than the start still begins with 0 F and no
    // stems, as in 0 F 0 5 H 1. If no set survives it stays empty, without even that pair. In the
    // pasted map two sets may share a point: counts 5 and 6 both give 6 in the first case.
    const Case cases[] = {
        // Written: 1-5 and 7. From count 2 the curve's end (5); from 5 and from 6 the line (6);
        // from 7 and from 8 nothing.
        {"a deleted point before the last", {M, L, C1, C2, CE, X, L}, {0, F, H, 1, 0, 5, H, 2, 0, 6, H, 3, 0, 6, H, 4},
         {{2, 5}, {7, 6}}, {0, F, 0, 5, H, 1}},
        {"the last two deleted", {M, L, C1, C2, CE, X, X}, {0, F, H, 1, 0, 5, H, 2}, {{2, 5}, {5, 6}}, {0, F, 0, 5, H, 1}},
        {"the curve's end is the last point", {M, L, C1, C2, CE}, {0, F, H, 1, 0, 5, H, 2}, {{5, 6}}, {}},
        {"a curve whose end is deleted", {M, L, C1, C2, X}, {0, F, H, 1}, {{2, 5}}, {}},
        {"a set from the start", {M, L, L}, {0, F, H, 1, 0, 3, H, 2}, {{0, 5}}, {0, F, H, 1}},
    };
    for (const Case& c : cases) {
        CsJob t;
        // The points go straight into the scratch slots from 1 on, with no charstring run, so that
        // deleted points can be placed at will.
        for (std::size_t i = 0; i < c.types.size(); ++i)
            t.scratch.points[i + 1] = OutlinePoint{static_cast<std::int16_t>(i), 0, c.types[i]};
        const auto n = static_cast<std::uint16_t>(c.types.size());
        HintMapWords pasted;
        std::copy(pastedMap.begin(), pastedMap.end(), pasted.words.begin());
        pasted.count = static_cast<int>(pastedMap.size());
        CompleteHintMapPasted(t.site.context(), n, pasted);
        EXPECT_EQ(WordsOf(pasted), c.pasted) << c.what;

        t.job.font.subrs[5].hhints = {{40, 10}};
        // The kept map names a stem by its place in the glyph's own list, so the stem of
        // subroutine 5 is entered there as number 1 and comes out as H 1.
        t.scratch.hhints[1] = Hint{40, 10};
        t.scratch.hhintCount = 1;
        HintMapWords kept;
        CompleteHintMapKept(t.site.context(), n, c.replacements, kept);
        EXPECT_EQ(WordsOf(kept), c.kept) << c.what;
    }
}

// Running full is not an error: the glyph still succeeds and the surplus is dropped. Of 320 stems
// in each direction 300 are kept, the last being 299 1. The map fills up sooner, so stems from H
// 257 and V 256 on are in the lists without a pair in the map.
TEST(Hints, CapacitiesAreNeverPassed) {
    CsJob t;
    Cs cs;
    for (int i = 0; i < 320; ++i) cs.hstem(i, 1).vstem(i, 2);
    ASSERT_TRUE(t.glyph(cs.rmoveto(0, 0)));
    EXPECT_EQ(t.last.hhints.size(), static_cast<std::size_t>(kMaxHints));
    EXPECT_EQ(t.last.vhints.size(), static_cast<std::size_t>(kMaxHints));
    EXPECT_EQ(t.last.hhints.back(), (Hint{299, 1}));
    // 1024 words: the first-set pair and 511 hint pairs (H 1, V 1, H 2, ... H 256).
    EXPECT_EQ(t.job.font.hintMapCount, kHintMapWords);
    EXPECT_EQ(t.job.font.hintMap[1022], H);
    EXPECT_EQ(t.job.font.hintMap[1023], 256);
    // 300 horizontal and 300 vertical stems: those refused by a full list are not counted, those
    // that only missed the map are.
    EXPECT_EQ(t.scratch.hintTotal, 600);

    CsJob p;   // many pasted replacements: markers stop at 1024 words
    p.paste(true);
    p.store(5, Cs{}.hstem(40, 10).ret());
    Cs many = Cs{}.rmoveto(0, 0);
    // Each replacement needs four words, 0, a point count, H and 1, so 256 of the 400 fill the
    // 1024 words exactly. The line in between gives each one a different count.
    for (int i = 0; i < 400; ++i) many.hintReplace(5).hlineto(1);
    ASSERT_TRUE(p.glyph(many));
    EXPECT_EQ(p.job.font.hintMapCount, kHintMapWords);
}

// The first 16 hints put nothing on the counter. From the 17th on each new hint shows the running
// total, and progressRefresh stays at 16 instead of moving on with it.
TEST(Hints, TotalIsShownEveryHintAfterTheFirstRefresh) {
    CsJob t;
    test::RecordingProgress screen;
    t.job.setup.progress = &screen;
    t.job.setup.progressOpen = true;
    Cs cs;
    for (int i = 0; i < 18; ++i) cs.hstem(i, 1);
    ASSERT_TRUE(t.glyph(cs.rmoveto(0, 0)));
    EXPECT_EQ(screen.textsOf(ProgressControl::HintsCounter), (std::vector<std::string>{"17", "18"}));
    EXPECT_EQ(t.scratch.progressRefresh, 16);
}

// While a subroutine is converted, the replacement becomes a Call point between the two lines. It
// does not move the current position: the second line ends at 5 + 5 = 10. The subroutine it names
// gets both flags, unlike one replaced directly from a glyph, which gets no HintCallee.
TEST(Hints, SubroutineReplacementStaysACall) {
    CsJob t;
    ASSERT_TRUE(t.subr(9, Cs{}.hlineto(5).hintReplace(5).hlineto(5)));
    EXPECT_EQ(t.job.font.subrs[9].points,
              (std::vector<OutlinePoint>{{5, 0, pt::Line}, {5, 0, pt::Call}, {10, 0, pt::Line}}));
    EXPECT_TRUE(t.job.font.subrs[5].flags & sf::HintSubr);
    EXPECT_TRUE(t.job.font.subrs[5].flags & sf::HintCallee);
}

TEST(Hints, SubroutineStemsComeInTheOrderTheCallsAreWalked) {
    // 5 calls 6 and then 7, 7 calls 6 again, 6 calls back into 5, a number past the table
    // and a position that holds no subroutine: each subroutine's stems come once, a
    // subroutine's before its callees', a later call's before an earlier one's.
    for (const bool replace : {false, true}) {
        CsJob t;
        t.job.font.subrCalls.assign(kSubrCallListSize, 0);
        auto calls = [&](int n, std::vector<std::uint16_t> list, Hint stem) {
            SubrEntry& e = t.job.font.subrs[static_cast<std::size_t>(n)];
            // firstCall counts from 1 while the list itself is filled from index 0: subroutine 5
            // gets 1 with two calls, 6 gets 3 with three, and 7 gets 6 with one.
            e.firstCall = static_cast<std::uint16_t>(t.job.font.subrCallCount + 1);
            e.callCount = static_cast<std::uint8_t>(list.size());
            for (std::uint16_t c : list) t.job.font.subrCalls[t.job.font.subrCallCount++] = c;
            // 5 5 is in all three subroutines, so it must show up once, right behind the stem of
            // the first one walked.
            e.hhints = {stem, {5, 5}};
            e.flags |= sf::HasHHints;
        };
        calls(5, {6, 7}, {50, 1});
        calls(6, {5, 400, 0xFFFF}, {60, 1});
        calls(7, {6}, {70, 1});
        const Cs glyph = replace ? Cs{}.rmoveto(0, 0).hintReplace(5).hlineto(5) : Cs{}.rmoveto(0, 0).callsubr(5);
        ASSERT_TRUE(t.glyph(glyph)) << replace;
        // The walk takes 5, then its later call 7, then 6; the call from 6 back to 5 ends there
        // instead of looping.
        EXPECT_EQ(t.last.hhints, (std::vector<Hint>{{50, 1}, {5, 5}, {70, 1}, {60, 1}})) << replace;
        // A replacement makes the subroutines it reaches through the first one hint callees.
        const std::uint16_t reached = sf::HintSubr | sf::HintCallee;
        EXPECT_EQ(t.job.font.subrs[6].flags & reached, replace ? reached : 0) << replace;
        EXPECT_EQ(t.job.font.subrs[7].flags & reached, replace ? reached : 0) << replace;
        // This holds even though 6 calls 5 again: being reached a second time does not turn the
        // first subroutine into a callee.
        EXPECT_FALSE(t.job.font.subrs[5].flags & sf::HintCallee) << replace;
    }
}

}  // namespace
}  // namespace wxr::testing
