// The filter started by build/wxr-host, headless, in the language its environment names: a
// real font cut inside its glyph programs says so on stderr in English or in the stored
// text; what goes to the host (the protocol lines, the exit status) is the same in both.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/fonts.h"
#include "support/host_env.h"
#include "support/program_test.h"

namespace wxr {
namespace {

using test::RunResult;

// Both texts must match the filter's stderr byte for byte, final full stop included, since the
// test compares whole lines.
constexpr const char* kStoredEof = "Неожиданный конец файла.";
constexpr const char* kEnglishEof = "Unexpected end of file.";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// True only if an entire line equals the text; a message with a prefix or trailing words on its
// line does not count.
bool HasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : Lines(text))
        if (l == line) return true;
    return false;
}

class LanguageProtocol : public test::ProgramTest {};

TEST_F(LanguageProtocol, ABrokenFontsMessageOnStderrFollowsTheLocale) {
    std::string nimbus;
    for (const std::string& f : test::UrwFonts())
        if (f.find("NimbusSans-Regular.t1") != std::string::npos) nimbus = f;
    WXR_NEED_FONTS(std::vector<std::string>{nimbus}, "fonts-urw-base35");
    const std::string real = test::ReadFile(nimbus);
    const std::string font = dir.file("Cut.t1");
    // Multiplying before dividing keeps the integer arithmetic from giving zero: 50000 bytes leave
    // 30000, while 6 / 10 alone would be 0.
    ASSERT_TRUE(test::WriteFile(font, real.substr(0, real.size() * 6 / 10)));

    struct Case {
        std::vector<std::string> env;
        bool english;
    };
    // Rows with two variables set them against each other, so the expected language shows which
    // one wins: LC_ALL and LC_MESSAGES each beat LANG, LANGUAGE beats LC_ALL, and WXR_LANG beats
    // LANG. C, POSIX and an empty LANG give the stored text.
    const Case cases[] = {
        {{"LANG=en_US.UTF-8"}, true},
        {{"LANG=ru_RU.UTF-8"}, false},
        {{"LANG=C"}, false},
        {{"LANG=POSIX"}, false},
        {{"LANG="}, false},
        {{"LC_ALL=en_GB.UTF-8", "LANG=ru_RU.UTF-8"}, true},
        {{"LC_MESSAGES=en_US.UTF-8", "LANG=C"}, true},
        {{"LANGUAGE=ru", "LC_ALL=en_US.UTF-8"}, false},
        {{"WXR_LANG=ru", "LANG=en_US.UTF-8"}, false},
        {{"WXR_LANG=en", "LANG=C"}, true},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& e : c.env) shown += e + " ";
        RunResult r = test::Run({test::kHost, "import", font}, env(c.env), 30000);
        EXPECT_EQ(r.exit, 1) << shown << r.err;
        const std::vector<std::string> out = r.lines();
        // Stops the test here on a wrong count, as the checks below index both lines.
        ASSERT_EQ(out.size(), 2u) << shown << r.out;
        // Only the start is compared, because the rest of the line is not fixed here.
        EXPECT_EQ(out[0].rfind("WM_FILTER_STARTED ", 0), 0u) << shown << out[0];
        EXPECT_EQ(out[1], "WM_FILTER_RESULT 0") << shown;
        EXPECT_TRUE(HasLine(r.err, c.english ? kEnglishEof : kStoredEof)) << shown << r.err;
        // The other language may not appear even as part of a line, so printing both texts fails.
        EXPECT_EQ(r.err.find(c.english ? kStoredEof : kEnglishEof), std::string::npos) << shown << r.err;
    }
}

}  // namespace
}  // namespace wxr
