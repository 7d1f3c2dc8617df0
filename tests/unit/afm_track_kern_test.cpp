// The track-kerning section of an AFM file whose entries do not match its count, holds
// comments, or holds a value that is no number: what was read stays.
#include <gtest/gtest.h>

#include <memory>
#include <string>


#include "pipeline/import_job.h"
#include "metrics/readers.h"
#include "support/companion_reads.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

// Writes the text to a temporary file and reads it at the given strictness, without a progress
// screen. The job points at options and header, which are declared before it and so outlive it.
struct Read {
    test::TempDir dir;
    ImportOptions options;
    FontHeader header;
    ImportJob job;
    std::unique_ptr<AfmMetrics> afm;

    Read(const std::string& text, std::int16_t strict) {
        const std::string path = dir.file("test.afm");
        EXPECT_TRUE(test::WriteFile(path, text));
        job.setup.options = &options;
        job.setup.header = &header;
        job.tables.afmNames = std::make_unique<NameTable>();
        // Has to be set before the reading, since it decides whether a bad value ends it.
        job.status.StrictLevel = strict;
        afm = test::ReadAfm(job, path);
    }
};

// CapHeight stands before the track section and XHeight, in kPairs, after it. A test can thus tell
// whether earlier values survived and whether the reading went on past the section.
const std::string kHead =
    "StartFontMetrics 2.0\nFontName Test-Roman\nCapHeight 662\n"
    "StartCharMetrics 2\nC 65 ; WX 722 ; N A ;\nC 86 ; WX 722 ; N V ;\nEndCharMetrics\n"
    "StartKernData\n";
const std::string kPairs = "StartKernPairs 1\nKPX A V -80\nEndKernPairs\nEndKernData\nXHeight 450\nEndFontMetrics\n";

TEST(AfmTrackKern, WhatTheSectionHoldsIsKeptWithEverythingAfterIt) {
    struct Case {
        const char* what;
        std::string section;
        std::vector<float> maxKerns;   // of the entries kept
    };
    // The declared count is an upper limit: with 3 declared and 2 present both are kept, with 1
    // declared and 2 present only the first. The maxKern values differ, so they show which entries
    // were kept.
    const Case cases[] = {
        {"as many entries as its count", "StartTrackKern 2\nTrackKern -1 6 0 72 -1\nTrackKern -2 6 0 72 -2\nEndTrackKern\n",
         {-1, -2}},
        {"fewer entries than its count", "StartTrackKern 3\nTrackKern -1 6 0 72 -1\nTrackKern -2 6 0 72 -2\nEndTrackKern\n",
         {-1, -2}},
        {"a comment inside",
         "StartTrackKern 2\nComment two tracks follow, then the end\nTrackKern -1 6 0 72 -1\nComment and one more\n"
         "TrackKern -2 6 0 72 -2\nEndTrackKern\n",
         {-1, -2}},
        {"more entries than its count", "StartTrackKern 1\nTrackKern -1 6 0 72 -1\nTrackKern -2 6 0 72 -2\nEndTrackKern\n",
         {-1}},
        {"no entries", "StartTrackKern 2\nEndTrackKern\n", {}},
    };
    for (const Case& c : cases) {
        // A wrong count is no complaint: both levels must give the same data and leave the error
        // code at 0.
        for (const std::int16_t strict : {std::int16_t{0}, std::int16_t{1}}) {
            SCOPED_TRACE(std::string(c.what) + " strict " + std::to_string(strict));
            Read r(kHead + c.section + kPairs, strict);
            ASSERT_NE(r.afm, nullptr);
            EXPECT_EQ(r.job.status.ErrorCode, 0);
            EXPECT_EQ(r.afm->CapHeight, 662);
            EXPECT_EQ(r.afm->XHeight, 450);
            EXPECT_EQ(r.afm->storedPairCount, 1);
            // The track table ends up exactly as long as the number of entries kept, also when
            // more were declared or none was present.
            ASSERT_EQ(r.afm->tracks.size(), c.maxKerns.size());
            EXPECT_EQ(r.afm->trackCount, static_cast<int>(c.maxKerns.size()));
            for (std::size_t i = 0; i < c.maxKerns.size(); ++i) EXPECT_EQ(r.afm->tracks[i].maxKern, c.maxKerns[i]) << i;
        }
    }
}

TEST(AfmTrackKern, AValueThatIsNoNumber) {
    // The word "six" stands where the second entry's smallest size belongs, so its degree has
    // already been read by then.
    const std::string text =
        kHead + "StartTrackKern 2\nTrackKern -1 6 0 72 -1\nTrackKern -2 six 0 72 -2\nEndTrackKern\n" + kPairs;
    // Tolerated: the value reader's result stands and the file is read to its end.
    Read tolerant(text, 0);
    ASSERT_NE(tolerant.afm, nullptr);
    EXPECT_EQ(tolerant.job.status.ErrorCode, 0);
    ASSERT_EQ(tolerant.afm->tracks.size(), 2u);
    EXPECT_EQ(tolerant.afm->tracks[1].degree, -2);
    EXPECT_EQ(tolerant.afm->XHeight, 450);
    // Strict: the complaint stays for the driver and what was read before it is kept.
    Read strict(text, 1);
    ASSERT_NE(strict.afm, nullptr);
    EXPECT_EQ(strict.job.status.ErrorCode, 8500);
    EXPECT_EQ(strict.afm->CapHeight, 662);
    // At least one, because only the entry before the bad value is certain to be whole; the test
    // leaves open whether the broken one is there.
    ASSERT_GE(strict.afm->tracks.size(), 1u);
    EXPECT_EQ(strict.afm->tracks[0].maxKern, -1.0f);
    // XHeight still has the mark of an absent metric: in strict mode the reading ended before the
    // lines after the section.
    EXPECT_EQ(strict.afm->XHeight, -32768);
}

}  // namespace
}  // namespace wxr
