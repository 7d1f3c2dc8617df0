// Directory listings and path arithmetic for the file dialog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wxr {

struct DirectoryListing {
    bool ok = false;                   // the directory could be read
    std::vector<std::string> subdirs;  // directories (symbolic links followed), "." and ".." left out
    std::vector<std::string> files;    // regular files (symbolic links followed)
};

// The entries of dir, each group sorted without regard to case. Names starting
// with "." are the hidden entries of this system and are left out.
DirectoryListing ListDirectory(const std::string& dir);

bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// An absolute path with "." and ".." resolved and repeated or closing "/" removed;
// a relative path is taken from base (itself absolute). ".." above "/" stays at "/".
std::string NormalisePath(std::string_view path, std::string_view base);

// The components of an absolute normalised path below root (root itself excluded):
// "/usr/share" below "/" gives {"usr", "share"}.
std::vector<std::string> ComponentsBelow(std::string_view path, std::string_view root);

}  // namespace wxr
