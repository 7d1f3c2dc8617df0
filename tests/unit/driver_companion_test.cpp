// Companion file names and the lookup beside the font and along directory lists.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/import_driver.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

// Builds small directory trees under a temporary root and checks which path the lookup returns for
// them. The tests go through the same chain: ChangeExtension turns the font path into the wanted
// name, and FindCompanionFile looks for that name beside the font and then along a list split at
// semicolons. FileSizeOf is tested on its own for the difference between an empty file and an
// absent one. LastDirectoryFor, which turns a font path into a directory with a file pattern,
// needs no tree.
class Companion : public ::testing::Test {
protected:
    // With an empty root the paths built below would begin at the file system's own root, so a
    // fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(root_.empty()); }
    // Writes root/rel (with its directories) and returns its path.
    std::string make(const std::string& rel, const std::string& content) {
        std::string p = dir_.write(rel, content);
        EXPECT_TRUE(test::FileExists(p)) << p;
        return p;
    }
    test::TempDir dir_;
    // This is initialised from dir_, so it has to stay declared after it.
    std::string root_ = dir_.path();
};

TEST(ChangeExtension, Table) {
    struct Case { const char* path; const char* ext; const char* out; };
    // An extension counts from the last dot of the file name, and a name that begins with its sole
    // dot has none: .hidden gets .AFM added instead of being replaced.
    const Case cases[] = {
        {"/usr/share/fonts/A.PFB", ".PFM", "/usr/share/fonts/A.PFM"},
        {"/x/font.name.pfb", ".AFM", "/x/font.name.AFM"},
        {"/x/font", ".INF", "/x/font.INF"},
        {"/x.d/font", ".INF", "/x.d/font.INF"},           // a dot in the directory is no extension
        {"/x/.hidden", ".AFM", "/x/.hidden.AFM"},
        {"relative.t1", ".AFM", "relative.AFM"},
        {"/a/very-long-font-file-name-without-cuts.pfb", ".PFM", "/a/very-long-font-file-name-without-cuts.PFM"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChangeExtension(c.path, c.ext), c.out) << c.path;
}

TEST_F(Companion, FileSizeOfFindsNamesWithoutRegardToCase) {
    make("d/a.afm", "12345");
    make("d/empty.afm", "");
    ::mkdir((root_ + "/d/dir.afm").c_str(), 0700);
    EXPECT_EQ(FileSizeOf(root_ + "/d/a.afm"), 5);
    EXPECT_EQ(FileSizeOf(root_ + "/d/A.AFM"), 5);
    // An empty file gives 0 and an absent one -1, so a caller can tell the two apart.
    EXPECT_EQ(FileSizeOf(root_ + "/d/empty.AFM"), 0);
    EXPECT_EQ(FileSizeOf(root_ + "/d/b.afm"), -1);
    EXPECT_EQ(FileSizeOf(root_ + "/nodir/a.afm"), -1);
    EXPECT_EQ(FileSizeOf(root_ + "/d/dir.afm"), -1);       // a directory is no companion file
}

TEST_F(Companion, AnEmptyFileBesideTheFontCountsAsAbsent) {
    std::string font = make("fonts/A.PFB", "font");
    make("fonts/A.AFM", "");
    std::string listed = make("afm1/A.AFM", "StartFontMetrics");
    // The directory afm2 is not created; the entry before it already gives the match.
    std::string list = root_ + "/afm1;" + root_ + "/afm2";
    EXPECT_EQ(FindCompanionFile(ChangeExtension(font, ".AFM"), list), listed);
}

TEST_F(Companion, TheFileBesideTheFontComesFirst) {
    std::string font = make("fonts/B.pfb", "font");
    // The name asked for is B.AFM while the disk has b.afm, so the result must carry the spelling
    // found in the directory.
    std::string beside = make("fonts/b.afm", "x");
    make("afm1/B.AFM", "y");
    EXPECT_EQ(FindCompanionFile(ChangeExtension(font, ".AFM"), root_ + "/afm1"), beside);   // real spelling
}

TEST_F(Companion, EveryListEntryIsTried) {
    std::string font = make("fonts/C.pfb", "font");
    std::string second = make("two/c.pfm", "pfm");
    make("one/other.pfm", "pfm");
    // The first real entry ends in a slash and holds just a file of another name, so the search
    // has to go on to the last entry.
    std::string list = ";" + root_ + "/one/;;" + root_ + "/two";   // empty entries are skipped
    EXPECT_EQ(FindCompanionFile(ChangeExtension(font, ".PFM"), list), second);
    EXPECT_EQ(FindCompanionFile(ChangeExtension(font, ".INF"), list), "");
    EXPECT_EQ(FindCompanionFile(ChangeExtension(font, ".PFM"), ""), "");
}

TEST_F(Companion, RelativeEntriesAreTakenFromTheCurrentDirectory) {
    std::string font = make("fonts/D.pfb", "font");
    std::string inRel = make("rel/sub/D.INF", "inf");
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    // The current directory belongs to the whole process, so it is put back before the result is
    // compared. The result is expected as a full path although the entry was the bare name sub.
    ASSERT_EQ(::chdir((root_ + "/rel").c_str()), 0);
    std::string found = FindCompanionFile(ChangeExtension(font, ".INF"), "sub");
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_EQ(found, inRel);
}

// The listing a session keeps from one job to the next (each job starts with
// RecheckListing) finds a companion file that came after it: made at once after the listing
// (within the clock's step, when the directory's time may not move), made later, or made
// after the listing was taken up again once.
TEST_F(Companion, AListingKeptAcrossJobsSeesFilesThatCameAfterIt) {
    struct Case {
        const char* name;
        int settleMs;   // the wait before the listing and between it and the new file
        bool usedBetween;
    };
    const Case cases[] = {{"listed right after a change, the file at once", 0, false},
                          {"later", 40, false},
                          {"after a later job", 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = std::string("fonts-") + std::to_string(&c - cases);
        const std::string font = make(sub + "/A.pfb", "font");
        make(sub + "/A.pfm", "pfm");
        ::usleep(static_cast<useconds_t>(c.settleMs) * 1000);
        JobCarry carry;
        RecheckListing(carry.companions);
        EXPECT_EQ(FindCompanionFile(ChangeExtension(font, ".AFM"), "", &carry.companions), "");
        ::usleep(static_cast<useconds_t>(c.settleMs) * 1000);
        if (c.usedBetween) {
            RecheckListing(carry.companions);
            EXPECT_EQ(FindCompanionFile(ChangeExtension(font, ".AFM"), "", &carry.companions), "");
        }
        const std::string afm = make(sub + "/a.afm", "afm");
        RecheckListing(carry.companions);   // the next job
        EXPECT_EQ(FindCompanionFile(ChangeExtension(font, ".AFM"), "", &carry.companions), afm);
        // Within one job the listing serves the three companions without a look.
        EXPECT_EQ(FindCompanionFile(ChangeExtension(font, ".PFM"), "", &carry.companions), root_ + "/" + sub + "/A.pfm");
    }
}

TEST(LastDirectory, ValueForTheFontPath) {
    EXPECT_EQ(LastDirectoryFor("/usr/share/fonts/a.pfb"), "/usr/share/fonts/*.pfb");
    EXPECT_EQ(LastDirectoryFor("/x.t1"), "/*.t1");
    EXPECT_EQ(LastDirectoryFor("/d/font"), "/d/*");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(LastDirectoryFor("sub/b.PFB"), std::string(cwd) + "/sub/*.PFB");
    // The value would take 1 + 80 + 6 = 87 bytes, and the answer is an empty string, not a
    // shortened path.
    EXPECT_EQ(LastDirectoryFor("/" + std::string(80, 'd') + "/a.pfb"), "");   // does not fit 79 bytes
}

}  // namespace
}  // namespace wxr
