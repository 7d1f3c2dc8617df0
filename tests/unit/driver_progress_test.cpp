// The progress window and message dialog as the stages see them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/import_job.h"
#include "support/recording_screens.h"
#include "ui/headless_screen.h"
#include "ui/progress.h"

namespace wxr {
namespace {

// Checks how a job's stages talk to the user: texts and counters go out through job.progress(),
// and a cancel or an error comes back through poll as a stop request. Most tests put a recording
// screen into job.setup, open the window, poll and compare what the recorder saw. The window has
// to be open before texts or polls have an effect, and job.status.ErrorCode is the state that
// carries a stop from one poll to the next. The last tests use the headless screen and send
// standard error to a temporary file or a pseudoterminal to read back what it prints.
std::string Repeat(std::string_view s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

using Recorder = test::RecordingProgress;
using Messages = test::RecordingMessages;

TEST(Progress, PollWithoutAWindowLooksAtNothing) {
    ImportJob job;
    Recorder screen;
    job.setup.progress = &screen;
    job.status.ErrorCode = 8402;
    // The error code is set, yet poll says go on: without an open window it does not even look at
    // the status.
    EXPECT_FALSE(job.progress().poll(job.status));
    job.progress().setText(ProgressControl::StageLine, "x");   // goes nowhere
    EXPECT_EQ(screen.polls, 0);
    EXPECT_TRUE(screen.texts.empty());
}

TEST(Progress, OpeningResetsCountersAndTextsButKeepsTheJobsFailure) {
    ImportJob job;
    Recorder screen;
    job.setup.progress = &screen;
    job.status.fail(8402);
    OpenProgressWindow(job.setup);
    EXPECT_EQ(screen.opened, 1);
    EXPECT_EQ(job.status.ErrorCode, 8402);   // only the start of a job clears it
    auto last = [&](ProgressControl c) {
        // A control that was never written stays "?", so the checks below tell an empty text that
        // was sent from no text at all.
        std::string v = "?";
        for (auto& [k, t] : screen.texts) if (k == c) v = t;
        return v;
    };
    EXPECT_EQ(last(ProgressControl::CharsCounter), "0");
    EXPECT_EQ(last(ProgressControl::SubrsCounter), "0");
    EXPECT_EQ(last(ProgressControl::HintsCounter), "0");
    EXPECT_EQ(last(ProgressControl::FontLine), "");
    EXPECT_EQ(last(ProgressControl::StageLine), "");
    EXPECT_EQ(last(ProgressControl::CornerLabel), "");
    job.progress().setNumber(ProgressControl::CharsCounter, 1234);
    EXPECT_EQ(last(ProgressControl::CharsCounter), "1234");
    // The letter takes two bytes in UTF-8, so a cut counted in bytes would leave 127 letters and
    // half of another; the limit has to count characters.
    job.progress().setText(ProgressControl::FontLine, Repeat("ж", 300));
    EXPECT_EQ(last(ProgressControl::FontLine), Repeat("ж", 255));  // 255 characters
    CloseProgressWindow(job.setup);
    CloseProgressWindow(job.setup);   // safe when none is open
    EXPECT_EQ(screen.closed, 1);
}

TEST(Progress, CancelIsSeenAtThePollThatPumpsIt) {
    ImportJob job;
    Recorder screen;
    // The recorder reports the cancel at its third poll, so the first two calls must let the work
    // go on.
    screen.cancelAtPoll = 3;
    job.setup.progress = &screen;
    OpenProgressWindow(job.setup);
    EXPECT_FALSE(job.progress().poll(job.status));
    EXPECT_FALSE(job.progress().poll(job.status));
    EXPECT_TRUE(job.progress().poll(job.status));
    EXPECT_EQ(job.status.ErrorCode, err::Cancelled);
    // ErrorCode already holds the cancel, so this fourth call returns before it reaches the screen
    // and the count stays at 3.
    EXPECT_TRUE(job.progress().poll(job.status));     // stays stopped without pumping again
    EXPECT_EQ(screen.polls, 3);
    EXPECT_EQ(job.status.ErrorCode, err::Cancelled);
    CloseProgressWindow(job.setup);
}

TEST(Progress, AnErrorCodeStopsWithoutPumping) {
    ImportJob job;
    Recorder screen;
    job.setup.progress = &screen;
    OpenProgressWindow(job.setup);
    job.status.ErrorCode = 8426;
    EXPECT_TRUE(job.progress().poll(job.status));
    EXPECT_EQ(screen.polls, 0);
    EXPECT_EQ(job.status.ErrorCode, 8426);
    job.status.ErrorCode = -1;                 // the end marker is no stop request
    EXPECT_FALSE(job.progress().poll(job.status));
    CloseProgressWindow(job.setup);
}

TEST(Progress, PollingTurnedOffLooksAtNothing) {
    ImportJob job;
    Recorder screen;
    screen.cancelAtPoll = 1;
    job.setup.progress = &screen;
    OpenProgressWindow(job.setup);
    // A copy: turning its polling off leaves the job's own progress as it was, which the last poll
    // below shows by stopping on the same error code.
    Progress quiet = job.progress();
    quiet.polling = false;
    EXPECT_FALSE(quiet.poll(job.status));
    job.status.ErrorCode = 8426;
    EXPECT_FALSE(quiet.poll(job.status));
    EXPECT_EQ(screen.polls, 0);
    EXPECT_TRUE(job.progress().poll(job.status));
    CloseProgressWindow(job.setup);
}

TEST(Progress, AWindowWithoutAScreenStillStopsOnErrors) {
    ImportJob job;                      // no screen: nothing is shown
    // Opening marks the window as open even with no screen set, and that is enough for poll to
    // look at the error code.
    OpenProgressWindow(job.setup);
    EXPECT_FALSE(job.progress().poll(job.status));
    job.status.ErrorCode = 8401;
    EXPECT_TRUE(job.progress().poll(job.status));
    CloseProgressWindow(job.setup);
}

TEST(Progress, MessagesAreCutAtOneHundredTwentyCharacters) {
    ImportJob job;
    Messages m;
    job.setup.messages = &m;
    ShowMessageDialog(job.setup, Repeat("я", 130));
    ShowMessageDialog(job.setup, "short");
    ASSERT_EQ(m.messages.size(), 2u);
    EXPECT_EQ(m.messages[0], Repeat("я", 120));
    EXPECT_EQ(m.messages[1], "short");
}

TEST(HeadlessScreen, CtrlCActsAsCancelWhileTheWindowIsOpen) {
    // Called without a new action, sigaction just reads the present handler, which is compared
    // with the one found after closing.
    struct sigaction before {};
    ::sigaction(SIGINT, nullptr, &before);
    ImportJob job;
    HeadlessProgressScreen screen;
    job.setup.progress = &screen;
    OpenProgressWindow(job.setup);
    EXPECT_FALSE(job.progress().poll(job.status));
    ::raise(SIGINT);
    // raise returns after the handler has run, so a zero here shows that the handler leaves the
    // job alone and the next poll turns the signal into a cancel.
    EXPECT_EQ(job.status.ErrorCode, 0);        // seen only at the next poll
    EXPECT_TRUE(job.progress().poll(job.status));
    EXPECT_EQ(job.status.ErrorCode, err::Cancelled);
    CloseProgressWindow(job.setup);
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);   // the old handler is back
}

TEST(HeadlessScreen, AMessageIsOneLineOnStandardError) {
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    // Flushed first, so that text still buffered from before goes to the real standard error and
    // not into the capture.
    std::fflush(stderr);
    int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(capture), STDERR_FILENO);
    HeadlessMessageScreen screen;
    screen.showMessage("File not found:\n/x/y.pfb");
    screen.showMessage(Repeat("ю", 130));
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its file position with capture, so the position stands
    // after the written text and must go back to the start.
    std::rewind(capture);
    std::string out;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, capture)) out.append(buf, n);
    std::fclose(capture);
    // The line break inside the first message becomes a space, which keeps a message on one line;
    // the second is cut from 130 letters to 120.
    EXPECT_EQ(out, "File not found: /x/y.pfb\n" + Repeat("ю", 120) + "\n");
}

// Runs fn with stderr sent to fd, then puts stderr back.
template <typename Fn>
void WithStderr(int fd, Fn fn) {
    // The flushes before and after fn keep its output apart from the rest. A failed ASSERT inside
    // fn leaves just the lambda, so standard error is still put back.
    std::fflush(stderr);
    int saved = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    fn();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
}

TEST(HeadlessScreen, TheStatusLineIsShownOnlyOnATerminal) {
    auto session = [](ImportJob& job) {
        OpenProgressWindow(job.setup);
        job.progress().setText(ProgressControl::FontLine, "Nimbus Sans");
        job.progress().setText(ProgressControl::StageLine, "reading");
        CloseProgressWindow(job.setup);
    };
    // A file: nothing at all.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    WithStderr(::fileno(file), [&] {
        ImportJob job;
        HeadlessProgressScreen screen;
        job.setup.progress = &screen;
        session(job);
    });
    std::fseek(file, 0, SEEK_END);
    EXPECT_EQ(std::ftell(file), 0);   // nothing was written
    std::fclose(file);

    // A terminal: one status line, overwritten in place and cleared at the end.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // grantpt and unlockpt must both succeed before the slave side can be opened. O_NOCTTY keeps
    // the terminal from becoming the controlling one of the test process.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    WithStderr(slave, [&] {
        ImportJob job;
        HeadlessProgressScreen screen;
        job.setup.progress = &screen;
        OpenProgressWindow(job.setup);
        job.progress().setText(ProgressControl::FontLine, "Nimbus Sans");
        ::usleep(120000);    // past the refresh interval
        job.progress().setNumber(ProgressControl::CharsCounter, 42);
        CloseProgressWindow(job.setup);
    });
    ::close(slave);
    std::string out;
    char buf[1024];
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // The master does not block, so the loop ends when the pending output is used up instead of
    // waiting for more.
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(master);
    EXPECT_NE(out.find("Nimbus Sans"), std::string::npos) << out;
    EXPECT_NE(out.find("Chars 42"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), std::string::npos) << out;         // never a new line
    EXPECT_EQ(out.substr(out.size() - 4), "\r\033[K") << out;   // cleared at the end
}

}  // namespace
}  // namespace wxr
