// scripts/check-layers.sh on small trees: each upward include is named with its rule, a
// listed exception passes, and a stale exception is reported.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace wxr {
namespace {

// Each case is run on its own small tree: Check copies the real script and its layers.txt there
// from the source directory, adds the files and exceptions of the case, and runs the script with
// bash. The exit status and the printed text come back as an Outcome, and the tests judge the
// script by these two alone. A status of 0 means the tree was accepted, and 1 that an include or a
// stale exception was reported.
struct Outcome {
    int status = -1;
    std::string output;
};

// Runs the check on a tree holding the given files (path, text) and exceptions list.
Outcome Check(const std::vector<std::pair<std::string, std::string>>& files, const std::string& exceptions) {
    test::TempDir tree;
    tree.write("scripts/check-layers.sh", test::ReadFile(std::string(WXR_SOURCE_DIR) + "/scripts/check-layers.sh"));
    tree.write("scripts/layers.txt", test::ReadFile(std::string(WXR_SOURCE_DIR) + "/scripts/layers.txt"));
    // Written even when the text is empty, so the script finds an exceptions file in each tree.
    tree.write("scripts/layer-exceptions.txt", exceptions);
    for (const auto& [path, text] : files) tree.write(path, text);
    Outcome out;
    // Standard error joins the pipe, so the empty output expected of an accepted tree also rules
    // out shell error messages.
    const std::string command = "bash " + tree.file("scripts/check-layers.sh") + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    // The status is still -1 here, which matches neither 0 nor 1, so a shell that did not start
    // fails the test.
    if (pipe == nullptr) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out.output += buffer;
    const int raw = ::pclose(pipe);
    // A shell ended by a signal has no exit status and gives -1 as well.
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(LayersCheck, NamesEveryUpwardIncludeWithItsRule) {
    struct Case {
        const char* file;
        const char* include;
        bool offends;
        const char* rule;
    };
    const Case cases[] = {
        {"model/a.h", "fontprog/tokenizer.h", true, "model/ may include only its own headers"},
        {"charstring/a.cpp", "ui/progress.h", true, "charstring/ may include only charstring/ and model/, resources/"},
        {"exchange/a.cpp", "platform/files.h", true, "exchange/ may include only exchange/ and model/, resources/"},
        {"fontprog/a.cpp", "charstring/interpreter.h", true, "fontprog/ may include only"},
        {"metrics/a.cpp", "fontprog/tokenizer.h", false, ""},
        {"ui/a.cpp", "hostlib/bhex.h", false, ""},
        {"app/a.cpp", "ui/progress.h", false, ""},
        {"tools/dump/a.cpp", "charstring/outline.h", true, "tools/dump/ may include only"},
    };
    for (const Case& c : cases) {
        const Outcome out = Check({{c.file, std::string("#include \"") + c.include + "\"\n"}}, "");
        SCOPED_TRACE(std::string(c.file) + " " + c.include + "\n" + out.output);
        EXPECT_EQ(out.status, c.offends ? 1 : 0);
        if (c.offends) {
            EXPECT_NE(out.output.find(std::string(c.file) + ":1: #include \"" + c.include + "\""), std::string::npos);
            EXPECT_NE(out.output.find(c.rule), std::string::npos);
        } else {
            EXPECT_EQ(out.output, "");
        }
    }
}

TEST(LayersCheck, ListedExceptionsPassAndStaleOnesAreReported) {
    const std::string upward = "#include \"exchange/records.h\"\n";
    EXPECT_EQ(Check({{"fontprog/a.cpp", upward}}, "# a comment\nfontprog/a.cpp exchange/records.h\n").status, 0);

    // The file is still there but its include is gone, so the exception excuses nothing.
    const Outcome stale = Check({{"fontprog/a.cpp", "\n"}}, "fontprog/a.cpp exchange/records.h\n");
    EXPECT_EQ(stale.status, 1);
    EXPECT_NE(stale.output.find("fontprog/a.cpp no longer includes \"exchange/records.h\""), std::string::npos)
        << stale.output;
}

}  // namespace
}  // namespace wxr
