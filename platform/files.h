// Files as the filter sees them: POSIX paths, with the few lookups where the old
// platform ignored the case of names, and the unique temporary file of a job.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wxr {

// The real path of the directory entry whose name matches the last component of
// path without regard to (ASCII) case; an exact match is preferred. Empty when none.
// "dir/A.AFM" finds "dir/a.afm"; the directory part itself is taken as given.
std::string FindFileNoCase(std::string_view path);
// The names of one directory, listed once and kept for several lookups in a row (the
// companion files of one font), and across jobs when each job starts with RecheckListing.
struct DirectoryNames {
    std::string dir;
    bool listed = false;
    std::vector<std::string> names;   // in the order the directory lists them
    // The directory when it was listed: its file and its last change. A listing is used
    // again after a RecheckListing only when they are still the same, and only when that
    // change lay well before the listing (a change within the clock's step after it would
    // leave the time as it was).
    unsigned long long device = 0, inode = 0;
    long long changedNs = 0;
    bool settled = false;
    bool current = true;   // no look at the directory before the next lookup
};
// The same lookup, listing the directory into names, or using names when they are of it.
std::string FindFileNoCase(std::string_view path, DirectoryNames* names);
// The kept listing is looked at (one stat of its directory) before it is used again.
void RecheckListing(DirectoryNames& names);

// The lines of a text file, as getline splits them ('\n' ends a line; a last line
// without one is kept; nothing else is changed). Empty when the file cannot be read;
// *exists (when given) says whether it could be opened. Plain reads: no stream, whose
// first use builds the C++ locale, costs a program that starts for one job.
std::vector<std::string> ReadFileLines(const std::string& path, bool* exists = nullptr);
// The lines of a text, split as getline splits them (no last empty line).
std::vector<std::string> SplitLines(const std::string& text);

// Whether a directory entry of exactly that path exists (any kind of entry).
bool PathExists(std::string_view path);

// The size of the entry at path (following symbolic links); -1 when it is absent.
long long FileSize(std::string_view path);

// Creates a new, empty file "<dir>/<prefix>XXXXXX" exclusively with mode 0600 in
// $TMPDIR (else /tmp) and returns its path. When the path would not fit in 79 bytes,
// or $TMPDIR cannot be used, the file is made in /tmp. Empty on failure (errno kept).
// With fd, the file is left open (read and write, closed on exec) and *fd is its handle.
std::string CreateUniqueTempFile(std::string_view prefix, int* fd = nullptr);

// Removes a temporary file this program made; ReleaseTempFile gives it away (to the
// host): either way it is no longer this program's to clean up.
bool RemoveTempFile(std::string_view path);
void ReleaseTempFile(std::string_view path);

// The directory in which CreateUniqueTempFile makes files of that prefix and length: $TMPDIR
// when the path fits, else /tmp.
std::string TempDirectoryFor(std::string_view prefix);

// The directory part of path without its closing slash ("." when it has none;
// "/" for a file in the root).
std::string DirectoryOf(std::string_view path);

// The directory of the running program (from /proc/self/exe); empty when unknown.
std::string ProgramDirectory();

}  // namespace wxr
