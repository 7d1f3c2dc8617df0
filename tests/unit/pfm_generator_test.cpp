// wxr-pfmgen: the PFM files it makes are read back by the PFM reader.
#include <gtest/gtest.h>

#include <string>

#include "pipeline/import_job.h"
#include "metrics/readers.h"
#include "support/companion_reads.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

// Runs the built generator in a shell on AFM text and checks its exit status and the file it
// leaves. For good input the output goes through ReadPfm, so generator and reader have to agree on
// offsets, counts and rounding. For bad input or a bad command line only the status and the
// absence of the output file count. Each test works in its own temporary directory.
const char kAfm[] =
    "StartFontMetrics 2.0\nFontName My-Font\nFamilyName My Family\nIsFixedPitch false\n"
    "CapHeight 700\nXHeight 500\nAscender 720\nDescender -210\nFontBBox -20 -210 900 880\n"
    "StartCharMetrics 4\nC 32 ; WX 250 ; N space ;\nC 65 ; WX 700 ; N A ;\nC 86 ; WX 690 ; N V ;\n"
    "C -1 ; WX 700 ; N Aacute ;\nEndCharMetrics\n"
    "StartKernData\nStartKernPairs 3\nKPX A V -80\nKPX V A -75\nKPX Aacute V -80\nEndKernPairs\n"
    "StartTrackKern 1\nTrackKern -1 6 -0.4 72 -2.6\nEndTrackKern\nEndKernData\nEndFontMetrics\n";

// Returns the status of the shell run. args goes into the command line as it is, so callers quote
// every path themselves; stderr is dropped because some runs are meant to fail.
int RunPfmgen(const std::string& args) {
    return test::RunShell(test::ShellQuote(test::ProgramPath("wxr-pfmgen")) + " " + args + " 2>/dev/null");
}

TEST(PfmGenerator, MakesAFileThePfmReaderTakesWhole) {
    test::TempDir dir;
    const std::string afm = dir.file("in.afm"), pfm = dir.file("out.pfm");
    ASSERT_TRUE(test::WriteFile(afm, kAfm));
    struct Case { std::string options; int charSet; int family; };
    // The cases share one output path, so each run after the first has to replace the file before
    // it.
    const Case cases[] = {{"", 0, 0x10}, {"--symbol --family decorative", 2, 0x50}, {"--family swiss", 0, 0x20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(RunPfmgen(c.options + " -o " + test::ShellQuote(pfm) + " " + test::ShellQuote(afm)), 0);
        ImportJob job;
        PfmMetrics rec;
        ASSERT_TRUE(test::ReadPfm(job, pfm, rec));
        EXPECT_EQ(rec.charSet(), c.charSet);
        // The mask keeps the family bits and drops the pitch bit, which is checked next: 0x21 &
        // 0x70 is 0x20.
        EXPECT_EQ(rec.pitchAndFamily() & 0x70, c.family);
        EXPECT_EQ(rec.pitchAndFamily() & 0x01, 1);   // variable pitch
        EXPECT_EQ(rec.faceName, "My Family");
        EXPECT_EQ(rec.driverInfo, "My-Font");
        EXPECT_EQ(rec.deviceName, "PostScript");
        // Aacute has no one-byte code: two pairs.
        ASSERT_EQ(rec.pairs.size(), 2u);
        EXPECT_EQ(rec.pairs[0].first, 65);
        EXPECT_EQ(rec.pairs[0].second, 86);
        EXPECT_EQ(rec.pairs[0].amount, -80);
        EXPECT_EQ(rec.pairs[1].amount, -75);
        ASSERT_EQ(rec.tracks.size(), 1u);
        EXPECT_EQ(rec.tracks[0].minAmount, 0);    // -0.4 rounded
        EXPECT_EQ(rec.tracks[0].maxAmount, -3);   // -2.6 rounded
        EXPECT_EQ(rec.tracks[0].maxSize, 72);
    }
}

TEST(PfmGenerator, RefusesBadInputAndUsage) {
    test::TempDir dir;
    const std::string afm = dir.file("bad.afm"), pfm = dir.file("out.pfm");
    ASSERT_TRUE(test::WriteFile(afm, "StartFontMetrics 2.0\nKPX A V many\n"));
    // Status 1 stands for input that cannot be used, here a pair amount that is no number and then
    // a missing file; status 2 stands for a wrong command line.
    EXPECT_EQ(RunPfmgen("-o " + test::ShellQuote(pfm) + " " + test::ShellQuote(afm)), 1);
    EXPECT_EQ(RunPfmgen("-o " + test::ShellQuote(pfm) + " " + test::ShellQuote(dir.file("missing.afm"))), 1);
    EXPECT_EQ(RunPfmgen(test::ShellQuote(afm)), 2);   // no output
    EXPECT_EQ(RunPfmgen("--family serif -o x " + test::ShellQuote(afm)), 2);
    EXPECT_FALSE(test::FileExists(pfm));
}

}  // namespace
}  // namespace wxr
