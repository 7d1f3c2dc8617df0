// The profile read once per job and written only when a value changes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include <fstream>
#include <string>

#include "platform/profile.h"
#include "support/host_env.h"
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

// The copy a snapshot read is used by the next one only while the file is the one it was
// read from: a change in place of the same size at once after the read (within the clock's
// step, when its times may not move), the same later, and a file replaced are all seen.
TEST(ProfileOnce, ALaterSnapshotSeesEveryChangeOfTheFile) {
    struct Case {
        const char* name;
        int waitMs;    // between the read and the change
        bool replace;  // a new file renamed over it (else rewritten in place)
    };
    const Case cases[] = {{"in place at once", 0, false}, {"in place later", 40, false}, {"replaced later", 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string ini = dir.file("gxw.ini");
        std::ofstream(ini) << "[Type1Import]\nSEAC=yes\n";
        if (c.waitMs > 0) ::usleep(40'000);   // settled before the read
        Profile p(ini);
        {
            const Profile::Snapshot job(&p);
            EXPECT_TRUE(p.ReadBool("Type1Import", "SEAC", false));
        }
        ::usleep(static_cast<useconds_t>(c.waitMs) * 1000);
        const std::string text = "[Type1Import]\nSEAC=no \n";   // as long as before
        if (c.replace) {
            std::ofstream(ini + ".new") << text;
            ASSERT_EQ(std::rename((ini + ".new").c_str(), ini.c_str()), 0);
        } else {
            std::ofstream(ini) << text;
        }
        const Profile::Snapshot next(&p);
        EXPECT_FALSE(p.ReadBool("Type1Import", "SEAC", true));
    }
}

// A write that changes nothing in a snapshot's copy of the file as it is now leaves the
// file alone; one whose value another program changed behind a kept copy is written.
TEST(ProfileOnce, AKeptCopyNeverHidesAChangeFromAWrite) {
    test::TempDir dir;
    const std::string ini = dir.file("gxw.ini");
    std::ofstream(ini) << "[Type1Import]\ndirectory=/a/*.pfb\n";
    ::usleep(40'000);
    Profile p(ini);
    const ino_t first = InodeOf(ini);
    {
        const Profile::Snapshot job(&p);
        EXPECT_EQ(p.ReadString("Type1Import", "directory", ""), "/a/*.pfb");
        EXPECT_TRUE(p.WriteString("Type1Import", "directory", "/a/*.pfb", Profile::Sync::Atomic));
        EXPECT_EQ(InodeOf(ini), first);
    }
    // Another program stores another directory.
    std::ofstream(ini + ".new") << "[Type1Import]\ndirectory=/b/*.pfb\n";
    ASSERT_EQ(std::rename((ini + ".new").c_str(), ini.c_str()), 0);
    {
        const Profile::Snapshot job(&p);
        EXPECT_TRUE(p.WriteString("Type1Import", "directory", "/a/*.pfb", Profile::Sync::Atomic));
    }
    Profile fresh(ini);
    EXPECT_EQ(fresh.ReadString("Type1Import", "directory", ""), "/a/*.pfb");
    EXPECT_EQ(hosttest::ListDir(dir.path()), std::vector<std::string>{"gxw.ini"});
}

}  // namespace
}  // namespace wxr
