// Companion metrics files: names, sizes and the lookup along directory lists.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "app/import_driver.h"
#include "platform/files.h"

namespace wxr {

std::string ChangeExtension(std::string_view path, std::string_view ext) {
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot that starts the name ("/x/.fonts") is part of the name, not an extension.
    std::size_t stemEnd = (dot != std::string_view::npos && dot > nameStart) ? dot : path.size();
    std::string out(path.substr(0, stemEnd));
    out.append(ext);
    return out;
}

std::int32_t FileSizeOf(std::string_view path) {
    std::string found = FindFileNoCase(path);
    if (found.empty()) return -1;
    struct stat st {};
    if (::stat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    if (st.st_size > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(st.st_size);
}

namespace {

// The path of the entry found for path (its real spelling) when it is a non-empty file.
std::string NonEmptyFile(const std::string& path, DirectoryNames* names) {
    std::string found = FindFileNoCase(path, names);
    if (found.empty()) return {};
    struct stat st {};
    if (::stat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return {};
    return found;
}

std::string CurrentDirectory() {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf) == nullptr) return ".";
    return buf;
}

}  // namespace

std::string FindCompanionFile(std::string_view file, std::string_view list, DirectoryNames* names) {
    std::string beside = NonEmptyFile(std::string(file), names);
    if (!beside.empty()) return beside;
    if (list.empty()) return {};
    std::size_t slash = file.rfind('/');
    std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t semi = list.find(';', pos);
        std::string_view entry = list.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
        pos = semi == std::string_view::npos ? list.size() + 1 : semi + 1;
        if (entry.empty()) continue;     // an empty entry names no directory
        std::string candidate(entry);
        if (candidate.back() != '/') candidate += '/';
        candidate.append(name);
        if (candidate.front() != '/') candidate = CurrentDirectory() + "/" + candidate;
        std::string found = NonEmptyFile(candidate, names);
        if (!found.empty()) return found;
    }
    return {};
}

}  // namespace wxr
