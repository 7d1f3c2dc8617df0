// Pasted subroutines are bounded like a call stack: a subroutine that calls itself, a
// cycle or a call tree that grows without end stops with the overflow error instead of
// spinning; a long run still sees the Cancel button.
#include <gtest/gtest.h>

#include <chrono>

#include "charstring/interpreter.h"
#include "interpreter_fixture.h"
#include "support/recording_screens.h"
#include "ui/progress.h"

namespace wxr::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct PastedCase {
    const char* what;
    std::vector<std::pair<int, Cs>> subrs;
    Cs glyph;
};

TEST(InterpreterPasteBounds, RunawayPastingStopsWithTheOverflowError) {
    // Subroutines 5..18 each call the next one four times: 4^14 calls in all.
    std::vector<std::pair<int, Cs>> tree;
    for (int s = 5; s < 18; ++s)
        tree.push_back({s, Cs{}.esc(esc::dotsection).callsubr(s + 1).callsubr(s + 1).callsubr(s + 1).callsubr(s + 1).ret()});
    tree.push_back({18, Cs{}.esc(esc::dotsection).ret()});
    const PastedCase cases[] = {
        {"tail call of itself", {{6, Cs{}.callsubr(6)}}, Cs{}.rmoveto(0, 0).callsubr(6)},
        {"call of itself, then return", {{6, Cs{}.callsubr(6).ret()}}, Cs{}.rmoveto(0, 0).callsubr(6)},
        {"two that call each other", {{6, Cs{}.hlineto(1).callsubr(7).ret()}, {7, Cs{}.vlineto(1).callsubr(6).ret()}},
         Cs{}.rmoveto(0, 0).callsubr(6)},
        {"a tree of calls", tree, Cs{}.rmoveto(0, 0).callsubr(5)},
    };
    for (const PastedCase& c : cases) {
        CsJob t;
        t.paste(true);
        for (const auto& [n, cs] : c.subrs) t.store(n, cs);
        const auto start = Clock::now();
        EXPECT_FALSE(t.glyph(c.glyph)) << c.what;
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << c.what;
        EXPECT_EQ(t.job.status.ErrorCode, err::StackOverflow) << c.what;
        EXPECT_EQ(t.job.status.ErrorText.rfind("Операционный стек переполнен. callsubr : 0 ", 0), 0u)
            << c.what << ": " << t.job.status.ErrorText;
        EXPECT_FALSE(t.last.written) << c.what;
    }
}

TEST(InterpreterPasteBounds, DeepButFiniteNestingStillPastes) {
    // Fifteen subroutines, each pasted inside the one before: every line is drawn.
    CsJob t;
    t.paste(true);
    for (int s = 5; s < 19; ++s) t.store(s, Cs{}.hlineto(1).callsubr(s + 1).ret());
    t.store(19, Cs{}.hlineto(1).ret());
    // The same subroutine pasted many times one after another gives its room back each time.
    Cs glyph = Cs{}.rmoveto(0, 0).callsubr(5);
    for (int i = 0; i < 500; ++i) glyph.callsubr(19);
    ASSERT_TRUE(t.glyph(glyph)) << t.job.status.ErrorText;
    ASSERT_EQ(t.last.points.size(), 1u + 15u + 500u);
    EXPECT_EQ(t.last.points.back(), (OutlinePoint{515, 0, pt::Line}));
}

using CancelAt = test::RecordingProgress;

TEST(InterpreterPasteBounds, CancelIsSeenInsideALongRun) {
    // A glyph of 20000 tokens run without any other polling point.
    Cs glyph = Cs{}.rmoveto(0, 0);
    for (int i = 0; i < 20000; ++i) glyph.esc(esc::dotsection);
    for (int cancelAt : {0, 2}) {
        CsJob t;
        CancelAt screen;
        screen.cancelAtPoll = cancelAt;
        t.job.setup.progress = &screen;
        t.job.setup.progressOpen = true;
        const bool ok = t.glyph(glyph);
        EXPECT_GE(screen.polls, 2) << cancelAt;
        EXPECT_EQ(ok, cancelAt == 0) << cancelAt;
        EXPECT_EQ(t.job.status.ErrorCode, cancelAt == 0 ? 0 : err::Cancelled) << cancelAt;
        EXPECT_EQ(t.last.written, cancelAt == 0) << cancelAt;
    }
}

TEST(InterpreterPasteBounds, CancelIsLookedAtEachTimeTheCostReachesAMultipleOf4096) {
    // The cost of a run counts its tokens and the bytes it pastes; the Cancel button is
    // looked at when the count lands on a multiple of 4096, not when a paste jumps past one.
    struct Case { const char* what; int dotsections; int pastedDotsections; long polls; };
    const Case cases[] = {
        {"4095 tokens", 4095, -1, 0},
        {"4096 tokens", 4096, -1, 1},
        {"8191 tokens", 8191, -1, 1},
        {"8192 tokens", 8192, -1, 2},
        // 4090 tokens, "6 callsubr" (4092) and 3 bytes pasted (4095), then the pasted
        // dotsection lands on 4096 and return makes 4097.
        {"a paste that brings the count to the multiple", 4090, 1, 1},
        // 5 bytes pasted: the count jumps from 4092 to 4097, then runs on to 4100.
        {"a paste that jumps over it", 4090, 2, 0},
    };
    for (const Case& c : cases) {
        CsJob t;
        CancelAt screen;
        t.job.setup.progress = &screen;
        t.job.setup.progressOpen = true;
        Cs glyph;
        for (int i = 0; i < c.dotsections; ++i) glyph.esc(esc::dotsection);
        if (c.pastedDotsections >= 0) {
            t.paste(true);
            Cs sub;
            for (int i = 0; i < c.pastedDotsections; ++i) sub.esc(esc::dotsection);
            t.store(6, sub.ret());
            glyph.callsubr(6);
        }
        ASSERT_TRUE(t.glyph(glyph)) << c.what << ": " << t.job.status.ErrorText;
        EXPECT_EQ(screen.polls, c.polls) << c.what;
    }
}

TEST(InterpreterPasteBounds, TheCostBoundStopsTheTokenAfterIt) {
    // 262144 tokens run; the next one stops the run with the overflow error at its place
    // (the glyph's bytes start at 16384, two bytes a dotsection).
    for (bool paste : {false, true}) {
        for (int tokens : {262144, 262145}) {
            CsJob t;
            t.paste(paste);
            Cs glyph;
            for (int i = 0; i < tokens; ++i) glyph.esc(esc::dotsection);
            const bool ok = t.glyph(glyph);
            EXPECT_EQ(ok, tokens == 262144) << tokens << " " << paste;
            if (tokens == 262144) continue;
            EXPECT_EQ(t.job.status.ErrorCode, err::StackOverflow) << paste;
            EXPECT_EQ(t.job.status.ErrorText, "Операционный стек переполнен. callsubr : 0 540672") << paste;
        }
    }
}

}  // namespace
}  // namespace wxr::testing
