// The screen lives in a module of its own (wxr-screen-fltk.so beside the programs): an
// import without a display loads neither it nor FLTK and X11, and a filter whose module is
// missing or broken goes on without windows after one line on stderr. The dynamic loader's
// own trace (LD_DEBUG=files) shows what each process loaded. A statically linked wxr runs
// wxr-display, the filter linked dynamically, in its place when a display is wanted.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_env.h"
#include "support/child_process.h"
#include "support/fonts.h"
#include "support/program_test.h"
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

// Whether the program has no dynamic loader (a static build of the filter).
bool StaticallyLinked(const std::string& path) {
    std::string bytes = ReadFile(path);
    Elf64_Ehdr eh;
    if (bytes.size() < sizeof eh) return false;
    std::memcpy(&eh, bytes.data(), sizeof eh);
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        std::size_t at = eh.e_phoff + std::size_t{i} * eh.e_phentsize;
        if (at + sizeof ph > bytes.size()) return false;
        std::memcpy(&ph, bytes.data() + at, sizeof ph);
        if (ph.p_type == PT_INTERP) return false;
    }
    return true;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class ScreenModule : public test::ProgramTest {
protected:
    // One import of the sample font by build/wxr-host with the given filter program (extra
    // says whether there is a screen).
    RunResult import(const std::string& filter, const std::vector<std::string>& extra, const std::string& out) const {
        std::vector<std::string> more = {"WXR_FILTER=" + filter};
        more.insert(more.end(), extra.begin(), extra.end());
        return test::Run({kBuild + "/wxr-host", "import", SampleFontPath(), "-o", out}, env(more), 30000);
    }
    // build/wxr (and wxr-display, which a static wxr runs for a display) copied into a
    // folder of their own, with or without something named as the module.
    std::string lonelyFilter(const std::string& moduleText, bool withDisplayProgram) const {
        std::filesystem::create_directories(dir.file("alone"));
        std::string copy = dir.file("alone/wxr");
        std::filesystem::copy_file(kBuild + "/wxr", copy);
        if (withDisplayProgram) std::filesystem::copy_file(kBuild + "/wxr-display", dir.file("alone/wxr-display"));
        if (!moduleText.empty()) {
            EXPECT_TRUE(WriteFile(dir.file("alone/wxr-screen-fltk.so"), moduleText));
        }
        return copy;
    }
};

TEST_F(ScreenModule, HeadlessImportLoadsNoScreenLibraries) {
    RunResult r = import(kBuild + "/wxr", {kNoSuchDisplay, "WXR_HEADLESS=1", "LD_DEBUG=files"}, dir.file("a.zez"));
    ASSERT_EQ(r.exit, 0) << r.err;
    if (StaticallyLinked(kBuild + "/wxr") && StaticallyLinked(kBuild + "/wxr-host"))
        EXPECT_EQ(r.err.find("file="), std::string::npos) << "a dynamically linked program ran (wxr-display?)";
    else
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
        std::string moduleText;    // empty: no module beside the filter
        bool withDisplayProgram;   // wxr-display beside the filter
        const char* named;         // the file the line names
    };
    std::vector<Case> cases = {{"missing", "", true, "alone/wxr-screen-fltk.so"},
                               {"not a shared object", "this is no module\n", true, "alone/wxr-screen-fltk.so"}};
    // A static filter cannot load the module itself: without wxr-display it says so.
    if (StaticallyLinked(kBuild + "/wxr")) cases.push_back({"no wxr-display", "", false, "alone/wxr-display"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.file("alone"));
        std::string filter = lonelyFilter(c.moduleText, c.withDisplayProgram);
        std::string out = dir.file(std::string("got-") + c.name + ".zez");
        RunResult r = import(filter, {kNoSuchDisplay, "WXR_HEADLESS=0"}, out);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(Count(r.err, kModuleLine), 1u) << r.err;
        EXPECT_NE(r.err.find(dir.file(c.named)), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(out), wantBytes);
    }
}

}  // namespace
}  // namespace wxr
