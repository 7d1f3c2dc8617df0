// Fonts the filter refuses: the user sees the message of the file's fault, the host gets
// no result, and no exchange file is left behind.
#include <gtest/gtest.h>

#include <string>

#include "support/font_source.h"
#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

// Damages a small one-glyph font in several ways and checks that each import ends with a positive
// result, exactly one message and nothing left on disk. Source writes the font's text and takes
// extra FontInfo entries, which make the multiple master case; the others change the header line
// or the file's bytes. The good font is imported last, to show that the faults cause the refusals.
std::string Source(const std::string& fontInfoExtra) {
    test::FontSource f;
    f.name = "WxrBad";
    f.fontInfoSize = 3;
    f.fontInfo = "/FullName (WXR Bad) readonly def " + fontInfoExtra;
    f.bbox = "{0 0 1000 1000}";
    f.privateSize = 6;
    f.privateEntries = "/lenIV 4 def\n";
    f.subrCount = -1;
    f.afterSubrs = "@text\n";
    f.glyphs = test::Glyph("A", "20 600 hsbw 100 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar");
    return f.text();
}

TEST(BadFontFiles, EachFaultHasItsMessageAndLeavesNothing) {
    test::TempDir dir;
    // A good PFB whose binary segment is then announced with 4 bytes.
    std::string pfb = test::ReadFile(test::BuildFont(dir, "good.pfb", Source("")));
    ASSERT_GT(pfb.size(), 40u);
    // A PFB segment header has 6 bytes: 0x80, the type, and the length with its low byte first.
    // Length bytes 2C 01 00 00 mean 300, which puts the second header at 306.
    const std::size_t seg2 = 6 + (static_cast<unsigned char>(pfb[2]) | static_cast<unsigned char>(pfb[3]) << 8 |
                                  static_cast<unsigned char>(pfb[4]) << 16 | static_cast<unsigned char>(pfb[5]) << 24);
    ASSERT_EQ(static_cast<unsigned char>(pfb[seg2 + 1]), 2u);
    std::string shortBinary = pfb;
    // The explicit count of 4 keeps the zero bytes, at which a plain C string would end.
    shortBinary.replace(seg2 + 2, 4, std::string("\x04\0\0\0", 4));

    t1asm::Options oldHeader;
    oldHeader.form = t1asm::Form::PfaHex;
    oldHeader.header = "%!FontType1-1.0: WxrBad 001.000";

    struct Case {
        std::string name;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"FontType1 header", test::BuildFont(dir, "old.pfa", Source(""), oldHeader), "Bad file - tag missing - 8001"},
        {"19 bytes", dir.file("tiny.pfb"), "Bad file - "},
        {"binary segment of 4 bytes", dir.file("short.pfb"), "Bad file - invalid segment size - seg 2"},
        {"multiple master", test::BuildFont(dir, "mm.pfb", Source("/BlendDesignPositions [[0] [1]] def")),
         "Not supported format."},
    };
    // The header announces 0x0d = 13 bytes, and 6 + 13 = 19; the 12 visible characters and the
    // literal's closing zero make up the 13.
    ASSERT_TRUE(test::WriteFile(dir.file("tiny.pfb"), std::string("\x80\x01\x0d\0\0\0%!PS-AdobeFo", 19)));
    ASSERT_TRUE(test::WriteFile(dir.file("short.pfb"), shortBinary));
    for (const Case& c : cases) {
        ASSERT_FALSE(c.path.empty()) << c.name;
        auto run = test::RunImport(c.path);
        EXPECT_GT(run->result, 0) << c.name;
        EXPECT_TRUE(run->exchangePath.empty()) << c.name;
        EXPECT_TRUE(run->leftovers.empty()) << c.name;
        ASSERT_EQ(run->messages.messages.size(), 1u) << c.name;
        EXPECT_EQ(run->messages.messages[0], c.message) << c.name;
    }
    // The good font itself imports.
    auto good = test::RunImport(dir.file("good.pfb"));
    EXPECT_EQ(good->result, 0) << good->why();
}

}  // namespace
}  // namespace wxr
