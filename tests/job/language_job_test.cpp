// Whole imports in either language: a failed job's message, composed of stored pieces and
// names or numbers, reads in the job's language; an English job shows every stage text and
// caption from the catalogue, the same stages in the same order as the stored ones.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pipeline/import_job.h"
#include "resources/strings.h"
#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

constexpr const char* kStrict = "[Type1Import]\nStrictLevel=1\n";

bool HasCyrillic(std::string_view text) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xD0 && b <= 0xD3) return true;
    }
    return false;
}

auto InLanguage(Language language) {
    return [language](ImportJob& job) { job.setup.language = language; };
}

// A PFM header whose first character is above its last (the rest zero).
std::string BadPfm() {
    std::string b(117, '\0');
    b[0] = 0x00; b[1] = 0x01;   // dfVersion
    b[2] = 117;                  // dfSize
    b[95] = 'Z'; b[96] = 'A';   // dfFirstChar 90 > dfLastChar 65
    return b;
}

TEST(LanguageJob, AFailedImportSaysWhyInTheJobsLanguage) {
    const std::vector<std::string> urw = test::UrwFonts();
    std::string nimbus;
    for (const std::string& f : urw)
        if (f.find("NimbusSans-Regular.t1") != std::string::npos) nimbus = f;
    WXR_NEED_FONTS(std::vector<std::string>{nimbus}, "fonts-urw-base35");
    const std::string real = test::ReadFile(nimbus);
    const std::string source = test::ReadFile(test::SampleSourcePath());
    ASSERT_FALSE(source.empty());
    std::string noArray = source;
    const std::string blues = "/BlueValues [-15 0 500 515 700 715] def";
    ASSERT_NE(noArray.find(blues), std::string::npos);
    noArray.replace(noArray.find(blues), blues.size(), "/BlueValues 5 def");

    struct Case {
        const char* what;
        std::string font;        // the font file's name in the test's directory
        std::string content;     // its bytes, or the assembler's source for a .pfb
        std::string beside;      // a PFM of the same name, when not empty
        std::string profile;
        std::string stored, english;
    };
    const Case cases[] = {
        // A real font cut inside its glyph programs.
        {"cut font", "Cut.t1", real.substr(0, real.size() * 6 / 10), "", "", "Неожиданный конец файла.",
         "Unexpected end of file."},
        // A strict complaint: a stored piece, then the key's name.
        {"no array", "NoArray.pfb", noArray, "", kStrict, "пропущен массив: /BlueValues", "array missing: /BlueValues"},
        // A strict companion failure, its text taken whole.
        {"bad PFM", "BadPfm.pfb", source, BadPfm(), kStrict, "Неправильный PFM - пропускаю.", "Bad PFM - skipping."},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        std::string font;
        if (c.font.ends_with(".pfb")) font = test::BuildFont(dir, c.font, c.content);
        else if (test::WriteFile(dir.file(c.font), c.content)) font = dir.file(c.font);
        ASSERT_FALSE(font.empty()) << c.what;
        if (!c.beside.empty()) {
            const std::string pfm = font.substr(0, font.size() - 4) + ".pfm";
            ASSERT_TRUE(test::WriteFile(pfm, c.beside)) << c.what;
        }
        for (Language language : {Language::Stored, Language::English}) {
            auto run = test::RunImport(font, {}, c.profile, InLanguage(language));
            const std::string& expected = language == Language::English ? c.english : c.stored;
            EXPECT_NE(run->result, 0) << c.what;
            EXPECT_TRUE(run->exchangePath.empty()) << c.what;
            ASSERT_EQ(run->messages.messages.size(), 1u) << c.what << " " << run->why();
            EXPECT_EQ(run->messages.messages.front(), expected) << c.what;
        }
    }
}

// The number of each stored text, to name what a stored job showed.
std::map<std::string, int> StoredNumbers() {
    std::map<std::string, int> numbers;
    for (const StringEntry& e : StoredStrings()) numbers.emplace(e.text, e.id);
    return numbers;
}

TEST(LanguageJob, AnEnglishJobShowsEveryStageAndCaptionFromTheCatalogue) {
    // The sample has its AFM, INF and PFM beside it, subroutines and a composite; a real
    // font of fonts-urw-base35 its AFM with kerning pairs.
    std::vector<std::string> fonts = {test::SampleFontPath()};
    for (const std::string& f : test::UrwFonts())
        if (f.find("NimbusSans-Regular.t1") != std::string::npos) fonts.push_back(f);
    const std::map<std::string, int> numbers = StoredNumbers();
    const ProgressControl shown[] = {ProgressControl::StageLine, ProgressControl::SubrsLabel,
                                     ProgressControl::HintsLabel};
    for (const std::string& font : fonts) {
        SCOPED_TRACE(font);
        auto stored = test::RunImport(font, {}, {}, InLanguage(Language::Stored));
        auto english = test::RunImport(font, {}, {}, InLanguage(Language::English));
        ASSERT_EQ(stored->result, 0) << stored->why();
        ASSERT_EQ(english->result, 0) << english->why();
        for (ProgressControl control : shown) {
            const std::vector<std::string> s = stored->progress.textsOf(control);
            const std::vector<std::string> e = english->progress.textsOf(control);
            ASSERT_EQ(e.size(), s.size());
            for (std::size_t i = 0; i < s.size(); ++i) {
                EXPECT_FALSE(HasCyrillic(e[i])) << e[i];
                if (s[i].empty()) {   // a control cleared
                    EXPECT_EQ(e[i], "");
                    continue;
                }
                auto it = numbers.find(s[i]);
                ASSERT_NE(it, numbers.end()) << "not a stored text: " << s[i];
                EXPECT_EQ(e[i], LoadString(it->second, Language::English)) << it->second;
            }
        }
        for (const auto& [control, text] : english->progress.texts) EXPECT_FALSE(HasCyrillic(text)) << text;
        // The stages every import passes, in English.
        for (const char* stage : {"Reading the header...", "Reading subroutines...", "Reading characters...",
                                  "Done", "Reading the AFM file..."})
            EXPECT_TRUE(english->progress.shown(ProgressControl::StageLine, stage)) << stage;
        EXPECT_TRUE(english->progress.shown(ProgressControl::SubrsLabel, "Kern"));
    }
    ASSERT_GE(fonts.size(), 1u);
    auto sample = test::RunImport(fonts.front(), {}, {}, InLanguage(Language::English));
    EXPECT_TRUE(sample->progress.shown(ProgressControl::StageLine, "Reading INF..."));
    EXPECT_TRUE(sample->progress.shown(ProgressControl::StageLine, "Reading the PFM file..."));
    EXPECT_TRUE(sample->progress.shown(ProgressControl::StageLine, "Processing composites..."));
}

}  // namespace
}  // namespace wxr
