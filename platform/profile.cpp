// Private profile files: "[section]" lines, "key=value" lines; names without regard
// to case; the first matching key of a section of that name wins.
#include "platform/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "model/text.h"
#include "platform/files.h"

namespace wxr {

namespace {

// The section name of a "[name]" line; nullopt for other lines.
bool SectionName(std::string_view line, std::string_view& name) {
    line = TrimLine(line);
    if (line.size() < 2 || line.front() != '[') return false;
    auto close = line.find(']');
    if (close == std::string_view::npos) return false;
    name = TrimLine(line.substr(1, close - 1));
    return true;
}

// Splits a "key=value" line; false for lines without "=" (and comments).
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = TrimLine(line);
    if (t.empty() || t.front() == ';') return false;
    auto eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = TrimLine(t.substr(0, eq));
    value = TrimLine(t.substr(eq + 1));
    return true;
}


enum class Read { Done, Absent, TooLarge, Failed };

// The whole file of fd into text, refused above kMaxProfileBytes before it is read; known
// (when given) is what a stat of fd said already.
Read ReadBounded(int fd, std::string& text, const struct stat* known = nullptr) {
    struct stat st {};
    if (known != nullptr) st = *known;
    else if (::fstat(fd, &st) != 0) return Read::Failed;
    if (static_cast<unsigned long long>(st.st_size) > kMaxProfileBytes) return Read::TooLarge;
    text.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Read::Failed;
        if (n == 0) return Read::Done;
        // A file that grows while it is read stops at the bound too.
        if (text.size() + static_cast<std::size_t>(n) > kMaxProfileBytes) return Read::TooLarge;
        text.append(buf, static_cast<std::size_t>(n));
    }
}

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

Profile::Stamp StampOf(const struct stat& st) {
    Profile::Stamp s;
    s.exists = true;
    s.device = static_cast<unsigned long long>(st.st_dev);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.size = static_cast<long long>(st.st_size);
    s.changedNs = Nanoseconds(st.st_mtim);
    s.statusNs = Nanoseconds(st.st_ctim);
    return s;
}

// The file's stamp now (one stat; an empty path names no file and costs nothing).
Profile::Stamp StampNow(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
    return StampOf(st);
}

// A change this close to the read may have been followed by another within the same step
// of the file system's clock, which would leave the stamp as it was: such a copy is not
// used again.
constexpr long long kSettledNs = 20'000'000;

bool Settled(const Profile::Stamp& s) {
    if (!s.exists) return true;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now) - std::max(s.changedNs, s.statusNs) > kSettledNs;
}

// The lines of the file; none when it is absent, unreadable or above the bound (said
// once per program on stderr: the defaults stand in for its values). *stamp (when given)
// is the file's stamp as read, *usable whether the copy may be used again while it stays.
std::vector<std::string> ReadLines(const std::string& path, Profile::Stamp* stamp = nullptr,
                                   bool* usable = nullptr) {
    if (stamp) *stamp = {};
    if (usable) *usable = true;
    if (path.empty()) return {};   // the host's empty profile: nothing to open
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (usable) *usable = errno == ENOENT;   // absent it stays so until a stat says otherwise
        return {};
    }
    std::string text;
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    const bool known = stated && S_ISREG(st.st_mode);
    const Read r = stated ? ReadBounded(fd, text, &st) : Read::Failed;
    ::close(fd);
    if (stamp && known) *stamp = StampOf(st);
    if (usable) *usable = known && r == Read::Done && Settled(StampOf(st));
    if (r == Read::TooLarge) {
        static bool told = false;
        if (!told) std::fprintf(stderr, "wxr: %s is larger than 1 MiB: it is not read\n", path.c_str());
        told = true;
    }
    return r == Read::Done ? SplitLines(text) : std::vector<std::string>{};
}

// The file a path names after its symbolic links (a link to a file not made yet names
// that file); the path itself when a link cannot be read.
std::string ResolveLinks(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return p;
        target.resize(static_cast<std::size_t>(n));
        p = target.front() == '/' ? target : DirectoryOf(p) + "/" + target;
    }
    return p;
}

bool MakeDirs(const std::string& dir) {
    if (dir.empty() || PathExists(dir)) return true;
    std::string parent = DirectoryOf(dir);
    // Parents come first: with only /a present, "/a/b/c" makes /a/b and then /a/b/c. DirectoryOf
    // returns "/" and "." unchanged, and the comparison ends the recursion there.
    if (parent != dir && !MakeDirs(parent)) return false;
    // EEXIST counts as success, as another program may have made the directory since the test
    // above.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Replaces the file by the given text: a temporary file beside it, then rename.
bool ReplaceFile(const std::string& path, const std::string& text, Profile::Sync sync) {
    std::string dir = DirectoryOf(path);
    if (!MakeDirs(dir)) return false;
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    struct stat st;
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(w);
    }
    ok = ok && (sync == Profile::Sync::Atomic || ::fsync(fd) == 0);
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
    ::unlink(tmp.c_str());
    return false;
}

}  // namespace

bool ProfileTextIsYes(std::string_view value) {
    value = value.substr(0, std::min<std::size_t>(value.size(), 9));
    if (!value.empty() && (value[0] == 'Y' || value[0] == 'y')) return true;
    // The second letter catches "on". So "Yes" and "On" are true, while "no", "off", "1" and an
    // empty value are false.
    return value.size() >= 2 && (value[1] == 'n' || value[1] == 'N');
}

Profile::Snapshot::Snapshot(const Profile* profile) : profile_(profile) {
    // A count and not a flag, so snapshots may overlap. Nothing is read yet; Lines does that at
    // the first read.
    if (profile_ != nullptr) ++profile_->snapshots_;
}

Profile::Snapshot::~Snapshot() {
    if (profile_ == nullptr || --profile_->snapshots_ > 0) return;
    profile_->held_ = false;
    if (!profile_->kept_) profile_->lines_.clear();
}

const std::vector<std::string>& Profile::Lines(std::vector<std::string>& scratch) const {
    if (snapshots_ == 0) {
        scratch = ReadLines(path_);
        return scratch;
    }
    if (!held_) {
        // The copy of an earlier snapshot stands while the file is the one it was read from.
        if (!kept_ || StampNow(path_) != stamp_) lines_ = ReadLines(path_, &stamp_, &kept_);
        held_ = true;
    }
    return lines_;
}

std::string Profile::ReadString(std::string_view section, std::string_view key, std::string_view dflt,
                                std::size_t max) const {
    std::vector<std::string> scratch;
    const std::vector<std::string>& lines = Lines(scratch);
    bool inSection = false;
    for (const auto& line : lines) {
        std::string_view name, k, v;
        if (SectionName(line, name)) {
            // Judged anew at each header, so a key is also found in a later section of the same
            // name.
            inSection = SameNoCase(name, section);
        } else if (inSection && KeyValue(line, k, v) && SameNoCase(k, key)) {
            return CutChars(v, max);
        }
    }
    return CutChars(dflt, max);
}

namespace {

// Sets key=value in the lines: replaces the first such key of the first section of that
// name, else adds it after that section's last non-blank line, else adds the section at
// the end. False when the key holds that value already.
bool SetEntry(std::vector<std::string>& lines, std::string_view section, std::string_view key, std::string_view value) {
    std::string entry = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    std::ptrdiff_t firstSectionEnd = -1;  // where a new key goes: end of the first such section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name, k, v;
        if (SectionName(lines[i], name)) {
            if (inSection && firstSectionEnd < 0) firstSectionEnd = static_cast<std::ptrdiff_t>(i);
            inSection = SameNoCase(name, section);
        } else if (inSection && KeyValue(lines[i], k, v) && SameNoCase(k, key)) {
            if (v == TrimLine(value)) return false;   // the value it holds is not written again
            lines[i] = entry;
            return true;
        }
    }
    if (inSection && firstSectionEnd < 0) firstSectionEnd = static_cast<std::ptrdiff_t>(lines.size());
    if (firstSectionEnd >= 0) {
        auto at = static_cast<std::size_t>(firstSectionEnd);
        while (at > 0 && TrimLine(lines[at - 1]).empty()) --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    } else {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }
    return true;
}

// An exclusive lock on the file that path names now: open, lock, and check that the
// locked file is still the one at path (a writer that held the lock before may have
// replaced it). The descriptor, or -1 with errno.
int LockCurrentFile(const std::string& path) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
        if (fd < 0) return -1;
        int rc;
        while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat held {}, now {};
        if (rc == 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
            held.st_ino == now.st_ino)
            return fd;
        const int saved = rc != 0 ? errno : 0;
        ::close(fd);
        if (saved != 0) {
            errno = saved;
            return -1;
        }
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

bool Profile::WriteString(std::string_view section, std::string_view key, std::string_view value, Sync sync) {
    return WriteStrings(section, {{key, std::string(value)}}, sync);
}

bool Profile::WriteStrings(std::string_view section,
                           const std::vector<std::pair<std::string_view, std::string>>& entries, Sync sync) {
    error_.clear();
    if (path_.empty()) return false;
    // The snapshot's copy is the file as it is now: a write that changes nothing in it
    // changes nothing in the file either.
    if (held_ && kept_ && stamp_.exists && StampNow(path_) == stamp_) {
        std::vector<std::string> probe = lines_;
        bool changes = false;
        for (const auto& [key, value] : entries) changes = SetEntry(probe, section, key, value) || changes;
        if (!changes) return true;
    }
    const std::string target = ResolveLinks(path_);
    if (!MakeDirs(DirectoryOf(target))) {
        error_ = target + ": its directory cannot be made";
        return false;
    }
    const int fd = LockCurrentFile(target);
    if (fd < 0) {
        error_ = target + ": " + std::strerror(errno);
        return false;
    }
    // Read afresh under the lock: what other writers wrote meanwhile stays.
    std::string text;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    const Read r = ok ? ReadBounded(fd, text, &st) : Read::Failed;
    if (ok && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        error_ = target + " is read-only: it is left as it is";
        ok = false;
    } else if (r == Read::TooLarge) {
        error_ = target + " is larger than 1 MiB: it is left as it is";
        ok = false;
    } else if (r != Read::Done) {
        error_ = target + ": it cannot be read";
        ok = false;
    }
    std::vector<std::string> lines;
    if (ok) {
        lines = SplitLines(text);
        bool changed = false;
        for (const auto& [key, value] : entries) changed = SetEntry(lines, section, key, value) || changed;
        if (changed) {
            std::string out;
            out.reserve(text.size() + 64 * entries.size());
            for (const auto& l : lines) out.append(l).push_back('\n');
            if (!ReplaceFile(target, out, sync)) {
                error_ = target + ": " + std::strerror(errno);
                ok = false;
            }
        }
    }
    ::close(fd);   // gives the lock back, after the new file is in place
    if (!ok) {
        std::fprintf(stderr, "wxr: %s\n", error_.c_str());
        return false;
    }
    if (snapshots_ > 0) {
        lines_ = std::move(lines);
        held_ = true;
    }
    kept_ = false;   // just written: read again by the next snapshot
    return true;
}

bool Profile::ReadBool(std::string_view section, std::string_view key, bool dflt) const {
    // A sentinel that no file value can equal (a value never holds a newline).
    constexpr std::string_view kAbsent = "\n";
    std::string v = ReadString(section, key, kAbsent, 9);
    if (v == kAbsent) return dflt;
    // A key that is present with an empty value reads as false, not as dflt.
    return ProfileTextIsYes(v);
}

bool Profile::WriteBool(std::string_view section, std::string_view key, bool value) {
    // Both words read back as the same value through ProfileTextIsYes.
    return WriteString(section, key, value ? "yes" : "no");
}

std::string Profile::DefaultPath(std::string_view programDir) {
    // The order decides: this variable wins even if its file does not exist yet, whereas gxw.ini
    // beside the program counts only when it is there.
    if (const char* p = std::getenv("WXR_PROFILE"); p && *p) return p;
    if (!programDir.empty()) {
        std::string beside = std::string(programDir) + "/gxw.ini";
        if (PathExists(beside)) return beside;
    }
    // A relative XDG_CONFIG_HOME is passed over, as it would depend on the working directory.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return std::string(x) + "/wxr/gxw.ini";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home + "/.config/wxr/gxw.ini";
}

}  // namespace wxr
