// A test that runs the built programs (build/wxr, build/wxr-host) in directories of its own:
// the runtime directory, TMPDIR and the profile, all inside one temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace wxr::test {

// The filter and the host program of this build.
inline const std::string kWxr = std::string(WXR_BINARY_DIR) + "/wxr";
inline const std::string kHost = std::string(WXR_BINARY_DIR) + "/wxr-host";

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::string runtime() const { return dir.file("rt"); }
    std::string tmp() const { return dir.file("tmp"); }
    // This program's environment with those directories, no screen (WXR_HEADLESS=1) and the
    // entries of more, each replacing the one of its name.
    std::vector<std::string> env(std::vector<std::string> more = {}) const;

    TempDir dir;
};

}  // namespace wxr::test
