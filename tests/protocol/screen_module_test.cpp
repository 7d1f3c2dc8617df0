// The screen lives in a module of its own (wxr-screen-fltk.so beside the programs): an
// import without a display loads neither it nor FLTK and X11, and a filter whose module is
// missing or broken goes on without windows after one line on stderr. The dynamic loader's
// own trace (LD_DEBUG=files) shows what each process loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_env.h"
#include "support/child_process.h"
#include "support/fonts.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

using test::RunResult;
using test::ReadFile;
using test::SampleFontPath;
using test::WriteFile;

const std::string kBuild = WXR_BINARY_DIR;
// A display that is not there: the module loads, the display does not open.
const std::string kNoSuchDisplay = "DISPLAY=:64999";
const std::string kModuleLine = "wxr: the screen module does not load";

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class ScreenModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        std::filesystem::create_directories(dir.file("tmp"));
    }
    // One import of the sample font by build/wxr-host with the given filter program.
    RunResult import(const std::string& filter, const std::vector<std::string>& extra, const std::string& out) const {
        std::vector<std::string> env = {"WXR_RUNTIME_DIR=" + dir.file("rt"), "WXR_PROFILE=" + dir.file("gxw.ini"),
                                        "TMPDIR=" + dir.file("tmp"), "WXR_FILTER=" + filter};
        env.insert(env.end(), extra.begin(), extra.end());
        return test::Run({kBuild + "/wxr-host", "import", SampleFontPath(), "-o", out},
                              test::Environment(env), 30000);
    }
    // build/wxr copied into a folder of its own, with or without something named as the module.
    std::string lonelyFilter(const std::string& moduleText = {}) const {
        std::filesystem::create_directories(dir.file("alone"));
        std::string copy = dir.file("alone/wxr");
        std::filesystem::copy_file(kBuild + "/wxr", copy);
        if (!moduleText.empty()) {
            EXPECT_TRUE(WriteFile(dir.file("alone/wxr-screen-fltk.so"), moduleText));
        }
        return copy;
    }
    test::TempDir dir;
};

TEST_F(ScreenModule, HeadlessImportLoadsNoScreenLibraries) {
    RunResult r = import(kBuild + "/wxr", {kNoSuchDisplay, "WXR_HEADLESS=1", "LD_DEBUG=files"}, dir.file("a.zez"));
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("libc.so"), std::string::npos) << "the loader's trace is missing";
    for (const char* lib : {"wxr-screen-fltk", "libfltk", "libX11", "libXft"})
        EXPECT_EQ(r.err.find(lib), std::string::npos) << lib << " was loaded";
}

TEST_F(ScreenModule, WantedDisplayLoadsTheModuleOnlyInTheFilter) {
    RunResult r = import(kBuild + "/wxr", {kNoSuchDisplay, "WXR_HEADLESS=0", "LD_DEBUG=files"}, dir.file("a.zez"));
    ASSERT_EQ(r.exit, 0) << r.err;
    // Loaded once (by the filter; the host never draws) and without a complaint.
    EXPECT_EQ(Count(r.err, "file=" + kBuild + "/wxr-screen-fltk.so [0];  dynamically loaded by"), 1u) << r.err;
    EXPECT_NE(r.err.find("libfltk"), std::string::npos);
    EXPECT_EQ(r.err.find(kModuleLine), std::string::npos);
}

TEST_F(ScreenModule, MissingOrBrokenModuleGivesOneLineAndTheSameImport) {
    RunResult want = import(kBuild + "/wxr", {"WXR_HEADLESS=1"}, dir.file("want.zez"));
    ASSERT_EQ(want.exit, 0) << want.err;
    const std::string wantBytes = ReadFile(dir.file("want.zez"));
    ASSERT_FALSE(wantBytes.empty());
    struct Case {
        const char* name;
        std::string moduleText;  // empty: no module beside the filter
    };
    const Case cases[] = {{"missing", ""}, {"not a shared object", "this is no module\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.file("alone"));
        std::string filter = lonelyFilter(c.moduleText);
        std::string out = dir.file(std::string("got-") + (c.moduleText.empty() ? "missing" : "broken") + ".zez");
        RunResult r = import(filter, {kNoSuchDisplay, "WXR_HEADLESS=0"}, out);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(Count(r.err, kModuleLine), 1u) << r.err;
        EXPECT_NE(r.err.find(dir.file("alone/wxr-screen-fltk.so")), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(out), wantBytes);
    }
}

}  // namespace
}  // namespace wxr
