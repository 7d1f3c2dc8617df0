// The installed tree, as `cmake --install` makes it under a temporary DESTDIR and as the
// Debian package made by CPack holds it: every program, the screen module, the man pages,
// the documentation and the sample font in their places; the links in bin reach the programs
// in lib/wxr, and the installed programs run from there: wxr-host starts the installed wxr,
// which loads the installed screen module, and their import of the bundled sample font is the
// build's own byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/version.h"
#include "support/child_process.h"
#include "support/fonts.h"
#include "support/process.h"
#include "support/program_test.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunResult;
using test::RunShell;
using test::ShellQuote;

const std::string kBuild = WXR_BINARY_DIR;

class Installed : public test::ProgramTest {
protected:
    // An import of the sample font by a wxr-host that starts the wxr beside it.
    RunResult import(const std::string& host, const std::string& out, std::vector<std::string> more = {}) const {
        more.push_back("WXR_FILTER=");
        return test::Run({host, "import", test::SampleFontPath(), "-o", out}, env(more), 30000);
    }

    // Everything an install under root/usr must hold, and the programs run from there.
    void checkTree(const std::string& root) const {
        const std::string usr = root + "/usr";
        // The links people run, relative so that the tree works wherever it lies.
        for (const char* program : {"wxr", "wxr-host", "wxr-dump", "wxr-t1asm", "wxr-pfmgen"}) {
            SCOPED_TRACE(program);
            const fs::path link = usr + "/bin/" + program;
            ASSERT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/wxr") / program);
        }
        EXPECT_FALSE(fs::exists(usr + "/bin/wxr-display"));   // run by wxr alone
        for (const char* program : {"wxr", "wxr-display", "wxr-host", "wxr-dump", "wxr-t1asm", "wxr-pfmgen"}) {
            const std::string path = usr + "/lib/wxr/" + program;
            EXPECT_TRUE(fs::is_regular_file(path) && ::access(path.c_str(), X_OK) == 0) << path;
        }
        EXPECT_TRUE(fs::is_regular_file(usr + "/lib/wxr/wxr-screen-fltk.so"));
        for (const char* page : {"wxr", "wxr-host", "wxr-dump", "wxr-t1asm"}) {
            SCOPED_TRACE(page);
            const std::string path = usr + "/share/man/man1/" + page + ".1.gz";
            ASSERT_TRUE(fs::is_regular_file(path));
            ASSERT_EQ(RunShell("gzip -dc " + ShellQuote(path) + " >" + dir.file("page")), 0);
            const std::string roff = ReadFile(dir.file("page"));
            EXPECT_NE(roff.find(".TH "), std::string::npos);
            EXPECT_NE(roff.find(std::string(kWxrVersion)), std::string::npos);
            const bool hasEnvironment = std::string(page) == "wxr" || std::string(page) == "wxr-host";
            EXPECT_EQ(roff.find(".SH ENVIRONMENT") != std::string::npos, hasEnvironment);
            EXPECT_NE(roff.find(".SH \"SEE ALSO\""), std::string::npos);
        }
        for (const char* doc : {"README.md", "exchange-format.md", "performance.md", "ufo.md"})
            EXPECT_TRUE(fs::is_regular_file(usr + "/share/doc/wxr/" + doc)) << doc;
        EXPECT_EQ(ReadFile(usr + "/share/wxr/sample/WxrSample.pfb"), ReadFile(test::SampleFontPath()));
        for (const char* metrics : {"afm", "pfm", "inf"})
            EXPECT_TRUE(fs::is_regular_file(usr + "/share/wxr/sample/WxrSample." + metrics)) << metrics;

        // The installed programs, through their links.
        for (const char* program : {"wxr", "wxr-host", "wxr-dump"}) {
            RunResult v = test::Run({usr + "/bin/" + program, "--version"}, env(), 10000);
            EXPECT_EQ(v.exit, 0) << program;
            EXPECT_EQ(v.out, std::string(program) + " " + kWxrVersion + "\n");
        }
        RunResult want = import(kBuild + "/wxr-host", dir.file("want.zez"));
        ASSERT_EQ(want.exit, 0) << want.err;
        RunResult got = import(usr + "/bin/wxr-host", dir.file("got.zez"));
        ASSERT_EQ(got.exit, 0) << got.err;
        EXPECT_EQ(ReadFile(dir.file("got.zez")), ReadFile(dir.file("want.zez")));
        RunResult info = test::Run({usr + "/bin/wxr-dump", "--info", dir.file("got.zez")}, env(), 10000);
        EXPECT_EQ(info.exit, 0) << info.err;
        EXPECT_NE(info.out.find("font         WxrSample\n"), std::string::npos) << info.out;
        // With a display wanted (one that is not there), the installed module is loaded from
        // lib/wxr, the directory the linked program really is in.
        RunResult screen = import(usr + "/bin/wxr-host", dir.file("screen.zez"),
                                  {"DISPLAY=:64999", "WXR_HEADLESS=0", "LD_DEBUG=files"});
        ASSERT_EQ(screen.exit, 0) << screen.err;
        EXPECT_NE(screen.err.find("file=" + usr + "/lib/wxr/wxr-screen-fltk.so [0];  dynamically loaded by"),
                  std::string::npos)
            << screen.err;
        EXPECT_EQ(screen.err.find("the screen module does not load"), std::string::npos) << screen.err;
        // The installed assembler makes the sample font from its source as the build did.
        RunResult asm1 = test::Run({usr + "/bin/wxr-t1asm", "--pfb", "-o", dir.file("sample.pfb"),
                                    test::SampleSourcePath()},
                                   env(), 10000);
        EXPECT_EQ(asm1.exit, 0) << asm1.err;
        EXPECT_EQ(ReadFile(dir.file("sample.pfb")), ReadFile(test::SampleFontPath()));
    }
};

TEST_F(Installed, CmakeInstallIntoATemporaryPrefixRunsFromItsOwnPlace) {
    const std::string root = dir.file("root");
    ASSERT_EQ(RunShell("DESTDIR=" + ShellQuote(root) + " " + ShellQuote(WXR_CMAKE_COMMAND) + " --install " +
                       ShellQuote(kBuild) + " --prefix /usr >" + dir.file("install.log") + " 2>&1"),
              0)
        << ReadFile(dir.file("install.log"));
    checkTree(root);

    // The tree moved elsewhere still works (the links are relative); without its own wxr the
    // installed host has no filter: it never falls back to another one.
    const std::string moved = dir.file("moved");
    ASSERT_EQ(RunShell("cp -a " + ShellQuote(root) + " " + ShellQuote(moved)), 0);
    RunResult works = import(moved + "/usr/bin/wxr-host", dir.file("moved.zez"));
    EXPECT_EQ(works.exit, 0) << works.err;
    EXPECT_EQ(ReadFile(dir.file("moved.zez")), ReadFile(dir.file("want.zez")));
    fs::remove(moved + "/usr/lib/wxr/wxr");
    RunResult none = import(moved + "/usr/bin/wxr-host", dir.file("none.zez"));
    EXPECT_NE(none.exit, 0) << none.out;
    EXPECT_FALSE(fs::exists(dir.file("none.zez")));
}

TEST_F(Installed, DebianPackageUnpacksAndItsProgramsRun) {
    WXR_NEED_PROGRAM("dpkg-deb");
    WXR_NEED_PROGRAM("dpkg-shlibdeps");
    const std::string packages = dir.file("packages");
    ASSERT_EQ(RunShell(ShellQuote(WXR_CPACK_COMMAND) + " -G DEB -B " + ShellQuote(packages) + " --config " +
                       ShellQuote(kBuild + "/CPackConfig.cmake") + " >" + dir.file("cpack.log") + " 2>&1"),
              0)
        << ReadFile(dir.file("cpack.log"));
    std::string deb;
    for (const auto& e : fs::directory_iterator(packages))
        if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_FALSE(deb.empty()) << ReadFile(dir.file("cpack.log"));
    ASSERT_EQ(RunShell("dpkg-deb -f " + ShellQuote(deb) + " >" + dir.file("control")), 0);
    const std::string control = ReadFile(dir.file("control"));
    EXPECT_NE(control.find("Package: wxr\n"), std::string::npos) << control;
    EXPECT_NE(control.find(std::string("Version: ") + kWxrVersion + "\n"), std::string::npos) << control;
    // The screen module's libraries and the windows' font.
    for (const char* dependency : {"libfltk1.3", "libx11-6", "fonts-dejavu-core"})
        EXPECT_NE(control.find(dependency), std::string::npos) << dependency << " in\n" << control;
    const std::string root = dir.file("root");
    ASSERT_EQ(RunShell("dpkg-deb -x " + ShellQuote(deb) + " " + ShellQuote(root)), 0);
    checkTree(root);
    // The package holds nothing outside /usr.
    for (const auto& e : fs::directory_iterator(root)) EXPECT_EQ(e.path().filename(), "usr");
}

}  // namespace
}  // namespace wxr
