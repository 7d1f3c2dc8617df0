// The file dialog's drives on a system without drive letters: the mounted file
// systems from the mount table, each under a letter (c: is "/", then d:, e:, ...
// in the order of the table), with a kind and a label.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wxr {

// The kinds of the drive list; the numbers are those of the list entries, and
// number - 1 is the picture of the kind in the drive picture strip.
enum class DriveKind { None = 0, Removable = 1, Fixed = 2, Network = 3, CdRom = 4, RamDisk = 5 };

struct Drive {
    char letter = 0;          // 'c' to 'z'
    DriveKind kind = DriveKind::None;
    std::string root;         // the mount point, "/" for drive c:
    std::string device;       // the mount table's source field
    std::string fsType;
    std::string label;        // volume label, network name or the mount point
    std::string text;         // the entry text: "c: [label]", "e: server:/export", "f:"
};

// Facts about the system that the mount table does not hold; the real ones read
// /sys and /dev/disk/by-label, tests give their own.
struct DriveFacts {
    virtual ~DriveFacts() = default;
    // The mount point exists and is a directory (bind mounts of single files are not drives).
    virtual bool isDirectory(const std::string& path) const = 0;
    // The block device (such as /dev/sdb1) sits on a disk the kernel marks removable.
    virtual bool isRemovableDevice(const std::string& device) const = 0;
    // The volume label of the block device, empty when it has none.
    virtual std::string volumeLabel(const std::string& device) const = 0;
};

// The kind of one mount, from its file-system type, device and mount point:
// pseudo file systems and system areas (/proc, /sys, /dev) are None.
DriveKind KindOfMount(std::string_view fsType, std::string_view device, std::string_view mountPoint,
                      bool removableDevice);

// The drive table from the text of a mount table (the format of /proc/self/mounts:
// device, mount point, type, options, with "\040" style escapes). A mount point
// that appears again later replaces the earlier entry (the later mount covers it).
std::vector<Drive> ParseMountTable(std::string_view table, const DriveFacts& facts);

// The drive table of this system (from /proc/self/mounts; "/" alone when it cannot be read).
std::vector<Drive> ReadDriveTable();

// The drive holding path (an absolute, normalised path): the one with the longest
// root that is a leading part of it; nullptr when there is none.
const Drive* DriveOfPath(const std::vector<Drive>& drives, std::string_view path);
const Drive* DriveOfLetter(const std::vector<Drive>& drives, char letter);

}  // namespace wxr
