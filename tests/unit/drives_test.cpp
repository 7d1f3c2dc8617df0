// The file dialog's drive table from a mount table.
#include <gtest/gtest.h>

#include <set>

#include "platform/drives.h"

namespace wxr {
namespace {

// Feeds ParseMountTable written mount tables and checks the drives it makes from them. What a
// table can't tell, such as whether a mount point is a directory, whether a device is removable
// and what its label is, comes through DriveFacts, which this type answers from plain sets so that
// no real disk is touched. Its defaults are a directory, not removable and no label, and a test
// lists just the exceptions. The drives are then searched by path and by letter, and the last test
// reads the table of the running system.
struct FakeFacts : DriveFacts {
    std::set<std::string> files;               // mount points that are files, not directories
    std::set<std::string> removable;           // devices on removable disks
    std::map<std::string, std::string> labels; // device -> volume label
    bool isDirectory(const std::string& p) const override { return !files.count(p); }
    bool isRemovableDevice(const std::string& d) const override { return removable.count(d) > 0; }
    std::string volumeLabel(const std::string& d) const override {
        auto it = labels.find(d);
        return it == labels.end() ? std::string() : it->second;
    }
};

TEST(Drives, MountTableGivesLettersKindsAndLabels) {
    // The lines for proc, sysfs, cgroup2 and /dev/shm get no letter, while the tmpfs on /tmp does,
    // so the type alone does not decide. The \040 is the octal escape for a space in a mount
    // table.
    const char* table =
        "proc /proc proc rw 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "tmpfs /dev/shm tmpfs rw 0 0\n"
        "/dev/sda2 / ext4 rw 0 0\n"
        "/dev/sda3 /home ext4 rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "server:/export/fonts /net/Fonts nfs4 rw 0 0\n"
        "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
        "/dev/sdb1 /mnt/stick vfat rw 0 0\n"
        "/dev/sdc1 /media/user/My\\040Disk ext4 rw 0 0\n"
        "/dev/sda3 /etc/hosts ext4 rw 0 0\n"      // a bind-mounted file
        "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
        "/dev/sdd1 /srv ext4 rw 0 0\n"
        "/dev/sdd2 /srv xfs rw 0 0\n";            // covers the earlier /srv
    FakeFacts facts;
    facts.files = {"/etc/hosts"};
    // Only sdb1 is listed as removable. The disk sdc1 is expected as removable as well, so that
    // answer has to come from something other than this set, and its mount point is under /media.
    facts.removable = {"/dev/sdb1"};
    facts.labels = {{"/dev/sda2", "System"}, {"/dev/sdb1", "STICK"}};

    std::vector<Drive> d = ParseMountTable(table, facts);
    struct Want {
        char letter;
        DriveKind kind;
        const char* root;
        const char* text;
    };
    // Letters start at c and follow the table's order, with no gap for a skipped line. The text
    // shows the label in brackets if there is one, the server path for a network mount, and the
    // mount point in brackets otherwise.
    const Want want[] = {
        {'c', DriveKind::Fixed, "/", "c: [System]"},
        {'d', DriveKind::Fixed, "/home", "d: [/home]"},
        {'e', DriveKind::RamDisk, "/tmp", "e: [/tmp]"},
        {'f', DriveKind::Network, "/net/Fonts", "f: server:/export/fonts"},
        {'g', DriveKind::CdRom, "/media/cdrom", "g: [/media/cdrom]"},
        {'h', DriveKind::Removable, "/mnt/stick", "h: [STICK]"},
        {'i', DriveKind::Removable, "/media/user/My Disk", "i: [/media/user/My Disk]"},
        {'j', DriveKind::Fixed, "/srv", "j: [/srv]"},
    };
    // The loop below uses one index for both lists, so a difference in length must end the test
    // here.
    ASSERT_EQ(d.size(), std::size(want));
    for (std::size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(want[i].text);
        EXPECT_EQ(d[i].letter, want[i].letter);
        EXPECT_EQ(d[i].kind, want[i].kind);
        EXPECT_EQ(d[i].root, want[i].root);
        EXPECT_EQ(d[i].text, want[i].text);
    }
    EXPECT_EQ(d.back().fsType, "xfs");  // the later mount on /srv

    // Both / and /home contain this path, and the longer mount point wins.
    EXPECT_EQ(DriveOfPath(d, "/home/ann/fonts")->letter, 'd');
    EXPECT_EQ(DriveOfPath(d, "/homework")->letter, 'c');   // a prefix of a name is no parent
    EXPECT_EQ(DriveOfPath(d, "/media/user/My Disk/x")->letter, 'i');
    // A letter is found in either case, and an unused one gives null.
    EXPECT_EQ(DriveOfLetter(d, 'F')->root, "/net/Fonts");
    EXPECT_EQ(DriveOfLetter(d, 'q'), nullptr);
}

TEST(Drives, EmptyOrUnreadableTableStillHasTheRoot) {
    FakeFacts facts;
    // Neither the single word nor the blank line is a usable mount, yet the result has one fixed
    // drive for the root, so the table does not come back empty.
    std::vector<Drive> d = ParseMountTable("garbage\n\n", facts);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].letter, 'c');
    EXPECT_EQ(d[0].root, "/");
    EXPECT_EQ(d[0].kind, DriveKind::Fixed);
}

TEST(Drives, NoMoreThanTheLettersUpToZ) {
    std::string table = "/dev/a / ext4 rw 0 0\n";
    // The root takes c, which leaves the 23 letters d to z for /m0 to /m22; the other 17 mounts
    // get no drive.
    for (int i = 0; i < 40; ++i) table += "/dev/x" + std::to_string(i) + " /m" + std::to_string(i) + " ext4 rw 0 0\n";
    FakeFacts facts;
    std::vector<Drive> d = ParseMountTable(table, facts);
    ASSERT_EQ(d.size(), 24u);   // c to z
    EXPECT_EQ(d.back().letter, 'z');
    EXPECT_EQ(d.back().root, "/m22");
}

TEST(Drives, ThisSystemHasARootDrive) {
    std::vector<Drive> d = ReadDriveTable();
    ASSERT_FALSE(d.empty());
    // The rest of the text depends on the machine's disk label, so the check stops after the
    // letter.
    EXPECT_EQ(d[0].text.substr(0, 2), "c:");
    EXPECT_EQ(d[0].root, "/");
    for (const auto& drive : d) EXPECT_NE(drive.kind, DriveKind::None) << drive.root;
}

}  // namespace
}  // namespace wxr
