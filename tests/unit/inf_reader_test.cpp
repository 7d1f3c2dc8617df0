// The INF reader on small files written here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "pipeline/import_job.h"
#include "metrics/readers.h"
#include "support/companion_reads.h"
#include "support/recording_screens.h"
#include "support/temp_dir.h"
#include "ui/progress.h"

namespace wxr {
namespace {

using Screen = test::RecordingProgress;

// One run of the reader with everything the job points to. Given a text, it writes a file and
// reads it at once; built without one, it waits for run() with a path chosen by the test.
struct InfRun {
    test::TempDir dir;
    ImportOptions options;
    FontHeader header;
    Screen screen;
    ImportJob job;
    bool ok = false;

    explicit InfRun(const std::string& text) {
        const std::string path = dir.file("test.inf");
        EXPECT_TRUE(test::WriteFile(path, text));
        run(path.c_str());
    }
    InfRun() = default;
    void run(const char* path) {
        job.setup.options = &options;
        job.setup.header = &header;
        job.setup.progress = &screen;
        // Values of an earlier job that the reader must reset.
        header.Pi = 7;
        header.Serif = 7;
        header.PCLTypefaceID = 7;
        header.VPTypefaceID = 7;
        header.PCLSymbolSet.assign("old");
        // The progress window is open around the read, so that the reader's stage line reaches the
        // recording screen.
        OpenProgressWindow(job.setup);
        ok = test::ReadInf(job, path);
        CloseProgressWindow(job.setup);
    }
};

// A key without a line leaves -32768 for Pi and Serif, which keeps it apart from a false (0), and
// 0 or an empty text for the others. Keys and the word true are matched with their exact case, so
// Serif True gives 0 and the line pi true is passed over. Numbers are kept whole: 20771 comes back
// as 0x5123.
TEST(InfReader, FiveKeysTakeTheNextToken) {
    struct Case {
        const char* what;
        std::string text;
        int pi, serif, pcl, vp;
        std::string symbolSet;
    };
    const Case cases[] = {
        {"Pi false, Serif true", "FontName (X)\nPi false\nSerif true\n", 0, 1, 0, 0, ""},
        {"Pi true, Serif false", "Pi true\nSerif false\n", 1, 0, 0, 0, ""},
        {"no Pi line", "Serif true\n", -32768, 1, 0, 0, ""},
        {"neither", "FontName (X)\nFullName (X Y)\n", -32768, -32768, 0, 0, ""},
        {"a value other than true", "Pi yes\nSerif True\n", 0, 0, 0, 0, ""},
        {"typeface numbers", "PCLTypefaceID 4101\nVPTypefaceID 25\n", -32768, -32768, 4101, 25, ""},
        {"vendor bits", "PCLTypefaceID 20771\n", -32768, -32768, 0x5123, 0, ""},
        {"reserved vendor", "PCLTypefaceID 24576\n", -32768, -32768, 0x6000, 0, ""},
        {"other case is ignored", "pi true\nserif true\nPI true\npcltypefaceid 4\nPclSymbolSet 1X\n",
         -32768, -32768, 0, 0, ""},
        {"last value wins", "Pi true\nSerif true\nPCLTypefaceID 1\nPi false\nPCLTypefaceID 2\n", 0, 1, 2, 0, ""},
        {"symbol set", "PCLSymbolSet 8U\n", -32768, -32768, 0, 0, std::string("8U\0", 3)},
        {"value at the very end", "Serif true\nPi true", 1, 1, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InfRun r(c.text);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.header.Pi, c.pi);
        EXPECT_EQ(r.header.Serif, c.serif);
        EXPECT_EQ(r.header.PCLTypefaceID, c.pcl);
        EXPECT_EQ(r.header.VPTypefaceID, c.vp);
        // The symbol set is stored with its closing zero byte, so 8U has a length of 3.
        EXPECT_EQ(r.header.PCLSymbolSet.str(), c.symbolSet);
        EXPECT_EQ(r.screen.textsOf(ProgressControl::StageLine).back(), "Читается INF...");
    }
}

// The reader reports failure but still clears the values of the earlier job first: 7 becomes
// -32768 or 0, and the old symbol set is emptied.
TEST(InfReader, AMissingFileLeavesTheDefaults) {
    InfRun r;
    r.run("/nonexistent/dir/X.inf");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.header.Pi, -32768);
    EXPECT_EQ(r.header.Serif, -32768);
    EXPECT_EQ(r.header.PCLTypefaceID, 0);
    EXPECT_EQ(r.header.VPTypefaceID, 0);
    EXPECT_TRUE(r.header.PCLSymbolSet.empty());
}

}  // namespace
}  // namespace wxr
