// The import driver run in-process: missing files, cancel, failures, companion steps,
// and what every job starts from and leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>

#include "app/import_driver.h"
#include "app/job_tables.h"
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "model/text.h"
#include "driver_job_support.h"
#include "platform/files.h"
#include "platform/global_memory.h"
#include "resources/strings.h"
#include "support/fonts.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

using testjob::InChild;
using testjob::JobHarness;

// The job fails before it gets as far as a window or its tables, so the checks cover the returned
// code, the status, the single message and the absence of anything left behind.
TEST(Driver, AMissingFontFileIsReportedAndLeavesNothing) {
    JobHarness h;
    // "File not found: " takes 16 of the message's 50 characters, which leaves 34 for the path.
    // The part after the root is already 40 characters long, so the message is cut wherever the
    // temporary directory lies.
    std::string path = h.root + "/fonts/no-such-font-with-a-long-name.pfb";   // longer than 34 characters
    std::int16_t result = RunImportJob(h.job, path);
    EXPECT_EQ(result, err::FileNotFound);
    EXPECT_EQ(h.job.status.ErrorCode, err::FileNotFound);
    ASSERT_EQ(h.messages.messages.size(), 1u);
    EXPECT_EQ(h.messages.messages[0], CutChars("File not found: " + path, 50));
    // Exactly 50 shows that the cut took place; a shorter path would satisfy the comparison above
    // without any cutting.
    EXPECT_EQ(CharCount(h.messages.messages[0]), 50u);
    EXPECT_EQ(h.screen.opened, 0);                  // no progress window
    EXPECT_TRUE(h.zezFiles().empty());
    EXPECT_EQ(h.job.outcome.resultPath(), "");
    EXPECT_FALSE(h.job.tables.glyphNames);                // nothing was allocated
}

// What follows the blank is meant as the handle of an option block. None of these texts names a
// usable block, so the options must stay as they are and the message must show the path alone. "12
// 34" holds a second blank, which shows that the path ends at the first one.
TEST(Driver, TheJobTextEndsAtTheFirstBlank) {
    struct Case { const char* handle; };
    for (Case c : {Case{"0"}, Case{"abc"}, Case{"70000"}, Case{"-5"}, Case{"12 34"}}) {
        JobHarness h;
        h.options.bytes[opt::PasteSubrs] = 1;      // the options already in place
        ImportOptions before = h.options;
        std::string path = h.root + "/x.pfb";
        RunImportJob(h.job, path + " " + c.handle);
        ASSERT_EQ(h.messages.messages.size(), 1u) << c.handle;
        EXPECT_EQ(h.messages.messages[0], CutChars("File not found: " + path, 50)) << c.handle;
        EXPECT_EQ(h.options.bytes, before.bytes) << c.handle;
    }
}

// The handle travels as decimal text after the path. The font is absent on purpose: the block is
// taken over and released even when the job then fails.
TEST(Driver, TheHostsOptionBlockIsTakenAndFreed) {
    JobHarness h;
    ImportOptions host = ImportOptions::Defaults();
    host.setHintMode(HintMode::Drop);
    host.setList(opt::AfmPath, "/afm/dir");
    GlobalHandle block = GlobalAllocShared(opt::BlockSize);
    ASSERT_NE(block, 0);
    ASSERT_TRUE(GlobalWriteBlock(block, host.bytes.data(), host.bytes.size()));
    RunImportJob(h.job, h.root + "/absent.pfb " + std::to_string(block));
    // The job copies the block into the options object that the harness wired into its setup, so
    // the change is visible here after the job.
    EXPECT_EQ(h.options.bytes, host.bytes);
    std::uint8_t probe[4];
    EXPECT_EQ(GlobalReadBlock(block, probe, sizeof probe), -1);   // freed by the filter
}

TEST(Driver, AnOptionBlockThatIsTooSmallIsNotUsed) {
    JobHarness h;
    ImportOptions before = h.options;
    GlobalHandle block = GlobalAllocShared(100);
    ASSERT_NE(block, 0);
    // A pattern in every byte, so that even a partial copy into the options would show in the
    // comparison.
    std::vector<std::uint8_t> junk(100, 0x55);
    ASSERT_TRUE(GlobalWriteBlock(block, junk.data(), junk.size()));
    RunImportJob(h.job, h.root + "/absent.pfb " + std::to_string(block));
    EXPECT_EQ(h.options.bytes, before.bytes);
    std::uint8_t probe[4];
    // A refused block is released all the same; the host does not get it back.
    EXPECT_EQ(GlobalReadBlock(block, probe, sizeof probe), -1);
}

// The PFM step comes before the AFM step and the font program. Both companion files exist and the
// font is a real one, so only the Cancel can be the reason that the later stages never appear.
TEST(Driver, CancelDuringThePfmStepEndsTheJobQuietly) {
    JobHarness h;
    const std::string program = test::ReadFile(test::SampleFontPath());
    ASSERT_FALSE(program.empty());
    std::string font = h.make("fonts/Cancel.pfb", program);   // a font the job would read
    h.make("fonts/Cancel.pfm", "pfm");
    h.make("fonts/Cancel.afm", "afm");
    h.screen.cancelOnStage = std::string(LoadString(8309));
    // The screen ignores an empty cancelOnStage, so a missing string would let the job run through
    // without any Cancel.
    ASSERT_FALSE(h.screen.cancelOnStage.empty());
    std::int16_t result = RunImportJob(h.job, font);
    EXPECT_EQ(result, err::Cancelled);
    EXPECT_TRUE(h.messages.messages.empty());                  // no message for Cancel
    EXPECT_TRUE(h.zezFiles().empty());
    EXPECT_EQ(h.job.outcome.resultPath(), "");
    EXPECT_FALSE(h.screen.shown(ProgressControl::StageLine, LoadString(8304)));   // AFM step skipped
    EXPECT_FALSE(h.screen.shown(ProgressControl::StageLine, LoadString(8302)));   // and the font program
    EXPECT_EQ(h.screen.opened, 1);
    EXPECT_EQ(h.screen.closed, 1);
    // A writer looked up after the job must find no open exchange file; removing the file from the
    // directory is not enough.
    EXPECT_FALSE(JobWriter(h.job).IsOpen());
}

// There is no PFM here, so the AFM step is the first companion step. Its file lies in another
// directory and differs in letter case from the font's name, so it is found through the AfmPath
// list and without regard to case.
TEST(Driver, CancelDuringTheAfmStepEndsTheJobQuietly) {
    JobHarness h;
    std::string font = h.make("fonts/Cancel2.pfb", "font");
    h.make("afm/cancel2.AFM", "afm");
    h.options.setList(opt::AfmPath, h.root + "/afm");
    h.screen.cancelOnStage = std::string(LoadString(8304));
    EXPECT_EQ(RunImportJob(h.job, font), err::Cancelled);
    EXPECT_TRUE(h.messages.messages.empty());
    EXPECT_TRUE(h.zezFiles().empty());
    EXPECT_FALSE(h.job.tables.HasInf);
}

TEST(Driver, CompanionStepsRunOnlyForFilesThatAreFound) {
    JobHarness h;
    std::string font = h.make("fonts/Comp.pfb", "font");
    h.make("fonts/Comp.AFM", "");                  // empty: counts as absent
    h.make("pfm/COMP.PFM", "pfm");
    // The first directory of the list does not exist, and the search must go on to the second one
    // after the semicolon.
    h.options.setList(opt::PfmPath, h.root + "/nothing;" + h.root + "/pfm");
    RunImportJob(h.job, font);
    EXPECT_TRUE(h.screen.shown(ProgressControl::StageLine, LoadString(8309)));
    EXPECT_FALSE(h.screen.shown(ProgressControl::StageLine, LoadString(8304)));
    // The font's content is only a stub, so the outcome is left open: a file may remain only if
    // its path was handed over as the result.
    EXPECT_TRUE(h.zezFiles().empty() || h.job.outcome.resultPath() != "");
}

// The AFM step borrows the Subrs and Hints captions for "Kern" and "Track" and has to restore
// them, together with the counters, before the font program uses them.
TEST(Driver, TheAfmStepPutsTheCountersBack) {
    JobHarness h;
    std::string font = h.make("fonts/Lab.pfb", "font");
    h.make("fonts/lab.afm", "StartFontMetrics 2.0\nEndFontMetrics\n");
    RunImportJob(h.job, font);
    ASSERT_TRUE(h.screen.shown(ProgressControl::StageLine, LoadString(8304)));
    EXPECT_TRUE(h.screen.shown(ProgressControl::SubrsLabel, "Kern"));
    EXPECT_TRUE(h.screen.shown(ProgressControl::HintsLabel, "Track"));
    // What follows the AFM step's own writes: captions and counters as before it.
    std::size_t afmEnd = 0;
    // The loop keeps the last match, so afmEnd is the index of the final write of the "Hints"
    // caption. Index 0 doubles as "not found", which the assertion below rules out.
    for (std::size_t i = 0; i < h.screen.texts.size(); ++i)
        if (h.screen.texts[i].first == ProgressControl::HintsLabel && h.screen.texts[i].second == "Hints") afmEnd = i;
    ASSERT_GT(afmEnd, 0u);
    // Gives the last text a control received up to four writes after that caption; with afmEnd at
    // 20, writes 0 to 24 count. Later writes belong to the font program and must not be mixed in.
    // The "<never set>" start value tells a control that was cleared from one that was never
    // written.
    auto upTo = [&](ProgressControl c) {
        std::string v = "<never set>";
        for (std::size_t i = 0; i <= afmEnd + 4 && i < h.screen.texts.size(); ++i)
            if (h.screen.texts[i].first == c) v = h.screen.texts[i].second;
        return v;
    };
    EXPECT_EQ(upTo(ProgressControl::SubrsLabel), "Subrs");
    EXPECT_EQ(upTo(ProgressControl::FontLine), "");
    EXPECT_EQ(upTo(ProgressControl::CharsCounter), "0");
    EXPECT_EQ(upTo(ProgressControl::SubrsCounter), "0");
    EXPECT_EQ(upTo(ProgressControl::HintsCounter), "0");
}

TEST(Driver, AWriteFailureRemovesTheFileAndIsShown) {
    // Limits and signal settings belong to the whole process, so the body runs in a child, and its
    // return value tells which check failed. SIGXFSZ is ignored because by default it would end
    // the child; ignored, the write beyond the limit returns an error instead.
    EXPECT_EQ(InChild([] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  JobHarness h;
                  // A font the job converts: the write failure is its first and only failure.
                  std::ifstream sample(test::SampleFontPath(), std::ios::binary);
                  std::string program((std::istreambuf_iterator<char>(sample)), {});
                  if (program.empty()) return 9;
                  std::string font = h.make("fonts/Full.pfb", program);
                  // Set only after the font is written, since the limit holds for every file this
                  // process writes.
                  testjob::LimitGuard limit(RLIMIT_FSIZE, 10);   // room for less than the file's header
                  if (!limit.ok()) return 1;
                  std::int16_t result = RunImportJob(h.job, font);
                  if (result != err::FileWrite) return 2;
                  if (h.messages.messages.size() != 1) return 3;
                  // The message is cut to 50 characters, and "File write error: " and "/ZEZ" take
                  // 22 of them, so this check needs a temporary directory path of at most 28
                  // characters.
                  if (h.messages.messages[0].rfind("File write error: " + h.tmp + "/ZEZ", 0) != 0) return 4;
                  if (CharCount(h.messages.messages[0]) > 50) return 5;
                  if (!h.zezFiles().empty()) return 6;
                  if (!h.job.outcome.resultPath().empty()) return 7;
                  // The harness's empty profile gives level 0, so the 1 was set in the course of
                  // the job.
                  if (h.job.status.StrictLevel != 1) return 8;
                  return 0;
              }),
              0);
}

TEST(Driver, AFileCreateFailureEndsTheJobWithItsMessage) {
    EXPECT_EQ(InChild([] {
                  JobHarness h;
                  std::string font = h.make("fonts/NoFd.pfb", "font");
                  h.make("fonts/NoFd.pfm", "pfm");
                  // Descriptors already open stay usable, but every new open fails, so the font
                  // and its PFM must be in place before this line.
                  testjob::LimitGuard limit(RLIMIT_NOFILE, 0);   // no file can be opened any more
                  if (!limit.ok()) return 1;
                  std::int16_t result = RunImportJob(h.job, font);
                  if (result != err::FileCreate) return 2;
                  if (h.messages.messages.size() != 1) return 3;
                  if (h.messages.messages[0].rfind("File create error: ", 0) != 0) return 4;
                  // The PFM exists, yet its stage is not shown: the exchange file is created
                  // before the companion steps.
                  if (h.screen.shown(ProgressControl::StageLine, LoadString(8309))) return 5;   // nothing else ran
                  if (!h.job.outcome.resultPath().empty()) return 6;
                  return 0;
              }),
              0);
}

// A second job on the same objects must not inherit anything from the first. The leftovers are
// planted by hand after a real failure, and the state is sampled when the progress window opens,
// between the reset and the reading of the font.
TEST(Driver, AJobAfterAFailedJobStartsClean) {
    JobHarness h;
    RunImportJob(h.job, h.root + "/missing.pfb");
    ASSERT_EQ(h.job.status.ErrorCode, err::FileNotFound);
    // Leftovers a failed job might have had.
    h.header.FullName.assign("Old Font");
    h.header.UniqueID = 77;
    h.job.status.ErrorText = "stale";
    h.job.program.lenIV = 9;
    h.job.program.passThroughText = "/Old 1 def";
    h.job.program.headerWritten = true;
    h.job.tables.pfm = std::make_unique<PfmMetrics>();
    h.job.status.StrictLevel = 5;

    // The start values differ from the expected ones, so the test also fails if the callback never
    // runs.
    struct Seen {
        std::int16_t code = -99;
        std::string text = "unset", fullName = "unset";
        std::int32_t uid = -1;
        int lenIV = -1, strict = -1;
        bool headerWritten = true, pfm = true, names = false, namesEmpty = false;
        std::size_t pass = 99, ugl2ps = 0;
    } seen;
    // This has to be sampled during the job, because the tables are released by the time
    // RunImportJob returns.
    h.screen.onOpen = [&] {
        ImportJob& j = h.job;
        seen.code = j.status.ErrorCode;
        seen.text = j.status.ErrorText;
        seen.fullName = h.header.FullName.str();
        seen.uid = h.header.UniqueID;
        seen.lenIV = j.program.lenIV;
        seen.strict = j.status.StrictLevel;
        seen.headerWritten = j.program.headerWritten;
        seen.pfm = j.tables.hasPfm();
        // Both tables must exist before the loop below dereferences glyphNames.
        seen.names = j.tables.glyphNames && j.tables.afmNames;
        if (seen.names) {
            seen.namesEmpty = true;
            for (const GlyphName& n : *j.tables.glyphNames) seen.namesEmpty = seen.namesEmpty && n.empty();
        }
        seen.pass = j.program.passThroughText.size();
        seen.ugl2ps = j.tables.ugl2ps.size();
    };
    std::string font = h.make("fonts/Clean.pfb", "font");
    // The content is no font, so this job fails too and leaves an error text of its own in place
    // of "stale".
    RunImportJob(h.job, font);
    EXPECT_EQ(seen.code, 0);
    EXPECT_EQ(seen.text, "");
    EXPECT_EQ(seen.fullName, "");
    EXPECT_EQ(seen.uid, 0);
    EXPECT_EQ(seen.lenIV, 4);
    EXPECT_EQ(seen.strict, 0);
    EXPECT_FALSE(seen.headerWritten);
    EXPECT_FALSE(seen.pfm);
    EXPECT_TRUE(seen.names);
    EXPECT_TRUE(seen.namesEmpty);
    EXPECT_EQ(seen.pass, 0u);
    EXPECT_GT(seen.ugl2ps, 0u);                    // the host's glyph list is loaded
    EXPECT_LE(seen.ugl2ps, 741u);
    EXPECT_TRUE(h.job.tables.ugl2ps.empty());
    // Everything the job held is given back at its end.
    EXPECT_FALSE(h.job.tables.glyphNames);
    EXPECT_FALSE(h.job.tables.afmNames);
    // The job's failure stays until the next job starts.
    EXPECT_EQ(h.job.status.ErrorText, "Bad file - ");
}

TEST(Driver, StrictLevelComesFromTheProfile) {
    struct Case { const char* ini; int level; };
    // The whole value must be a number: "3x" gives 0, not 3. The key counts only in its own
    // section.
    const Case cases[] = {
        {"", 0},
        {"[Type1Import]\nStrictLevel=2\n", 2},
        {"[Type1Import]\nStrictLevel=abc\n", 0},
        {"[Type1Import]\nStrictLevel=3x\n", 0},
        {"[Other]\nStrictLevel=4\n", 0},
    };
    for (const Case& c : cases) {
        JobHarness h;
        // The harness has already created its Profile on an empty file, so the job must see the
        // content written here.
        ASSERT_TRUE(test::WriteFile(h.profilePath, c.ini));
        int seen = -1;
        // Read at the opening of the window, because a failure later in the job can change the
        // level; the write failure test ends with 1.
        h.screen.onOpen = [&] { seen = h.job.status.StrictLevel; };
        RunImportJob(h.job, h.make("fonts/S.pfb", "font"));
        EXPECT_EQ(seen, c.level) << c.ini;
    }
}

TEST(Driver, TheResultOfAnEarlierJobIsNeverDeleted) {
    JobHarness h;
    // It has the name and the directory of an exchange file, so removal by name pattern would hit
    // it as well.
    std::string earlier = h.make("tmp/ZEZearlier", "the host's file");
    // A job clears the old path at its start but deletes only a file that it made itself; the
    // earlier one belongs to the host.
    h.job.outcome.setResultPath(earlier);                  // left by a successful job before
    RunImportJob(h.job, h.root + "/missing.pfb");
    EXPECT_TRUE(PathExists(earlier));
    EXPECT_EQ(h.job.outcome.resultPath(), "");
}

TEST(Driver, AJobThatProducesNothingLeavesNoFile) {
    JobHarness h;
    std::string font = h.make("fonts/Junk.pfb", "this is no font program at all");
    std::int16_t result = RunImportJob(h.job, font);
    // Only failure as such matters here, not its code; the window must still be closed and the
    // directory not stored.
    EXPECT_NE(result, 0);
    EXPECT_TRUE(h.zezFiles().empty());
    EXPECT_EQ(h.job.outcome.resultPath(), "");
    EXPECT_EQ(h.screen.closed, 1);
    EXPECT_EQ(h.profile->ReadString("Type1Import", "directory", ""), "");   // stored only after success
}

}  // namespace
}  // namespace wxr
