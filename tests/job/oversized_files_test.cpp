// Files far larger than any real font or metrics file: the font program, its AFM or its INF
// is refused before it is read, with a message that names it, and the job leaves no file.
// The files are sparse: they cost no disk and, refused, no memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fontprog/font_stream.h"
#include "support/reading_job.h"
#include "resources/strings.h"
#include "support/font_source.h"
#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

// A sparse file of size bytes at path.
bool Sparse(const std::string& path, unsigned long long size) {
    return test::WriteFile(path, "") && ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

TEST(OversizedFiles, AFontOrCompanionAboveTheBoundIsRefusedByName) {
    struct Case {
        const char* what;
        const char* bigFile;            // the sparse file beside a good font.pfb
        unsigned long long size;
        bool fontIsBig;                 // the sparse file is the font itself
    };
    const Case cases[] = {
        {"font one byte past the bound", "big.pfb", kMaxReadFileSize + 1, true},
        {"font of 30 GiB", "big.pfb", 30ull << 30, true},
        {"AFM one byte past the bound", "font.afm", kMaxReadFileSize + 1, false},
        {"AFM of 30 GiB", "font.afm", 30ull << 30, false},
        {"INF of 3 GiB", "font.inf", 3ull << 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string font = test::BuildFont(dir, "font.pfb", test::FontSource{}.text());
        ASSERT_FALSE(font.empty());
        const std::string big = dir.file(c.bigFile);
        ASSERT_TRUE(Sparse(big, c.size));
        auto run = test::RunImport(c.fontIsBig ? big : font);
        EXPECT_EQ(run->result, err::FileTooLarge) << run->why();
        EXPECT_EQ(run->message, std::string(LoadString(err::FileTooLarge)) + c.bigFile) << run->why();
        EXPECT_TRUE(run->exchangePath.empty());
        EXPECT_TRUE(run->leftovers.empty());
    }
}

TEST(OversizedFiles, AFileAtTheBoundIsRead) {
    // The bound itself is allowed: a font of nothing but zeros is read and found no font.
    test::TempDir dir;
    const std::string big = dir.file("zeros.pfb");
    ASSERT_TRUE(Sparse(big, kMaxReadFileSize));
    auto run = test::RunImport(big);
    EXPECT_EQ(run->result, err::NotPfb) << run->why();
    EXPECT_TRUE(run->leftovers.empty());
}

TEST(OversizedFiles, CancelStopsAReadBetweenItsPieces) {
    // Cancel at the first look: the read of a 16 MiB AFM stops there, and nothing of it is kept.
    test::TempDir dir;
    const std::string path = dir.file("long.afm");
    ASSERT_TRUE(Sparse(path, 16ull << 20));
    test::RecordingProgress screen;
    screen.cancelAtPoll = 1;
    test::ReadingJob job;
    job.reading.progress = Progress{&screen, true, true};
    EXPECT_FALSE(OpenTextStream(job.reading, job.status, path));
    EXPECT_EQ(job.status.ErrorCode, err::Cancelled);
    EXPECT_EQ(screen.polls, 1);
    EXPECT_TRUE(job.reading.stream.file.empty());
    EXPECT_FALSE(job.reading.stream.isOpen);
}

}  // namespace
}  // namespace wxr
