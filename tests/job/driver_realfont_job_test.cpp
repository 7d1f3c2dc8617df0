// Whole jobs on real fonts: a finished exchange file with its frame, LastDirectory,
// and Cancel pressed in the middle of the font program.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <regex>
#include <iterator>

#include "app/import_driver.h"
#include "app/preferences.h"
#include "driver_job_support.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_writer.h"
#include "exchange/tags.h"
#include "platform/files.h"
#include "resources/strings.h"
#include "support/fonts.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

using testjob::JobHarness;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::string& path) { return test::ReadBytes(path); }

// The /FontName of a font program's cleartext part.
std::string FontNameIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(8192, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::size_t at = head.find("/FontName");
    if (at == std::string::npos) return {};
    at = head.find('/', at + 1);
    std::size_t end = head.find_first_of(" \t\r\n", at);
    return head.substr(at + 1, end - at - 1);
}

// The messages of a successful job of a font larger than the 640 slots: the note on the
// glyphs left out, and nothing else.
void ExpectOnlyGlyphsLeftOut(const std::vector<std::string>& shown) {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(std::regex_match(shown[0], std::regex("[1-9][0-9]* glyphs left out: more than the 640 glyph slots "
                                                      "\\(MaxGlyphs\\) hold")))
        << shown[0];
}

TEST(DriverRealFont, AFinishedJobHandsOverItsFile) {
    std::vector<std::string> fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "urw-base35");
    const std::string font = fonts.front();
    JobHarness h;
    std::int16_t result = RunImportJob(h.job, font);
    ASSERT_EQ(result, 0) << (h.messages.messages.empty() ? "" : h.messages.messages[0]);
    // The font holds more glyphs than the 640 slots: the one message says so.
    ExpectOnlyGlyphsLeftOut(h.messages.messages);
    EXPECT_EQ(h.screen.closed, 1);

    std::string out = h.job.outcome.resultPath();
    ASSERT_EQ(out.rfind(h.tmp + "/ZEZ", 0), 0u) << out;
    Bytes b = ReadAll(out);
    ASSERT_GT(b.size(), 40u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 24),
              (Bytes{0xFF, 0x4E, 0x56, 0x53, 0x0A, 0x0D, 0x01, 0x05, 0x10, 0, 0, 0, 0, 0, 0, 0,
                     0x01, 0, 0, 0, 0x04, 0, 0, 0}));
    EXPECT_EQ(Bytes(b.end() - 8, b.end()), (Bytes{0x05, 0, 0, 0, 0x02, 0, 0, 0}));

    ExchangeReader r(out);
    ASSERT_TRUE(r.ReadHeader());
    std::uint32_t len = 0;
    ASSERT_TRUE(r.FindRecord(tag::FontName, len));
    ASSERT_GT(len, 1u);
    std::string name;
    ASSERT_TRUE(r.ReadText(static_cast<std::uint16_t>(len), name));
    EXPECT_EQ(name, FontNameIn(font));

    // The font's directory for the next file dialog.
    EXPECT_EQ(ReadLastDirectory(*h.profile), DirectoryOf(font) + "/*.t1");
}

TEST(DriverRealFont, AFailureInTheClosingRecordsStillRemovesTheFile) {
    std::vector<std::string> fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "urw-base35");
    const std::string font = fonts.front();
    std::size_t size = 0;
    {
        JobHarness h;
        ASSERT_EQ(RunImportJob(h.job, font), 0);
        size = ReadAll(h.job.outcome.resultPath()).size();
        ASSERT_GT(size, 100u);
    }
    // Room for everything but the last record: the font program succeeds, closing fails.
    EXPECT_EQ(testjob::InChild([&] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  JobHarness h;
                  testjob::LimitGuard limit(RLIMIT_FSIZE, size - 2);
                  if (!limit.ok()) return 1;
                  std::int16_t result = RunImportJob(h.job, font);
                  if (result != err::FileWrite) return 2;
                  if (!h.job.outcome.Succeeded) return 3;
                  if (h.messages.messages.size() != 1 || h.messages.messages[0].rfind("File write error: ", 0) != 0) return 4;
                  if (!h.zezFiles().empty()) return 5;
                  if (!h.job.outcome.resultPath().empty()) return 6;
                  if (ReadLastDirectory(*h.profile) != DirectoryOf(font) + "/*.t1") return 7;   // already written
                  return 0;
              }),
              0);
}

TEST(DriverRealFont, ACodeWithoutATextShowsItsStringTableMessage) {
    std::vector<std::string> fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "urw-base35");
    struct Case { std::int16_t code; std::string message; };
    const Case cases[] = {
        {err::ReadError, std::string(LoadString(err::ReadError))},
        {9999, "Error 9999"},                     // no string of its own
    };
    for (const Case& c : cases) {
        JobHarness h;
        // The font program's first stage text is on screen when the failure arrives.
        h.screen.failText = std::string(LoadString(8302));
        h.screen.failCode = c.code;
        std::int16_t result = RunImportJob(h.job, fonts.front());
        EXPECT_EQ(result, c.code);
        ASSERT_EQ(h.messages.messages.size(), 1u) << c.code;
        EXPECT_EQ(h.messages.messages[0], c.message);
        EXPECT_TRUE(h.zezFiles().empty());
    }
}

TEST(DriverRealFont, ACompanionFileFailureDoesNotFailTheJob) {
    std::vector<std::string> fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "urw-base35");
    ASSERT_FALSE(test::AfmFor(fonts.front()).empty());
    JobHarness h;
    // The AFM step ends with a failure code of its own (the captions go back after the reader).
    h.screen.failOn = ProgressControl::SubrsLabel;
    h.screen.failText = std::string(LoadString(8307));
    h.screen.failCode = err::ReadError;
    std::int16_t result = RunImportJob(h.job, fonts.front());
    EXPECT_EQ(h.screen.failText, "");   // the failure was raised
    EXPECT_EQ(result, 0);
    ExpectOnlyGlyphsLeftOut(h.messages.messages);
    EXPECT_NE(h.job.outcome.resultPath(), "");
    ::unlink(h.job.outcome.resultPath().c_str());
}

TEST(DriverRealFont, CancelInTheFontProgramLeavesNothing) {
    std::vector<std::string> fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "urw-base35");
    for (int poll : {1, 200}) {
        JobHarness h;
        h.screen.cancelAtPoll = poll;
        std::int16_t result = RunImportJob(h.job, fonts.back());
        EXPECT_EQ(result, err::Cancelled) << poll;
        EXPECT_GE(h.screen.polls, poll);
        EXPECT_TRUE(h.messages.messages.empty()) << poll;
        EXPECT_TRUE(h.zezFiles().empty()) << poll;
        EXPECT_EQ(h.job.outcome.resultPath(), "") << poll;
        EXPECT_EQ(ReadLastDirectory(*h.profile), "*.pfb") << poll;   // not written
    }
}

TEST(DriverRealFont, AFailedFontProgramShowsItsMessageAndLeavesNoFile) {
    std::vector<std::string> fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "urw-base35");
    Bytes real = ReadAll(fonts.front());
    std::string text(real.begin(), real.end());
    std::size_t notice = text.find("/Notice");
    ASSERT_NE(notice, std::string::npos);
    // A multiple-master font: its FontInfo names blend design positions.
    std::string mm = text.substr(0, notice) + "/BlendDesignPositions [[0] [1]] def\n" + text.substr(notice);

    struct Case { const char* name; std::string content; std::int16_t code; const char* message; };
    const Case cases[] = {
        {"Multi.t1", mm, err::NotSupported, "Not supported format."},
        {"Junk.pfb", "this is no font program at all\n", err::NotPfb, nullptr},
        // Cut inside its glyph programs: the font ends early, which is no success.
        {"Cut.t1", text.substr(0, text.size() * 6 / 10), err::UnexpectedEof, "Неожиданный конец файла."},
    };
    for (const Case& c : cases) {
        JobHarness h;
        std::string font = h.make(std::string("fonts/") + c.name, c.content);
        std::int16_t result = RunImportJob(h.job, font);
        EXPECT_EQ(result, c.code) << c.name;
        ASSERT_EQ(h.messages.messages.size(), 1u) << c.name;
        if (c.message) {
            EXPECT_EQ(h.messages.messages[0], c.message) << c.name;
        }
        EXPECT_FALSE(h.messages.messages[0].empty()) << c.name;
        EXPECT_TRUE(h.zezFiles().empty()) << c.name;
        EXPECT_EQ(h.job.outcome.resultPath(), "") << c.name;
        EXPECT_EQ(ReadLastDirectory(*h.profile), "*.pfb") << c.name;
    }
}

}  // namespace
}  // namespace wxr
