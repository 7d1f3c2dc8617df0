// Drives from the mount table.
#include "platform/drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace wxr {

namespace {

bool StartsWithDir(std::string_view path, std::string_view dir) {
    // The root ends in its own slash, so the boundary test below would fail for "/usr".
    if (dir == "/") return !path.empty() && path.front() == '/';
    // The match must end at a component boundary: "/media" covers "/media/usb" but not
    // "/mediafiles".
    return path.starts_with(dir) && (path.size() == dir.size() || path[dir.size()] == '/');
}

bool OneOf(std::string_view s, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), s) != set.end();
}

// "\040" and the like: the mount table writes blanks, tabs, newlines and backslashes so.
std::string Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // At least four characters must remain, so the three digits can be read without running
        // past the end; anything else is copied as it stands.
        if (field[i] == '\\' && field.size() - i >= 4) {
            auto oct = [](char c) { return c >= '0' && c <= '7'; };
            if (oct(field[i + 1]) && oct(field[i + 2]) && oct(field[i + 3])) {
                // For "\040" this is 0 << 6 | 4 << 3 | 0 = 32, a blank.
                out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                         (field[i + 3] - '0'));
                // Three here and one from the loop step over the whole escape.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// udev names the label links with "\x20" for a blank and the like.
std::string UnescapeHex(std::string_view name) {
    std::string out;
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Both digits are checked first, so std::stoi can't throw: "My\x20Disk" becomes "My Disk".
        if (name[i] == '\\' && name.size() - i >= 4 && name[i + 1] == 'x' && hex(name[i + 2]) && hex(name[i + 3])) {
            out += static_cast<char>(std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16));
            i += 3;
            continue;
        }
        out += name[i];
    }
    return out;
}

// A local volume reads "d: [Backup]", a network one "e: server:/share", and a drive without a
// label just "d:".
std::string EntryText(const Drive& d) {
    std::string t;
    t += d.letter;
    t += ':';
    if (!d.label.empty()) {
        if (d.kind == DriveKind::Network) {
            t += ' ';
            t += d.label;
        } else {
            t += " [";
            t += d.label;
            t += ']';
        }
    }
    return t;
}

// Answers from the running system. A lookup that fails counts as no or as an empty label, so a
// drive is still listed when its details can't be read.
class SystemFacts : public DriveFacts {
public:
    bool isDirectory(const std::string& path) const override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    bool isRemovableDevice(const std::string& device) const override {
        // Sources such as "tmpfs" or "server:/share" have no device node to look up.
        if (!device.starts_with("/dev/")) return false;
        char real[PATH_MAX];
        // Links such as those in /dev/disk/by-uuid are resolved first, because sysfs knows the
        // device by its kernel name, e.g. "sda1".
        if (::realpath(device.c_str(), real) == nullptr) return false;
        std::string name = std::string(real).substr(std::string_view(real).rfind('/') + 1);
        // A partition's disk is the directory above the partition in /sys/class/block.
        std::string sys = "/sys/class/block/" + name;
        char disk[PATH_MAX];
        if (::realpath(sys.c_str(), disk) == nullptr) return false;
        // The first file that holds a number decides. A whole disk has one in its own directory;
        // for "sda1" that read fails and the parent, "sda", is tried.
        for (std::string dir : {std::string(disk), std::string(disk) + "/.."}) {
            std::ifstream f(dir + "/removable");
            int v = 0;
            if (f >> v) return v == 1;
        }
        return false;
    }
    std::string volumeLabel(const std::string& device) const override {
        if (!device.starts_with("/dev/")) return {};
        char dev[PATH_MAX];
        if (::realpath(device.c_str(), dev) == nullptr) return {};
        // /dev/disk/by-label holds one link per labelled volume, named by the label.
        std::string dir = "/dev/disk/by-label";
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0) return {};
        std::string found;
        if (auto* d = ::opendir(dir.c_str())) {
            while (auto* e = ::readdir(d)) {
                std::string n = e->d_name;
                if (n == "." || n == "..") continue;
                char target[PATH_MAX];
                // Both sides are fully resolved paths, so the match holds however the mount table
                // spells the device.
                if (::realpath((dir + "/" + n).c_str(), target) != nullptr && std::string_view(target) == dev) {
                    found = UnescapeHex(n);
                    break;
                }
            }
            ::closedir(d);
        }
        return found;
    }
};

}  // namespace

// The order of the tests is the rule: the mount point can rule a mount out before its type is
// looked at, and the type wins over the place, so a tmpfs below /media is a RAM disk, not a
// removable drive. None means that the mount gets no letter.
DriveKind KindOfMount(std::string_view fsType, std::string_view device, std::string_view mountPoint,
                      bool removableDevice) {
    for (std::string_view area : {"/proc", "/sys", "/dev"})
        if (StartsWithDir(mountPoint, area)) return DriveKind::None;
    if (OneOf(fsType, {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "debugfs",
                       "tracefs", "pstore", "bpf", "mqueue", "hugetlbfs", "configfs", "fusectl", "binfmt_misc",
                       "autofs", "efivarfs", "selinuxfs", "nsfs", "rpc_pipefs", "nfsd", "fuse.gvfsd-fuse",
                       "fuse.portal", "swap"}))
        return DriveKind::None;
    if (OneOf(fsType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs",
                       "fuse.sshfs", "sshfs", "fuse.rclone", "davfs", "fuse.davfs2", "lustre"}))
        return DriveKind::Network;
    if (OneOf(fsType, {"iso9660", "udf"}) || device.starts_with("/dev/sr") || device.starts_with("/dev/cdrom"))
        return DriveKind::CdRom;
    if (OneOf(fsType, {"tmpfs", "ramfs"})) return DriveKind::RamDisk;
    // The mount point counts too, since external hard disks often don't report themselves as
    // removable.
    if (removableDevice || StartsWithDir(mountPoint, "/media") || StartsWithDir(mountPoint, "/run/media"))
        return DriveKind::Removable;
    return DriveKind::Fixed;
}

std::vector<Drive> ParseMountTable(std::string_view table, const DriveFacts& facts) {
    std::vector<Drive> mounts;
    Drive root;
    // The root drive is set up before the table is read, so there is a "c" even when the table is
    // empty.
    root.kind = DriveKind::Fixed;
    root.root = "/";
    std::istringstream in{std::string(table)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type)) continue;
        // Decoded only after the line is split, or a blank inside a name would break the field in
        // two.
        device = Unescape(device);
        point = Unescape(point);
        if (point.empty() || point.front() != '/') continue;
        // Mount points are compared as text here and in StartsWithDir, so a closing slash would
        // spoil the match.
        if (point.size() > 1 && point.back() == '/') point.pop_back();
        if (point == "/") {
            // A later line for "/" overwrites the earlier one; the kind stays Fixed whatever the
            // type.
            root.device = device;
            root.fsType = type;
            continue;
        }
        DriveKind kind = KindOfMount(type, device, point, facts.isRemovableDevice(device));
        // A later mount on the same point covers the earlier one.
        std::erase_if(mounts, [&](const Drive& m) { return m.root == point; });
        // Comes after the erase, so a mount that gets no drive still hides the one it covers.
        // Single files can be mounted too, and are dropped here.
        if (kind == DriveKind::None || !facts.isDirectory(point)) continue;
        Drive d;
        d.kind = kind;
        d.root = point;
        d.device = device;
        d.fsType = type;
        mounts.push_back(std::move(d));
    }

    std::vector<Drive> drives;
    root.letter = 'c';
    drives.push_back(std::move(root));
    char next = 'd';
    for (auto& m : mounts) {
        // "d" to "z" serve 23 mounts, in table order.
        if (next > 'z') break;  // no letters left: the rest has no entry
        m.letter = next++;
        drives.push_back(std::move(m));
    }
    for (auto& d : drives) {
        if (d.kind == DriveKind::Network)
            d.label = d.device;
        else {
            // Without a volume label the mount point stands in. The text is built last, as it
            // needs both letter and label.
            d.label = facts.volumeLabel(d.device);
            if (d.label.empty()) d.label = d.root;
        }
        d.text = EntryText(d);
    }
    return drives;
}

std::vector<Drive> ReadDriveTable() {
    std::ifstream f("/proc/self/mounts");
    std::stringstream text;
    // If the table can't be opened, the text stays empty and the result is the root alone, shown
    // as "c: [/]".
    if (f) text << f.rdbuf();
    return ParseMountTable(text.str(), SystemFacts{});
}

// The longest matching root wins: "/media/usb/a" belongs to "/media/usb" although "/" matches as
// well. A relative path gives null. The result points into drives, so it is valid only while that
// vector is unchanged.
const Drive* DriveOfPath(const std::vector<Drive>& drives, std::string_view path) {
    const Drive* best = nullptr;
    for (const auto& d : drives)
        if (StartsWithDir(path, d.root) && (best == nullptr || d.root.size() > best->root.size())) best = &d;
    return best;
}

const Drive* DriveOfLetter(const std::vector<Drive>& drives, char letter) {
    // Stored letters are lower case, so "D" finds the same drive as "d".
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    for (const auto& d : drives)
        if (d.letter == letter) return &d;
    return nullptr;
}

}  // namespace wxr
