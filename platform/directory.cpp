// Directory listings and path arithmetic.
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <strings.h>

namespace wxr {

namespace {

// Names equal but for case are ordered by their exact bytes, so the result doesn't depend on the
// order of reading: "README" comes before "Readme".
bool LessNoCase(const std::string& a, const std::string& b) {
    int c = ::strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

}  // namespace

DirectoryListing ListDirectory(const std::string& dir) {
    DirectoryListing out;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return out;
    out.ok = true;
    // Keeps the root from giving paths that start with "//".
    std::string prefix = dir == "/" ? "/" : dir + "/";
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.empty() || name.front() == '.') continue;
        struct stat st {};
        if (::stat((prefix + name).c_str(), &st) != 0) continue;  // a dangling link
        // Sockets, pipes and device nodes fall through both tests and are not listed.
        if (S_ISDIR(st.st_mode)) out.subdirs.push_back(std::move(name));
        else if (S_ISREG(st.st_mode)) out.files.push_back(std::move(name));
    }
    ::closedir(d);
    std::sort(out.subdirs.begin(), out.subdirs.end(), LessNoCase);
    std::sort(out.files.begin(), out.files.end(), LessNoCase);
    return out;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// With base "/usr/share", "../lib/./x/" becomes "/usr/share/../lib/./x/"; ".." drops "share", "."
// and the empty parts are skipped, and the result is "/usr/lib/x". An empty path gives base
// itself. The work is on text alone, so symbolic links are not followed.
std::string NormalisePath(std::string_view path, std::string_view base) {
    std::string whole;
    if (path.empty() || path.front() != '/') {
        whole = base;
        whole += '/';
    }
    whole += path;
    // The parts are views into whole, which must stay unchanged until they are joined.
    std::vector<std::string_view> parts;
    std::string_view rest = whole;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (auto p : parts) {
        out += '/';
        out += p;
    }
    return out.empty() ? "/" : out;
}

std::vector<std::string> ComponentsBelow(std::string_view path, std::string_view root) {
    std::vector<std::string> out;
    // A path outside root and root itself both give an empty list.
    if (!path.starts_with(root)) return out;
    std::string_view rest = path.substr(root.size());
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Below "/usr" the rest of "/usr/share" is "/share", whose leading slash yields an empty
        // part.
        if (!part.empty()) out.emplace_back(part);
    }
    return out;
}

}  // namespace wxr
