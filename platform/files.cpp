// Files: case-insensitive entry lookup, sizes, unique temporary files.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <strings.h>

#include "platform/leftovers.h"

namespace wxr {

namespace {

constexpr std::size_t kMaxTempPath = 79;  // the result path holds 80 bytes with its zero

// Folds only the letters A to Z, whatever the locale; other bytes must be equal, so accented
// letters that differ in case do not match. The length test comes first and keeps b[i] within the
// name.
bool SameNoCase(std::string_view a, const char* b) {
    std::size_t n = std::char_traits<char>::length(b);
    if (n != a.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Returns an empty path on failure, with the reason in errno. With keep given, the open descriptor
// passes to the caller, who must close it.
std::string TryTemp(const std::string& dir, std::string_view prefix, int* keep) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path.append(prefix);
    path += "XXXXXX";
    if (path.size() > kMaxTempPath) {
        // No system call has failed here, so errno is set by hand.
        errno = ENAMETOOLONG;
        return {};
    }
    // Replaces the six X characters in place, so path holds the real name afterwards.
    int fd = ::mkostemp(path.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
    if (fd < 0) return {};
    if (keep != nullptr) *keep = fd;
    else ::close(fd);
    return path;
}

long long ChangedNs(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// A change this close to the listing may have been followed by another within the same
// step of the file system's clock, which leaves the time unchanged.
constexpr long long kSettledNs = 20'000'000;

// A directory that cannot be opened gives an empty list that still counts as listed and current,
// so it is not tried again until RecheckListing is called.
void List(const std::string& dir, DirectoryNames& names) {
    names.dir = dir;
    names.listed = true;
    names.current = true;
    names.settled = false;
    names.names.clear();
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    struct stat st {};
    // The time is taken before the names are read: a change during the reading then leaves a later
    // time on the directory than the one kept, and StillCurrent notices it.
    if (::fstat(::dirfd(d), &st) == 0) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        names.device = static_cast<unsigned long long>(st.st_dev);
        names.inode = static_cast<unsigned long long>(st.st_ino);
        names.changedNs = ChangedNs(st);
        // A directory changed 5 ms ago gives 5,000,000, which is not above 20,000,000, so its
        // listing is not settled and a recheck reads it again; one changed 3 seconds ago is
        // settled.
        names.settled = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec - names.changedNs > kSettledNs;
    }
    while (dirent* e = ::readdir(d)) names.names.emplace_back(e->d_name);
    ::closedir(d);
}

// Whether a kept listing still holds the directory's names.
bool StillCurrent(DirectoryNames& names) {
    if (names.current) return true;
    struct stat st {};
    // Device and inode catch another directory put in place under the same path, which the time
    // alone might miss.
    names.current = names.settled && ::stat(names.dir.c_str(), &st) == 0 &&
                    static_cast<unsigned long long>(st.st_dev) == names.device &&
                    static_cast<unsigned long long>(st.st_ino) == names.inode && ChangedNs(st) == names.changedNs;
    return names.current;
}

}  // namespace

// Keeps the names and only has the next lookup compare the directory's state, so an unchanged
// directory is not read again.
void RecheckListing(DirectoryNames& names) { names.current = false; }

// exists reports whether the file could be opened. A read error ends the text, and the lines read
// so far are returned.
std::vector<std::string> ReadFileLines(const std::string& path, bool* exists) {
    std::vector<std::string> lines;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (exists) *exists = fd >= 0;
    if (fd < 0) return lines;
    std::string text;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return SplitLines(text);
}

// A closing newline adds no empty line, but empty lines within the text are kept: "a\n\nb\n" gives
// "a", "" and "b". A carriage return stays part of its line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text, at, end - at);
        at = end + 1;
    }
    return lines;
}

// lstat does not follow links, so a symbolic link whose target is gone still exists here, while
// FileSize gives -1 for it.
bool PathExists(std::string_view path) {
    struct stat st;
    return !path.empty() && ::lstat(std::string(path).c_str(), &st) == 0;
}

long long FileSize(std::string_view path) {
    struct stat st;
    if (path.empty() || ::stat(std::string(path).c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

std::string DirectoryOf(std::string_view path) {
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string FindFileNoCase(std::string_view path) { return FindFileNoCase(path, nullptr); }

// Only the last component is matched without case; the directory part must be right as given. An
// exact match wins, so the directory is read only when there is none.
std::string FindFileNoCase(std::string_view path, DirectoryNames* names) {
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty()) return {};
    if (PathExists(path)) return std::string(path);
    std::string dir = slash == std::string_view::npos ? "." : DirectoryOf(path);
    if (names != nullptr) {
        // StillCurrent is asked only about a listing of this same directory; any other is
        // replaced.
        if (!names->listed || names->dir != dir || !StillCurrent(*names)) List(dir, *names);
        for (const std::string& n : names->names)
            if (SameNoCase(name, n.c_str()))
                return slash == std::string_view::npos ? n : std::string(path.substr(0, slash + 1)) + n;
        return {};
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (SameNoCase(name, e->d_name)) {
            // The caller's directory part is kept and only the name changes: "fonts/ABC.PFB" with
            // an entry "abc.pfb" gives "fonts/abc.pfb". A bare name comes back without "./".
            found = slash == std::string_view::npos ? std::string(e->d_name)
                                                   : std::string(path.substr(0, slash + 1)) + e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string CreateUniqueTempFile(std::string_view prefix, int* fd) {
    std::string p;
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) p = TryTemp(tmp, prefix, fd);
    // Also reached when TMPDIR is set but its path is too long or no file can be made there.
    if (p.empty()) p = TryTemp("/tmp", prefix, fd);
    if (!p.empty()) NoteHeld(HeldKind::File, p);
    return p;
}

bool RemoveTempFile(std::string_view path) {
    std::string p(path);
    bool removed = ::unlink(p.c_str()) == 0;
    // The note is dropped even when unlink fails; only the return value tells of that.
    ForgetHeld(HeldKind::File, p);
    return removed;
}

// The file stays on disk; only its note among the held files goes.
void ReleaseTempFile(std::string_view path) { ForgetHeld(HeldKind::File, path); }

std::string TempDirectoryFor(std::string_view prefix) {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) {
        std::string dir = tmp;
        std::string path = dir;
        if (path.back() != '/') path += '/';
        struct stat st;
        // The 6 stands for the X characters TryTemp adds, so the length test agrees with its own:
        // a 3-character prefix leaves up to 70 for the directory with its slash.
        if (path.size() + prefix.size() + 6 <= kMaxTempPath && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            ::access(dir.c_str(), W_OK) == 0) {
            while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
            return dir;
        }
    }
    return "/tmp";
}

std::string ProgramDirectory() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no closing zero, so the length comes from n.
    return DirectoryOf(std::string_view(buf, static_cast<std::size_t>(n)));
}

}  // namespace wxr
