// Private profile files (gxw.ini): sections in brackets, one key=value per line,
// names compared without regard to case, first match wins, defaults when absent.
// Writes replace the file atomically (temporary file, then rename), and only when a
// value changes, under an exclusive lock on the file, so that writers in other processes
// lose nothing: each reads the file afresh under the lock and rewrites it once for all
// the keys it writes. A symbolic link is written through to its target; a read-only
// file, or one above kMaxProfileBytes, is left alone (the write fails, lastError() says
// why). Inside a Snapshot the file is read once and every read uses that copy; the copy is
// kept for the next Snapshot, which uses it again while the file is the same (one stat:
// its inode, size and times unchanged since it was read, and last changed well before).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wxr {

// The largest profile read (1 MiB; a real one holds a few hundred bytes): a larger file
// is read as empty and never rewritten.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{1} << 20;

class Profile {
public:
    explicit Profile(std::string path) : path_(std::move(path)) {}

    // While one lives, the file's lines are read once and kept (an import job reads
    // its preferences this way); writes keep the copy up to date. Snapshots nest. A later
    // snapshot reads the file again only when it has changed.
    class Snapshot {
    public:
        explicit Snapshot(const Profile* profile);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        const Profile* profile_;
    };

    const std::string& path() const { return path_; }

    // The value (cut at max characters), or dflt when the file, section or key is absent.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view dflt,
                           std::size_t max = 255) const;
    // Durable: the new file's data reach the disk before it replaces the old one (fsync);
    // a value that is cheap to lose (the last directory) is only replaced atomically.
    enum class Sync { Durable, Atomic };
    bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                     Sync sync = Sync::Durable);
    // Every key=value of entries in one rewrite of the file (none when nothing changes:
    // inside a snapshot whose copy is the file as it is now, not even a look under the lock).
    bool WriteStrings(std::string_view section, const std::vector<std::pair<std::string_view, std::string>>& entries,
                      Sync sync = Sync::Durable);
    // Why the last write failed (empty after one that succeeded).
    const std::string& lastError() const { return error_; }
    // Yes/no values: true when the first character is Y/y or the second is n/N.
    bool ReadBool(std::string_view section, std::string_view key, bool dflt) const;
    bool WriteBool(std::string_view section, std::string_view key, bool value);

    // $WXR_PROFILE, else gxw.ini beside the program when it exists, else
    // $XDG_CONFIG_HOME/wxr/gxw.ini (~/.config/wxr/gxw.ini).
    static std::string DefaultPath(std::string_view programDir);

private:
    // The lines of the file: the kept copy inside a snapshot, else read now into scratch.
    const std::vector<std::string>& Lines(std::vector<std::string>& scratch) const;

public:
    // What a stat of the file says about its contents (exists false: there is none).
    struct Stamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0, changedNs = 0, statusNs = 0;
        bool operator==(const Stamp&) const = default;
    };

private:
    std::string path_;
    std::string error_;
    mutable int snapshots_ = 0;
    mutable bool held_ = false;     // lines_ is the copy of the present snapshot
    mutable std::vector<std::string> lines_;
    mutable bool kept_ = false;     // lines_ is the file as stamp_ says, settled: usable again
    mutable Stamp stamp_;
};

// The yes/no rule on a value text (only its first 9 characters are looked at).
bool ProfileTextIsYes(std::string_view value);

}  // namespace wxr
