/*
 * Runs hand-written charstrings through the interpreter and checks the outline, hint records,
 * recorded calls and error status they leave. A case usually makes its own CsJob, sets pasting and
 * stores subroutines, then calls glyph or subr; those run a builder under a watcher that copies
 * its contents to last just before Write. A failed run therefore shows in job.status, with last
 * still empty. The later tests call the standard-pattern checks and the stack scan directly, and
 * the last one feeds random bytes through the same paths.
 */
#include <gtest/gtest.h>

#include <random>

#include "charstring/interpreter.h"
#include "interpreter_fixture.h"

namespace wxr::testing {
namespace {

using P = OutlinePoint;
// Short names for the point types, so that expected outlines read as rows of x, y and type.
constexpr std::uint8_t M = pt::Move, L = pt::Line, C1 = pt::Control1, C2 = pt::Control2, CE = pt::CurveEnd;

TEST(InterpreterNumbers, EncodingsDecodeToTheirValues) {
    // Each value becomes the x of a move, read as a 16-bit number by rmoveto.
    struct Case { std::vector<std::uint8_t> bytes; std::int16_t x; };
    // The edges of each number form. 250, 255 is 3 * 256 + 255 + 108 = 1131, and 254, 255 is its
    // negative. 100000 does not fit the 16-bit coordinate: its low 16 bits are 34464, which reads
    // as -31072.
    const Case cases[] = {
        {{32}, -107}, {{246}, 107}, {{247, 0}, 108}, {{250, 255}, 1131}, {{251, 0}, -108},
        {{254, 255}, -1131}, {{255, 0x00, 0x01, 0x86, 0xA0}, static_cast<std::int16_t>(100000 - 65536)},
        {{255, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
    };
    for (const Case& c : cases) {
        CsJob t;
        Cs cs;
        // The bytes go in through op rather than n, so the decoder is checked against written-out
        // encodings and not against the fixture's own encoder.
        for (auto b : c.bytes) cs.op(b);
        ASSERT_TRUE(t.glyph(cs.n(0).op(op::rmoveto)));
        ASSERT_EQ(t.last.points.size(), 1u);
        EXPECT_EQ(t.last.points[0], (P{c.x, 0, M})) << int(c.bytes[0]);
    }
}

TEST(InterpreterNumbers, DivRoundsHalvesToEvenFromFullOperands) {
    struct Case { std::int32_t a, b; std::int16_t q; };
    // Halves go to the even neighbour: 3.5 gives 4, but 2.5 gives 2 and 4.5 gives 4. Division by
    // zero gives 0 and the run goes on. 100000 / 100 gives 1000 only if the dividend keeps its
    // full width, since its 16-bit reading, -31072, would give about -311.
    const Case cases[] = {
        {1000, 3, 333}, {7, 2, 4}, {5, 2, 2}, {9, 2, 4}, {-7, 2, -4}, {-5, 2, -2}, {2, 3, 1},
        {100000, 100, 1000}, {3000000, 1000, 3000}, {1, 0, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        CsJob t;
        // The quotient stays on the stack as the x of the move and 5 is its y, so the point also
        // shows that div left exactly one number in place of two.
        ASSERT_TRUE(t.glyph(Cs{}.n(c.a).n(c.b).esc(esc::div).n(5).op(op::rmoveto)));
        ASSERT_EQ(t.last.points.size(), 1u);
        EXPECT_EQ(t.last.points[0], (P{c.q, 5, M})) << c.a << " " << c.b;
    }
    // The 255 form written out: 00 01 86 A0 is 100000.
    CsJob t;
    ASSERT_TRUE(t.glyph(Cs{}.raw({255, 0x00, 0x01, 0x86, 0xA0}).n(100).esc(esc::div).n(0).op(op::rmoveto)));
    EXPECT_EQ(t.last.points.at(0), (P{1000, 0, M}));
}

TEST(InterpreterOperators, OutlinesOfTheDrawingOperators) {
    struct Case { const char* what; Cs cs; std::vector<P> points; };
    // Operands are relative, so each expected point adds to the one before. For vhcurveto 10 20 30
    // 40 the curve leaves vertically to (0,10), goes by (20,30) to (20,40) and arrives
    // horizontally at (60,40). In "operands below stay", the first rmoveto takes the top pair 1 1,
    // and the second takes the 7 8 left beneath: (1 + 7, 1 + 8) is (8,9).
    const Case cases[] = {
        {"hsbw sets x only", Cs{}.n(0).n(40).op(op::rmoveto).hsbw(50, 600).n(0).n(0).op(op::rmoveto),
         {{0, 40, M}, {50, 40, M}}},
        {"sbw sets x and y", Cs{}.n(50).n(20).n(600).n(0).esc(esc::sbw).n(0).n(0).op(op::rmoveto), {{50, 20, M}}},
        {"zero-length lines add nothing", Cs{}.rmoveto(10, 10).rlineto(0, 0).hlineto(0).vlineto(0).hlineto(5),
         {{10, 10, M}, {15, 10, L}}},
        {"zero-length moves are kept", Cs{}.rmoveto(0, 0).n(0).op(op::hmoveto).n(0).op(op::vmoveto),
         {{0, 0, M}, {0, 0, M}, {0, 0, M}}},
        {"lines", Cs{}.rmoveto(1, 2).rlineto(3, 4).hlineto(-5).vlineto(6), {{1, 2, M}, {4, 6, L}, {-1, 6, L}, {-1, 12, L}}},
        {"rrcurveto", Cs{}.n(1).n(2).n(3).n(4).n(5).n(6).op(op::rrcurveto), {{1, 2, C1}, {4, 6, C2}, {9, 12, CE}}},
        {"vhcurveto", Cs{}.n(10).n(20).n(30).n(40).op(op::vhcurveto), {{0, 10, C1}, {20, 40, C2}, {60, 40, CE}}},
        {"hvcurveto", Cs{}.n(10).n(20).n(30).n(40).op(op::hvcurveto), {{10, 0, C1}, {30, 30, C2}, {30, 70, CE}}},
        {"endchar does not stop", Cs{}.rmoveto(1, 1).endchar().hlineto(9), {{1, 1, M}, {10, 1, L}}},
        {"closepath adds nothing", Cs{}.rmoveto(1, 1).hlineto(9).op(op::closepath), {{1, 1, M}, {10, 1, L}}},
        {"operands below stay", Cs{}.n(7).n(8).rmoveto(1, 1).op(op::rmoveto), {{1, 1, M}, {8, 9, M}}},
        {"unknown escapes do nothing", Cs{}.esc(40).esc(esc::dotsection).esc(esc::setcurrentpoint).rmoveto(2, 3),
         {{2, 3, M}}},
    };
    for (const Case& c : cases) {
        CsJob t;
        ASSERT_TRUE(t.glyph(c.cs)) << c.what << " " << t.job.status.ErrorText;
        EXPECT_EQ(t.last.points, c.points) << c.what;
    }
}

// With lenIV 4 the run must skip four filler bytes before hsbw. The sidebearing becomes the
// starting x, so a move of 0 0 yields a point at (31,0).
TEST(InterpreterOperators, WidthSidebearingAndLenIV) {
    CsJob t(20, 4);
    ASSERT_TRUE(t.glyph(Cs{}.hsbw(31, 555).rmoveto(0, 0)));
    EXPECT_EQ(t.last.data.width, 555);
    EXPECT_TRUE(t.last.data.flags & sf::HasWidth);
    EXPECT_EQ(t.scratch.cs.sidebearingX, 31);
    EXPECT_EQ(t.last.points, (std::vector<P>{{31, 0, M}}));
}

TEST(InterpreterErrors, UnknownOperatorNamesTheGlyphOrSubroutine) {
    CsJob t;
    // The bad operator ends the run where it stands: the hlineto after it is not reached and the
    // builder does not get to Write, although a move had already been made.
    EXPECT_FALSE(t.glyph(Cs{}.rmoveto(1, 1).op(2).hlineto(5), "Agrave"));
    EXPECT_EQ(t.job.status.ErrorCode, 8441);
    EXPECT_EQ(t.job.status.ErrorText, "Неожиданная команда (02) in char Agrave");
    EXPECT_EQ(t.job.status.StrictLevel, 1);
    EXPECT_FALSE(t.last.written);

    CsJob s;
    // In subroutine mode the message names the number instead of the glyph. The operator is
    // printed as two upper-case hex digits.
    EXPECT_FALSE(s.subr(7, Cs{}.op(0x1D)));
    EXPECT_EQ(s.job.status.ErrorCode, 8441);
    EXPECT_EQ(s.job.status.ErrorText, "Неожиданная команда (1D) in subr 7");
}

TEST(InterpreterErrors, StackUnderflowGivesTheOperatorAndPosition) {
    CsJob t;
    // lenIV 0: the number is at 16384, rlineto at 16385.
    EXPECT_FALSE(t.glyph(Cs{}.n(5).op(op::rlineto)));
    // The message ends in three numbers: the subroutine number, 0 for a glyph, then the place of
    // the operator and its code. Here these are 0, 16385 and 5.
    EXPECT_EQ(t.job.status.ErrorCode, 8417);
    EXPECT_EQ(t.job.status.ErrorText, "Операционный стек пуст.rlineto : 0 16385 5");
    CsJob u;
    // The number is at 16384, the escape byte at 16385 and the div code at 16386, so place and
    // code both come from the second byte.
    EXPECT_FALSE(u.glyph(Cs{}.n(1).esc(esc::div)));
    EXPECT_EQ(u.job.status.ErrorCode, 8417);
    EXPECT_EQ(u.job.status.ErrorText, "Операционный стек пуст.div : 0 16386 12");
}

TEST(InterpreterErrors, PositionsAreWorkBufferPlacesInEveryMode) {
    // The place of a byte in a message is its workBuffer position: a glyph from 16384, a
    // subroutine from 1, lenIV bytes counted, whether or not subroutines are pasted.
    struct Case { bool glyph; int lenIV; bool paste; const char* text; };
    // One number byte precedes rlineto, so its place is start + lenIV + 1: 16384 + 4 + 1 = 16389
    // for the glyph and 1 + 4 + 1 = 6 for the subroutine.
    const Case cases[] = {
        {true, 0, false, "Операционный стек пуст.rlineto : 0 16385 5"},
        {true, 0, true, "Операционный стек пуст.rlineto : 0 16385 5"},
        {true, 4, false, "Операционный стек пуст.rlineto : 0 16389 5"},
        {true, 4, true, "Операционный стек пуст.rlineto : 0 16389 5"},
        {false, 0, false, "Операционный стек пуст.rlineto : 7 2 5"},
        {false, 4, false, "Операционный стек пуст.rlineto : 7 6 5"},
    };
    for (const Case& c : cases) {
        CsJob t(20, c.lenIV);
        t.paste(c.paste);
        const Cs cs = Cs{}.n(5).op(op::rlineto);
        EXPECT_FALSE(c.glyph ? t.glyph(cs) : t.subr(7, cs));
        EXPECT_EQ(t.job.status.ErrorText, c.text) << c.glyph << " " << c.lenIV << " " << c.paste;
    }
    // An escape counts from its second byte.
    CsJob e(20, 4);
    // The filler takes places 1 to 4, the two numbers 5 and 6, and the escape 7 and 8. The message
    // therefore reads subroutine 7, place 8, code 7; sbw needs four operands and finds two.
    EXPECT_FALSE(e.subr(7, Cs{}.n(1).n(2).esc(esc::sbw)));
    EXPECT_EQ(e.job.status.ErrorText, "Операционный стек пуст.sbw : 7 8 7");
}

TEST(InterpreterErrors, MoreThanFortyOperandsOverflow) {
    Cs forty, fortyOne;
    for (int i = 0; i < 40; ++i) forty.n(1);
    for (int i = 0; i < 41; ++i) fortyOne.n(1);
    CsJob t;
    // The stack holds 40 numbers, so the first operand of the move is already one too many and the
    // move itself does not run.
    EXPECT_TRUE(t.glyph(forty.rmoveto(0, 0).n(0).op(op::rmoveto)) == false);  // 42 with the move's
    EXPECT_EQ(t.job.status.ErrorCode, err::StackOverflow);
    CsJob u;
    Cs ok;
    // 38 numbers and the two of the move fill the stack to exactly 40, the largest load that still
    // runs.
    for (int i = 0; i < 38; ++i) ok.n(1);
    EXPECT_TRUE(u.glyph(ok.rmoveto(0, 0)));
    CsJob v;
    EXPECT_FALSE(v.glyph(fortyOne));
    EXPECT_EQ(v.job.status.ErrorCode, err::StackOverflow);
}

TEST(InterpreterErrors, TruncatedTokensEndTheRun) {
    // Each tail lacks bytes its first byte calls for: 255 needs four and has two, 247 needs one,
    // and 12 needs an operator code. The run ends there without an error and what was drawn before
    // is kept.
    for (auto bytes : {std::vector<std::uint8_t>{255, 0, 1}, {247}, {12}}) {
        CsJob t;
        Cs cs = Cs{}.rmoveto(3, 4);
        for (auto b : bytes) cs.op(b);
        ASSERT_TRUE(t.glyph(cs));
        EXPECT_EQ(t.last.points, (std::vector<P>{{3, 4, M}}));
    }
}

TEST(InterpreterCallsubr, OutOfRangeNumbersOnlyLeaveTheStack) {
    // With 20 subroutines, 32 is the first number past the accepted range. The bad number is
    // popped but 10 and 20 stay, so the following rmoveto still finds its operands, and no call is
    // recorded.
    for (int n : {-1, 20 + 12, 1000}) {
        CsJob t;
        ASSERT_TRUE(t.glyph(Cs{}.n(10).n(20).callsubr(n).op(op::rmoveto)));
        EXPECT_EQ(t.last.points, (std::vector<P>{{10, 20, M}})) << n;
        EXPECT_EQ(t.job.font.subrCallCount, 0) << n;
    }
    CsJob t;  // the last number in range: count + 11
    ASSERT_TRUE(t.glyph(Cs{}.n(10).n(20).callsubr(31).op(op::rmoveto)));
    EXPECT_EQ(t.job.font.subrCallCount, 1);
    EXPECT_EQ(t.job.font.subrCalls[0], 31);
}

// rmoveto, k dotsections and "5 callsubr".
Cs CallAfterDotsections(int k) {
    // The move is three tokens, so with k dotsections and the number 5 the callsubr is token k +
    // 5. That makes k = 65530 the 65535th token and 65531 the 65536th.
    Cs c = Cs{}.rmoveto(0, 0);
    for (int i = 0; i < k; ++i) c.esc(esc::dotsection);
    return c.callsubr(5);
}

TEST(InterpreterCallsubr, HintReplacementIsRecognisedOnlyRightAfterPop) {
    struct Case { const char* what; Cs cs; bool replacement; };
    // What counts is how many tokens passed since "1 3 callothersubr", with pops not counted
    // against it. A number pushed in between breaks the link, and so does an othersubr other than
    // 3.
    const Case cases[] = {
        {"inline form", Cs{}.rmoveto(0, 0).hintReplace(5), true},
        {"two pops", Cs{}.rmoveto(0, 0).n(5).n(1).n(3).esc(esc::callothersubr).esc(esc::pop).esc(esc::pop).op(op::callsubr), true},
        {"numbers between", Cs{}.rmoveto(0, 0).n(1).n(3).esc(esc::callothersubr).n(7).n(5).op(op::callsubr), false},
        {"other othersubr", Cs{}.rmoveto(0, 0).n(5).n(1).n(4).esc(esc::callothersubr).esc(esc::pop).op(op::callsubr), false},
        {"plain call", Cs{}.rmoveto(0, 0).callsubr(5), false},
        {"no pop", Cs{}.rmoveto(0, 0).n(5).n(1).n(3).esc(esc::callothersubr).op(op::callsubr), true},
        {"callothersubr before the number", Cs{}.rmoveto(0, 0).n(1).n(3).esc(esc::callothersubr).esc(esc::pop).n(5).op(op::callsubr), false},
        // The counter has 16 bits: 65534 tokens after the start it reads as right after a
        // "1 3 callothersubr", and a callsubr there is taken for a replacement.
        {"the 65535th token", CallAfterDotsections(65530), true},
        {"the 65536th token", CallAfterDotsections(65531), false},
    };
    for (const Case& c : cases) {
        CsJob t;
        // The stem and its flag are put in by hand, since subroutine 5 is not converted in this
        // test.
        t.job.font.subrs[5].hhints = {{100, 20}};
        t.job.font.subrs[5].flags = sf::HasHHints;
        ASSERT_TRUE(t.glyph(c.cs)) << c.what;
        // Slot 65 is the one CsJob names "A", the name glyph uses by default, so the replacement
        // is recorded there.
        const auto& list = (*t.job.font.glyphs)[65].hintReplacements;
        ASSERT_EQ(list.size(), c.replacement ? 1u : 0u) << c.what;
        // A callsubr of 5 ends in one of two places: the glyph's replacement list or the font's
        // list of ordinary calls, not both.
        EXPECT_EQ(t.job.font.subrCallCount, c.replacement ? 0 : 1) << c.what;
        if (c.replacement) {
            EXPECT_EQ(list[0].subr, 5);
            // The replacement remembers how many points existed when it was met; here that is the
            // single move in front of it.
            EXPECT_EQ(list[0].pointCount, 1);
            EXPECT_TRUE(t.job.font.subrs[5].flags & sf::HintSubr);
        }
    }
}

TEST(InterpreterCallsubr, TheTokenCounterCountsPastedTokensNotPastedBytes) {
    // Subroutines pasted: "6 callsubr" brings in 3 bytes, 2 tokens. The callsubr of 5 is
    // token 8 + k, and at 65534 tokens the 16-bit counter reads as right after a
    // "1 3 callothersubr": the call is taken for a hint replacement.
    for (int k : {65526, 65527}) {
        // Five tokens lead through "6 callsubr", two are pasted, and then come k dotsections and
        // the number 5. For k = 65526 that is 5 + 2 + 65526 + 1 = 65534 tokens before the last
        // callsubr; one more dotsection misses the match.
        CsJob t;
        t.paste(true);
        t.store(6, Cs{}.esc(esc::dotsection).ret());
        t.store(5, Cs{}.ret());
        Cs glyph = Cs{}.rmoveto(0, 0).callsubr(6);
        for (int i = 0; i < k; ++i) glyph.esc(esc::dotsection);
        ASSERT_TRUE(t.glyph(glyph.callsubr(5))) << k << " " << t.job.status.ErrorText;
        EXPECT_EQ(t.scratch.cs.hintSubrPasted, k == 65526) << k;
    }
}

TEST(InterpreterCallsubr, PastedSubroutinesRunInsideTheGlyph) {
    CsJob t;
    t.paste(true);
    t.store(5, Cs{}.hlineto(10).callsubr(6).ret());
    t.store(6, Cs{}.vlineto(20).ret());
    // Subroutine 5 draws to (11,1) and pastes 6, which goes up to (11,21). Back in the glyph, -3
    // leads to (8,21), and pasting 6 again ends at (8,41). Pasted calls are not put in the list of
    // recorded calls, so the count stays 0.
    ASSERT_TRUE(t.glyph(Cs{}.rmoveto(1, 1).callsubr(5).hlineto(-3).callsubr(6)));
    EXPECT_EQ(t.last.points, (std::vector<P>{{1, 1, M}, {11, 1, L}, {11, 21, L}, {8, 21, L}, {8, 41, L}}));
    EXPECT_EQ(t.job.font.subrCallCount, 0);
}

TEST(InterpreterCallsubr, PastingNeedsRoomInFrontOfTheCall) {
    CsJob t;
    t.paste(true);
    // A subroutine longer than the room in front of the glyph's bytes is not pasted.
    Cs longer;
    // Each hlineto takes two bytes, so with the return this is 16401 bytes, more than the 16384 in
    // front of the glyph. The call is dropped without an error and the move after it still runs.
    for (int i = 0; i < 8200; ++i) longer.hlineto(10);
    t.store(5, longer.ret());
    ASSERT_TRUE(t.glyph(Cs{}.callsubr(5).rmoveto(2, 2)));
    EXPECT_EQ(t.last.points, (std::vector<P>{{2, 2, M}}));
}

TEST(InterpreterSubrs, StandardSubroutinePatterns) {
    CsJob t(20, 4);
    t.storeStandardSubrs();
    for (int n = 0; n <= 3; ++n) {
        const auto& e = t.job.font.subrs[static_cast<std::size_t>(n)];
        EXPECT_TRUE(IsStandardSubr(t.job.program.lenIV, e.charstring.data(), e.length, n)) << n;
        // The pattern belongs to its number, so the same bytes tested under the next number must
        // be refused.
        EXPECT_FALSE(IsStandardSubr(t.job.program.lenIV, e.charstring.data(), e.length, (n + 1) % 4)) << n;
        EXPECT_FALSE(IsStandardHintSubr(t.job.program.lenIV, e.charstring.data(), e.length)) << n;
    }
    const auto& h = t.job.font.subrs[4];
    EXPECT_TRUE(IsStandardHintSubr(t.job.program.lenIV, h.charstring.data(), h.length));
    EXPECT_FALSE(IsStandardSubr(t.job.program.lenIV, h.charstring.data(), h.length, 4));
    auto changed = t.job.font.subrs[1].charstring;
    // Index 4 is the first byte after the filler, so this changes the second byte of the pattern.
    changed[4 + 1] = 0x8D;  // 0 2 callothersubr return: subroutine 2's bytes
    EXPECT_FALSE(IsStandardSubr(t.job.program.lenIV, changed.data(), static_cast<std::uint16_t>(changed.size()), 1));
    EXPECT_FALSE(IsStandardSubr(t.job.program.lenIV, changed.data(), 3, 3));   // shorter than lenIV + pattern

    // Converting: a standard subroutine is marked and not decoded; other bytes are decoded.
    CsJob s;
    // A converted subroutine that matches its pattern gets StdSubr and, as its bytes are not run,
    // no Draws flag.
    ASSERT_TRUE(s.subr(1, Cs{}.raw({0x8B, 0x8C, 0x0C, 0x10, 0x0B})));
    EXPECT_TRUE(s.job.font.subrs[1].flags & sf::StdSubr);
    EXPECT_FALSE(s.job.font.subrs[1].flags & sf::Draws);
    CsJob o;
    // This begins with the othersubr call of a flex start but goes on to draw, so it does not
    // match the pattern and is decoded like any other subroutine.
    ASSERT_TRUE(o.subr(1, Cs{}.n(0).n(1).esc(esc::callothersubr).hlineto(5).ret()));
    EXPECT_FALSE(o.job.font.subrs[1].flags & sf::StdSubr);
    EXPECT_TRUE(o.job.font.subrs[1].flags & sf::Draws);
    CsJob hs;
    // The hint pattern is recognised at number 9 too, so unlike subroutines 0 to 3 it is not tied
    // to one number.
    ASSERT_TRUE(hs.subr(9, Cs{}.raw({0x8C, 0x8E, 0x0C, 0x10, 0x0C, 0x11, 0x0A, 0x0B})));
    EXPECT_TRUE(hs.job.font.subrs[9].flags & sf::StdHintSubr);
}

TEST(InterpreterSubrs, ScanSubrStackFindsBorrowedOperandsAndFlex) {
    struct Case { const char* what; Cs cs; bool result; };
    // The result is true when the bytes take operands they did not push themselves, or when they
    // start or end a flex. A dip counts even if later numbers make up for it, as in "dropped and
    // recovered". For rlineto, one number pushed against two taken is already a dip.
    const Case cases[] = {
        {"hstem on an empty stack", Cs{}.op(op::hstem).ret(), true},
        {"balanced stems", Cs{}.hstem(10, 20).vstem(5, 6).ret(), false},
        {"moves and width only lower", Cs{}.hsbw(0, 500).rmoveto(1, 1).n(1).op(op::hmoveto).ret(), false},
        {"takes one", Cs{}.n(1).op(op::rlineto).ret(), true},
        {"calls flex start", Cs{}.n(3).callsubr(1).op(op::rlineto).ret(), true},
        {"calls flex end", Cs{}.callsubr(0), true},
        {"calls subroutine 2", Cs{}.callsubr(2).ret(), false},
        {"hint subroutine call lowers two", Cs{}.n(7).callsubr(4).ret(), false},
        {"hint subroutine call without its number", Cs{}.callsubr(4).ret(), true},
        {"ordinary call", Cs{}.callsubr(8).ret(), false},
        {"out of range call", Cs{}.callsubr(500).ret(), false},
        {"dropped and recovered", Cs{}.op(op::hlineto).n(1).n(2).n(3).ret(), true},
        {"callothersubr leaves its arguments", Cs{}.n(9).n(1).n(3).esc(esc::callothersubr).esc(esc::pop).op(op::callsubr).ret(), false},
        {"div lowers one", Cs{}.n(6).n(3).esc(esc::div).op(op::hlineto).ret(), false},
        {"seac lowers five", Cs{}.n(1).n(2).n(3).n(4).esc(esc::seac).ret(), true},
        {"flex start through the other subroutine after a dotsection",
         Cs{}.esc(esc::dotsection).n(0).n(1).esc(esc::callothersubr).ret(), true},
        {"flex end through the other subroutine",
         Cs{}.n(50).n(300).n(100).n(3).n(0).esc(esc::callothersubr).esc(esc::pop).esc(esc::pop).esc(esc::setcurrentpoint).ret(), true},
        {"flex point of the other subroutine 2", Cs{}.esc(esc::dotsection).n(0).n(2).esc(esc::callothersubr).ret(), false},
        {"other subroutine 1 with an argument", Cs{}.n(5).n(1).n(1).esc(esc::callothersubr).ret(), false},
    };
    for (const Case& c : cases) {
        CsJob t;
        t.storeStandardSubrs();
        // Set beforehand, so the check after the scan shows that the scan itself clears it.
        t.scratch.cs.hintSubrActive = true;
        // The bytes go in without filler, which fits this job's lenIV of 0. The 8 is the number of
        // the subroutine being scanned; a failing scan puts it in its message.
        EXPECT_EQ(ScanSubrStack(t.site.context(), 8, c.cs.b.data(), static_cast<std::uint16_t>(c.cs.b.size())), c.result) << c.what;
        EXPECT_FALSE(t.scratch.cs.hintSubrActive) << c.what;
        EXPECT_EQ(t.job.status.ErrorCode, 0) << c.what;
    }
    CsJob t;
    auto bad = Cs{}.op(op::hstem).op(2).b;   // dropped below 0, then an unknown operator
    // The dip found before the unknown operator still counts: the scan returns true and reports
    // the error as well.
    EXPECT_TRUE(ScanSubrStack(t.site.context(), 8, bad.data(), static_cast<std::uint16_t>(bad.size())));
    EXPECT_EQ(t.job.status.ErrorCode, 8441);
    EXPECT_EQ(t.job.status.ErrorText, "Неожиданная команда (02) in subr 8");
}

TEST(InterpreterFlex, StandardFlexGivesTwoCurves) {
    // The two heights give the same points, so the flex height does not change the outline.
    for (int height : {0, 100}) {
        CsJob t;
        t.paste(true);
        t.storeStandardSubrs();
        // The first move after the start call leads to the reference point (110,0), which is not
        // drawn. The next six count from it: (10,20) gives (120,20), the first control point.
        Cs cs = Cs{}.rmoveto(100, 0).callsubr(1).rmoveto(10, 0).callsubr(2);
        const int moves[6][2] = {{10, 20}, {10, 0}, {10, -20}, {10, -20}, {10, 0}, {10, 20}};
        for (auto& m : moves) cs.rmoveto(m[0], m[1]).callsubr(2);
        // The 999 pair stands where the end position goes, yet the line after the flex starts from
        // (170,0), the sum of the moves.
        cs.n(height).n(999).n(999).callsubr(0).vlineto(50);
        ASSERT_TRUE(t.glyph(cs)) << t.job.status.ErrorText;
        EXPECT_EQ(t.last.points, (std::vector<P>{{100, 0, M}, {120, 20, C1}, {130, 20, C2}, {140, 0, CE},
                                                 {150, -20, C1}, {160, -20, C2}, {170, 0, CE}, {170, 50, L}}))
            << height;
    }
}

TEST(InterpreterFlex, FlexCallsOfOtherSubroutinesWhereverMadeGiveTwoCurves) {
    // The calls 0 1 callothersubr and h x y 3 0 callothersubr, written in the glyph or in
    // pasted subroutines 1 and 0 that state a dotsection first; a hundred flexes in one
    // glyph leave nothing on the stack (it holds 40).
    const std::vector<P> curves = {{100, 0, M},   {120, 20, C1}, {130, 20, C2}, {140, 0, CE},
                                   {150, -20, C1}, {160, -20, C2}, {170, 0, CE}, {170, 50, L}};
    for (bool inlineCalls : {true, false}) {
        CsJob t;
        t.paste(true);
        t.storeStandardSubrs();
        // These replace the standard 0 and 1 stored just above. The leading dotsection keeps them
        // from matching the byte patterns, so the flex has to be recognised by the othersubr calls
        // inside them.
        t.store(0, Cs{}.esc(esc::dotsection).n(3).n(0).esc(esc::callothersubr).esc(esc::pop).esc(esc::pop)
                       .esc(esc::setcurrentpoint).ret());
        t.store(1, Cs{}.esc(esc::dotsection).n(0).n(1).esc(esc::callothersubr).ret());
        ASSERT_FALSE(t.job.font.subrs[0].flags & sf::StdSubr);
        ASSERT_FALSE(t.job.font.subrs[1].flags & sf::StdSubr);
        // Both helpers append the same flex call in one of two forms, so the inline and the pasted
        // run share one expected outline.
        const auto start = [&](Cs& c) -> Cs& { return inlineCalls ? c.n(0).n(1).esc(esc::callothersubr) : c.callsubr(1); };
        const auto end = [&](Cs& c, int h) -> Cs& {
            c.n(h).n(999).n(999);
            if (!inlineCalls) return c.callsubr(0);
            return c.n(3).n(0).esc(esc::callothersubr).esc(esc::pop).esc(esc::pop).esc(esc::setcurrentpoint);
        };
        const int moves[6][2] = {{10, 20}, {10, 0}, {10, -20}, {10, -20}, {10, 0}, {10, 20}};
        Cs cs = Cs{}.rmoveto(100, 0);
        start(cs).rmoveto(10, 0).callsubr(2);
        for (auto& m : moves) cs.rmoveto(m[0], m[1]).callsubr(2);
        end(cs, 50).vlineto(50);
        ASSERT_TRUE(t.glyph(cs)) << t.job.status.ErrorText;
        EXPECT_EQ(t.last.points, curves) << "inline " << inlineCalls;

        Cs many = Cs{}.rmoveto(100, 0);
        // One number left behind by each flex would pass the limit of 40 well before the
        // hundredth. Each flex adds six points and moves x by 60, so there are 1 + 600 points and
        // the last x is 100 + 100 * 60 = 6100.
        for (int i = 0; i < 100; ++i) {
            start(many).rmoveto(0, 0).callsubr(2);
            for (int j = 0; j < 6; ++j) many.rmoveto(10, 0).callsubr(2);
            end(many, 0);
        }
        ASSERT_TRUE(t.glyph(many)) << "inline " << inlineCalls << ": " << t.job.status.ErrorText;
        EXPECT_EQ(t.last.points.size(), 1u + 600u) << "inline " << inlineCalls;
        EXPECT_EQ(t.last.points.back(), (P{6100, 0, CE})) << "inline " << inlineCalls;
    }
}

TEST(InterpreterFlex, NonStandardFlexSubroutinesGiveMoves) {
    CsJob t;
    t.paste(true);
    t.storeStandardSubrs();
    // The zero hmoveto after the othersubr call comes out as a move at (0,0), and the moves that
    // follow are plain moves as well: (10,0), then (20,5).
    t.store(1, Cs{}.n(0).n(1).esc(esc::callothersubr).n(0).op(op::hmoveto).ret());  // not the standard bytes
    ASSERT_FALSE(t.job.font.subrs[1].flags & sf::StdSubr);
    ASSERT_TRUE(t.glyph(Cs{}.callsubr(1).rmoveto(10, 0).callsubr(2).rmoveto(10, 5)));
    EXPECT_EQ(t.last.points, (std::vector<P>{{0, 0, M}, {10, 0, M}, {20, 5, M}}));
}

TEST(InterpreterFlex, ShortFlexTakesLeftoversAndLongFlexStaysInBounds) {
    CsJob t;
    t.paste(true);
    t.storeStandardSubrs();
    Cs cs;
    cs.callsubr(1);
    for (int i = 1; i <= 7; ++i) cs.rmoveto(1, i).callsubr(2);
    cs.n(0).n(0).n(0).callsubr(0);
    // Second flex: three moves only (reference (107,28), then (207,28), (307,28)); entries
    // 4..7 keep the first flex's values.
    cs.callsubr(1);
    // Entry 1 is the reference, so the three moves fill entries 1 to 3 only. The end call still
    // draws six points from entries 2 to 7, and the last four of them come from the first flex.
    for (int i = 1; i <= 3; ++i) cs.rmoveto(100, 0).callsubr(2);
    cs.n(0).n(0).n(0).callsubr(0);
    ASSERT_TRUE(t.glyph(cs));
    ASSERT_EQ(t.last.points.size(), 12u);
    // First flex: cumulative points (1,1) (2,3) (3,6) (4,10) (5,15) (6,21) (7,28).
    EXPECT_EQ(t.last.points[5], (P{7, 28, CE}));
    EXPECT_EQ(t.last.points[6], (P{207, 28, C1}));
    EXPECT_EQ(t.last.points[7], (P{307, 28, C2}));
    EXPECT_EQ(t.last.points[8], (P{4, 10, CE}));   // left from the first flex
    EXPECT_EQ(t.last.points[11], (P{7, 28, CE}));

    CsJob u;
    u.paste(true);
    u.storeStandardSubrs();
    Cs longFlex;
    longFlex.callsubr(1);
    // Of the twenty moves the first seven make the curves and the rest are left out. The current
    // point goes back to the end of the curve at (7,0), so the next line ends at (7,1).
    for (int i = 1; i <= 20; ++i) longFlex.rmoveto(1, 0).callsubr(2);
    longFlex.n(0).n(0).n(0).callsubr(0).rlineto(0, 1);
    ASSERT_TRUE(u.glyph(longFlex));
    ASSERT_EQ(u.last.points.size(), 7u);
    EXPECT_EQ(u.last.points[5], (P{7, 0, CE}));
    EXPECT_EQ(u.last.points[6], (P{7, 1, L}));
}

TEST(InterpreterFlex, FlexInASubroutineStopsTheConversion) {
    for (int n : {0, 1}) {
        CsJob t;
        t.storeStandardSubrs();
        // The three zeros are the operands of the flex end; for the flex start they just lie on
        // the stack. A standard flex call of either kind stops a conversion with the error that
        // asks for pasting.
        EXPECT_FALSE(t.subr(9, Cs{}.n(0).n(0).n(0).callsubr(n).ret()));
        EXPECT_EQ(t.job.status.ErrorCode, err::FlexInSubr);
        EXPECT_EQ(t.job.status.ErrorText, "Flex в подпрограмме. Включите 'Paste All Subrs'.");
    }
}

TEST(InterpreterFuzz, RandomBytesNeverBreakTheRun) {
    // The fixed seed repeats the same rounds on every run, so a failing round can be run again.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        // The remainders by 3, 2 and 4 vary lenIV, pasting and hint mode separately, so the 3000
        // rounds go through their combinations many times.
        CsJob t(20, round % 3 == 0 ? 4 : 0);
        t.paste(round % 2 == 0);
        t.hintMode(static_cast<HintMode>(round % 4));
        t.job.program.standardEncodingLoaded = true;
        t.storeStandardSubrs();
        std::uniform_int_distribution<int> byte(0, 255), len(0, 300);
        // Subroutines 5 to 11 get up to 75 random bytes, beside the standard ones in 0 to 4.
        for (int s = 5; s < 12; ++s) {
            Cs c;
            for (int i = len(rng) / 4; i > 0; --i) c.op(static_cast<std::uint8_t>(byte(rng)));
            t.store(s, c);
        }
        Cs g;
        for (int i = len(rng); i > 0; --i) {
            // Values below 40 become calls of subroutines 5 to 12; number 12 is in range but has
            // nothing stored.
            int b = byte(rng);
            // Favour small numbers followed by callsubr so calls and pastes happen.
            if (b < 40) g.n(5 + b % 8).op(op::callsubr);
            else g.op(static_cast<std::uint8_t>(b));
        }
        // The results are ignored, since random bytes may well end in an error. What is checked is
        // that the runs come back and that the counts stay within their arrays. The subroutine run
        // follows in the same job and so meets the state the glyph left.
        t.glyph(g);
        t.subr(6, g);
        (void)ScanSubrStack(t.site.context(), 6, g.b.data(), static_cast<std::uint16_t>(g.b.size()));
        EXPECT_LE(t.job.font.hintMapCount, kHintMapWords);
        EXPECT_LE(t.scratch.hhintCount, kMaxHints);
    }
}

}  // namespace
}  // namespace wxr::testing
