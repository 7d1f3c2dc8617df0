// Files that fail under a running job: the exchange file cannot be written any further,
// the font is cut short while it is read, the companion AFM is removed between being found
// and being read. The job ends with its message, or without the lost part, and leaves no file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/fonts.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

const char* const kNimbus = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const char* const kNimbusAfm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";

bool NeedFont(const char* path) {
    if (std::filesystem::exists(path)) return true;
    if (test::RequireFonts()) ADD_FAILURE() << "font missing: " << path;
    return false;
}

// A screen that does something to the job's files at one moment of the job.
struct Saboteur : test::RecordingProgress {
    std::function<void()> atStage;   // when the stage text equals stage
    std::string stage;
    long atPoll = 0;                 // at this poll
    std::function<void()> atPollDo;
    void setText(ProgressControl c, std::string_view t) override {
        RecordingProgress::setText(c, t);
        if (atStage && c == ProgressControl::StageLine && t == stage) atStage();
    }
    bool pumpCancel() override {
        if (++polls == atPoll && atPollDo) atPollDo();
        return false;
    }
};

TEST(VanishingFiles, WriteFailureInTheMiddleOfTheExchangeFile) {
    if (!NeedFont(kNimbus)) GTEST_SKIP();
    for (const char* profile : {"", "[Type1Import]\nStrictLevel=1\n"}) {
        // The job runs in a child whose files may not grow beyond 48 KiB: every write past
        // that fails at the file descriptor, whatever the writer buffers.
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{48 * 1024, 48 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::string text;
            {
                // The run, with its scratch directory, ends before the child does: _exit runs
                // no destructor.
                auto run = test::RunImport(kNimbus, {}, profile);
                text = std::to_string(run->result) + "|" + run->exchangePath + "|" + std::to_string(run->leftovers.size()) +
                       "|" + (run->messages.messages.empty() ? "" : run->messages.messages[0]);
            }
            (void)!::write(report[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(report[1]);
        std::string text;
        char buf[512];
        for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
        ::close(report[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << profile;
        EXPECT_EQ(text.substr(0, text.find('|')), "8438") << profile << text;
        EXPECT_NE(text.find("||0|File write error: "), std::string::npos) << "no path, no file: " << text;
    }
}

TEST(VanishingFiles, FontCutShortOrRemovedWhileTheJobRuns) {
    if (!NeedFont(kNimbus) || !NeedFont(kNimbusAfm)) GTEST_SKIP();
    struct Case {
        const char* what;
        std::function<void(const std::string&)> harm;
        std::int16_t code;
    } cases[] = {
        {"cut short", [](const std::string& f) { std::filesystem::resize_file(f, 40000); }, err::UnexpectedEof},
        {"removed", [](const std::string& f) { std::filesystem::remove(f); }, err::NotPfb},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string font = dir.file("NimbusSans-Regular.t1");
        std::filesystem::copy_file(kNimbus, font);
        std::filesystem::copy_file(kNimbusAfm, dir.file("NimbusSans-Regular.afm"));
        // While the companion AFM is read, after the job has found the font and made its file.
        Saboteur screen;
        screen.stage = "Читается AFM файл...";
        screen.atStage = [&] { c.harm(font); };
        auto run = test::RunImport(font, {}, {}, [&](ImportJob& job) { job.setup.progress = &screen; });
        EXPECT_EQ(run->result, c.code) << c.what << ": "
                                       << (run->messages.messages.empty() ? "" : run->messages.messages[0]);
        EXPECT_EQ(run->messages.messages.size(), 1u) << c.what;
        EXPECT_TRUE(run->exchangePath.empty()) << c.what;
        EXPECT_TRUE(run->leftovers.empty()) << c.what;
    }
}

TEST(VanishingFiles, CompanionRemovedBetweenFindingAndReading) {
    if (!NeedFont(kNimbus) || !NeedFont(kNimbusAfm)) GTEST_SKIP();
    test::TempDir dir;
    const std::string font = dir.file("NimbusSans-Regular.t1"), afm = dir.file("NimbusSans-Regular.afm");
    std::filesystem::copy_file(kNimbus, font);
    std::filesystem::copy_file(kNimbusAfm, afm);
    Saboteur screen;
    screen.stage = "Читается AFM файл...";
    screen.atStage = [&] { std::filesystem::remove(afm); };
    auto run = test::RunImport(font, {}, {}, [&](ImportJob& job) { job.setup.progress = &screen; });
    EXPECT_FALSE(std::filesystem::exists(afm)) << "the AFM step was reached";
    EXPECT_EQ(run->result, 0) << "a companion that fails never fails the job";
    EXPECT_TRUE(run->fileComplete) << run->fileError;
    EXPECT_FALSE(run->job.tables.hasAfm());
}

}  // namespace
}  // namespace wxr
