// The profile read once per job and written only when a value changes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/profile.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(ProfileOnce, AnUnchangedValueIsNotWrittenAgain) {
    test::TempDir dir;
    const std::string ini = dir.file("gxw.ini");
    std::ofstream(ini) << "[Type1Import]\ndirectory=/fonts/*.pfb\nKerning=afm\n";
    Profile p(ini);
    const ino_t before = InodeOf(ini);
    ASSERT_NE(before, 0u);
    EXPECT_TRUE(p.WriteString("Type1Import", "directory", "/fonts/*.pfb"));
    EXPECT_EQ(InodeOf(ini), before);                 // the file was not replaced
    EXPECT_TRUE(p.WriteString("Type1Import", "DIRECTORY", "/other/*.pfb"));
    EXPECT_NE(InodeOf(ini), before);                 // a new value replaces it
    EXPECT_EQ(p.ReadString("Type1Import", "directory", ""), "/other/*.pfb");
    EXPECT_EQ(p.ReadString("Type1Import", "Kerning", ""), "afm");
}

TEST(ProfileOnce, ASnapshotReadsTheFileOnce) {
    test::TempDir dir;
    const std::string ini = dir.file("gxw.ini");
    std::ofstream(ini) << "[Type1Import]\nSEAC=yes\n";
    Profile p(ini);
    {
        const Profile::Snapshot job(&p);
        EXPECT_TRUE(p.ReadBool("Type1Import", "SEAC", false));
        std::ofstream(ini) << "[Type1Import]\nSEAC=no\n";   // changed behind the job's back
        EXPECT_TRUE(p.ReadBool("Type1Import", "SEAC", false));
        // The job's own writes are seen at once.
        EXPECT_TRUE(p.WriteString("Type1Import", "directory", "/f/*.pfb"));
        EXPECT_EQ(p.ReadString("Type1Import", "directory", ""), "/f/*.pfb");
    }
    EXPECT_FALSE(p.ReadBool("Type1Import", "SEAC", true));    // the next job reads the file
}

}  // namespace
}  // namespace wxr
