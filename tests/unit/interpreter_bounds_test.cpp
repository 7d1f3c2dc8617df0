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

}  // namespace
}  // namespace wxr::testing
