// Small helpers of the host-link, platform and protocol tests: a scoped environment
// variable, a private runtime directory, a directory listing.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace wxr::hosttest {

using test::ScopedEnv;

// WXR_RUNTIME_DIR pointing into a scratch directory for the test's lifetime.
class PrivateRuntime {
public:
    PrivateRuntime() : dir_(), env_("WXR_RUNTIME_DIR", (dir_.path() + "/rt").c_str()) {}
    std::string path() const { return dir_.path() + "/rt"; }
    const test::TempDir& scratch() const { return dir_; }

private:
    test::TempDir dir_;
    ScopedEnv env_;
};

inline std::vector<std::string> ListDir(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace wxr::hosttest
