// Private profile files: "[section]" lines, "key=value" lines; names without regard
// to case; the first matching key of a section of that name wins.
#include "platform/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// An empty path names no file (the host's empty profile): nothing to open.
std::vector<std::string> ReadLines(const std::string& path, bool& exists) {
    exists = false;
    return path.empty() ? std::vector<std::string>{} : ReadFileLines(path, &exists);
}

bool MakeDirs(const std::string& dir) {
    if (dir.empty() || PathExists(dir)) return true;
    std::string parent = DirectoryOf(dir);
    if (parent != dir && !MakeDirs(parent)) return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Replaces the file by the given text: a temporary file beside it, then rename.
bool ReplaceFile(const std::string& path, const std::string& text) {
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
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
    ::unlink(tmp.c_str());
    return false;
}

}  // namespace

bool ProfileTextIsYes(std::string_view value) {
    value = value.substr(0, std::min<std::size_t>(value.size(), 9));
    if (!value.empty() && (value[0] == 'Y' || value[0] == 'y')) return true;
    return value.size() >= 2 && (value[1] == 'n' || value[1] == 'N');
}

Profile::Snapshot::Snapshot(const Profile* profile) : profile_(profile) {
    if (profile_ != nullptr) ++profile_->snapshots_;
}

Profile::Snapshot::~Snapshot() {
    if (profile_ == nullptr || --profile_->snapshots_ > 0) return;
    profile_->held_ = false;
    profile_->lines_.clear();
}

const std::vector<std::string>& Profile::Lines(std::vector<std::string>& scratch) const {
    bool exists = false;
    if (snapshots_ == 0) {
        scratch = ReadLines(path_, exists);
        return scratch;
    }
    if (!held_) {
        lines_ = ReadLines(path_, exists);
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
            inSection = SameNoCase(name, section);
        } else if (inSection && KeyValue(line, k, v) && SameNoCase(k, key)) {
            return CutChars(v, max);
        }
    }
    return CutChars(dflt, max);
}

bool Profile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (path_.empty()) return false;
    bool exists = false;
    std::vector<std::string> lines = ReadLines(path_, exists);
    std::string entry = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    std::ptrdiff_t firstSectionEnd = -1;  // where a new key goes: end of the first such section
    bool done = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        std::string_view name, k, v;
        if (SectionName(lines[i], name)) {
            if (inSection && firstSectionEnd < 0) firstSectionEnd = static_cast<std::ptrdiff_t>(i);
            inSection = SameNoCase(name, section);
        } else if (inSection && KeyValue(lines[i], k, v) && SameNoCase(k, key)) {
            // The value it already holds is not written again.
            if (v == TrimLine(value)) {
                if (snapshots_ > 0) {
                    lines_ = std::move(lines);
                    held_ = true;
                }
                return true;
            }
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (inSection && firstSectionEnd < 0) firstSectionEnd = static_cast<std::ptrdiff_t>(lines.size());
        if (firstSectionEnd >= 0) {
            // Insert after the section's last non-blank line.
            auto at = static_cast<std::size_t>(firstSectionEnd);
            while (at > 0 && TrimLine(lines[at - 1]).empty()) --at;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
        } else {
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(entry);
        }
    }
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    if (!ReplaceFile(path_, text)) return false;
    if (snapshots_ > 0) {
        lines_ = std::move(lines);
        held_ = true;
    }
    return true;
}

bool Profile::ReadBool(std::string_view section, std::string_view key, bool dflt) const {
    // A sentinel that no file value can equal (a value never holds a newline).
    constexpr std::string_view kAbsent = "\n";
    std::string v = ReadString(section, key, kAbsent, 9);
    if (v == kAbsent) return dflt;
    return ProfileTextIsYes(v);
}

bool Profile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "yes" : "no");
}

std::string Profile::DefaultPath(std::string_view programDir) {
    if (const char* p = std::getenv("WXR_PROFILE"); p && *p) return p;
    if (!programDir.empty()) {
        std::string beside = std::string(programDir) + "/gxw.ini";
        if (PathExists(beside)) return beside;
    }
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
