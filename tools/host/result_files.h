// Where results go: the target of each font, the checks that keep a target from being a
// font or a companion file, and the move of an exchange file to its place.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/import_options.h"
#include "platform/files.h"

namespace wxr::host {

// The result's file name for a font: its name without the extension, then extension.
std::string ResultNameFor(const std::string& font, const char* extension = ".zez");

// Whether -o names a directory: one that exists, or a path that ends in '/'.
bool NamesDirectory(const std::string& out);

// The targets of a session's fonts in DIR: DIR/NAME.wxr (or another extension), a name already
// given to an earlier font getting "-2", "-3", ... before the extension (reported on stderr).
std::vector<std::string> SessionTargets(const std::string& dir, const std::vector<std::string>& fonts,
                                        const std::string& extension = ".wxr");

// The files a result must never replace: the fonts and the companion metrics files the
// filter would read with these options, by device and inode.
class ProtectedFiles {
public:
    void addFont(const std::string& font, const ImportOptions& options);
    // The protected file that target is (its path as given), or empty.
    std::string matching(const std::string& target) const;

private:
    void add(const std::string& path);
    std::vector<std::pair<std::pair<unsigned long, unsigned long>, std::string>> files_;
    DirectoryNames listing_;   // the last font's directory, listed once for the fonts in it
};

// Moves a result to its place. On one file system an existing target is swapped with the
// result in one step and the old file removed; across file systems the result is copied to a
// new file in the target directory and renamed over the target (a link there is replaced,
// never written through). On failure the target is untouched and errno says why.
bool MoveFile(const std::string& from, const std::string& to);

}  // namespace wxr::host
