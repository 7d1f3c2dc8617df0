#include "tools/host/result_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/import_driver.h"
#include "platform/files.h"

namespace wxr::host {
namespace {

std::string BaseName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts the file at from in the place of to, on one file system. A rename over an existing
// file makes ext4 write the new file's data out before it returns (its guard for programs
// that replace files without syncing them), which costs more than the whole rest of the
// move. So an existing target that is no directory is swapped with from in one step, and
// the old file, now at from, is removed: at every moment to names either the old or the
// new whole file, as with a rename. Where the swap is not supported, a rename does it.
bool RenameInto(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
            // A directory put at to meanwhile goes back: a file never replaces one.
            if (::lstat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
                errno = EISDIR;
                return false;
            }
            ::unlink(from.c_str());
            return true;
        }
        if (errno == EXDEV) return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string ResultNameFor(const std::string& font, const char* extension) {
    std::string name = BaseName(font);
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name + extension;
}

bool NamesDirectory(const std::string& out) {
    if (!out.empty() && out.back() == '/') return true;
    struct stat st {};
    return ::stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> SessionTargets(const std::string& dir, const std::vector<std::string>& fonts,
                                        const std::string& extension) {
    std::vector<std::string> targets;
    std::set<std::string> used;
    const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (const auto& font : fonts) {
        const std::string file = ResultNameFor(font, extension.c_str());
        const std::string stem = file.substr(0, file.size() - extension.size());
        std::string path = base + file;
        for (int n = 2; used.count(path) != 0; ++n) path = base + stem + "-" + std::to_string(n) + extension;
        if (path != base + file)
            std::fprintf(stderr, "wxr-host: %s is taken by an earlier font of the session: %s goes to %s\n",
                         file.c_str(), font.c_str(), path.c_str());
        used.insert(path);
        targets.push_back(path);
    }
    return targets;
}

void ProtectedFiles::add(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return;
    files_.push_back({{static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino)}, path});
}

void ProtectedFiles::addFont(const std::string& font, const ImportOptions& options) {
    add(font);
    add(FindCompanionFile(ChangeExtension(font, ".PFM"), options.list(opt::PfmPath), &listing_));
    add(FindCompanionFile(ChangeExtension(font, ".AFM"), options.list(opt::AfmPath), &listing_));
    add(FindCompanionFile(ChangeExtension(font, ".INF"), options.list(opt::InfPath), &listing_));
}

std::string ProtectedFiles::matching(const std::string& target) const {
    // The target itself: a link there is replaced by the move, never written through.
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return {};
    for (const auto& [id, path] : files_)
        if (id.first == static_cast<unsigned long>(st.st_dev) && id.second == static_cast<unsigned long>(st.st_ino))
            return path;
    return {};
}

bool MoveFile(const std::string& from, const std::string& to) {
    if (RenameInto(from, to)) return true;
    if (errno != EXDEV) return false;
    std::string name = BaseName(to);
    std::string temp = DirectoryOf(to) + "/." + name + ".XXXXXX";
    int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) return false;
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = in >= 0;
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    int saved = ok ? 0 : errno;
    if (in >= 0) ::close(in);
    if (ok && ::fsync(out) != 0) { ok = false; saved = errno; }
    if (::close(out) != 0 && ok) { ok = false; saved = errno; }
    if (ok && ::rename(temp.c_str(), to.c_str()) != 0) { ok = false; saved = errno; }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

}  // namespace wxr::host
