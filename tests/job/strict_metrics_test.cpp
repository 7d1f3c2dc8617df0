// StrictLevel=1 in gxw.ini: an irregular value in a metrics file beside the font stops the
// import with a message and no result; without it the same files import.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

constexpr const char* kStrict = "[Type1Import]\nStrictLevel=1\n";

// A PFM header whose first character is above its last (the rest zero).
std::string BadPfm() {
    std::string b(117, '\0');
    b[0] = 0x00; b[1] = 0x01;                 // dfVersion
    b[2] = 117; b[3] = 0;                      // dfSize
    b[95] = 'Z'; b[96] = 'A';                 // dfFirstChar 90 > dfLastChar 65
    return b;
}

TEST(StrictMetrics, AnIrregularValueInAMetricsFileStopsAStrictImport) {
    struct Case {
        const char* what;
        const char* extension;
        std::string content;
        std::int16_t code;
        std::string message;
    };
    const Case cases[] = {
        {"AFM number", ".afm", "StartFontMetrics 2.0\nFontName WxrSample\nCapHeight high\nEndFontMetrics\n", 8500,
         "afm token high"},
        {"AFM track entry", ".afm",
         "StartFontMetrics 2.0\nStartTrackKern 1\nTrackKern -1 6 x 72 -1\nEndTrackKern\nEndFontMetrics\n", 8500,
         "afm token x"},
        {"PFM character range", ".pfm", BadPfm(), 8439, "Неправильный PFM - пропускаю."},
    };
    const std::string source = test::ReadFile(test::SampleSourcePath());
    ASSERT_FALSE(source.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string font = test::BuildFont(dir, "Sample.pfb", source);
        ASSERT_FALSE(font.empty());
        ASSERT_TRUE(test::WriteFile(dir.file(std::string("Sample") + c.extension), c.content));
        auto tolerant = test::RunImport(font);
        EXPECT_EQ(tolerant->result, 0);
        EXPECT_FALSE(tolerant->exchangePath.empty());
        auto strict = test::RunImport(font, {}, kStrict);
        EXPECT_EQ(strict->result, c.code);
        EXPECT_TRUE(strict->exchangePath.empty());
        EXPECT_TRUE(strict->leftovers.empty());
        ASSERT_EQ(strict->messages.messages.size(), 1u);
        EXPECT_EQ(strict->messages.messages.front().rfind(c.message, 0), 0u) << strict->messages.messages.front();
    }
}

}  // namespace
}  // namespace wxr
