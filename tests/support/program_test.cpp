#include "support/program_test.h"

#include <algorithm>
#include <filesystem>

#include "support/child_process.h"

namespace wxr::test {

void ProgramTest::SetUp() {
    ASSERT_FALSE(dir.path().empty());
    std::filesystem::create_directories(tmp());
}

std::vector<std::string> ProgramTest::env(std::vector<std::string> more) const {
    // The stored texts whatever the locale of the test run (a test names its language).
    std::vector<std::string> e = {"WXR_HEADLESS=1", "WXR_RUNTIME_DIR=" + runtime(), "WXR_PROFILE=" + dir.file("gxw.ini"),
                                  "TMPDIR=" + tmp(), "WXR_LANG=", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=C"};
    for (const auto& m : more) {   // a later setting replaces the one above
        const std::string name = m.substr(0, m.find('=') + 1);
        e.erase(std::remove_if(e.begin(), e.end(), [&](const std::string& x) { return x.rfind(name, 0) == 0; }), e.end());
        e.push_back(m);
    }
    return Environment(e);
}

}  // namespace wxr::test
