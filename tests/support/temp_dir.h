// A temporary directory that removes itself, and small file helpers for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wxr::test {

class TempDir {
public:
    TempDir();                       // a fresh directory under $TMPDIR (else /tmp)
    ~TempDir();                      // removes it with everything in it
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path()/name (name may hold subdirectories; they are not created).
    std::string file(std::string_view name) const;
    // Writes bytes to file(name) (creating or truncating it, and the subdirectories name
    // holds) and returns that path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::string path_;
};

// Writes bytes to path (creating or truncating it); false on failure.
bool WriteFile(const std::string& path, std::string_view bytes);
// The whole file; empty when it cannot be read (ok tells which).
std::string ReadFile(const std::string& path, bool* ok = nullptr);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace wxr::test
