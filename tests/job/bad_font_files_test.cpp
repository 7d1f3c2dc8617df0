// Fonts the filter refuses: the user sees the message of the file's fault, the host gets
// no result, and no exchange file is left behind.
#include <gtest/gtest.h>

#include <string>

#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

std::string Source(const std::string& fontInfoExtra) {
    return "@cleartext\n"
           "%!PS-AdobeFont-1.0: WxrBad 001.000\n"
           "12 dict begin\n"
           "/FontInfo 3 dict dup begin /FullName (WXR Bad) readonly def " + fontInfoExtra +
           " end readonly def\n"
           "/FontName /WxrBad def\n/PaintType 0 def\n/FontType 1 def\n"
           "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
           "/Encoding StandardEncoding def\n/FontBBox {0 0 1000 1000} readonly def\n"
           "currentfile end\n"
           "@lenIV 4\n@eexec\n"
           "dup /Private 6 dict dup begin\n"
           "/RD{string currentfile exch readstring pop}executeonly def\n"
           "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
           "/lenIV 4 def\n"
           "@text\n2 index /CharStrings 2 dict dup begin\n"
           "@glyph .notdef\n0 0 hsbw endchar\n"
           "@glyph A\n20 600 hsbw 100 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar\n"
           "@text\nend\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
           "mark currentfile closefile\n";
}

TEST(BadFontFiles, EachFaultHasItsMessageAndLeavesNothing) {
    test::TempDir dir;
    // A good PFB whose binary segment is then announced with 4 bytes.
    std::string pfb = test::ReadFile(test::BuildFont(dir, "good.pfb", Source("")));
    ASSERT_GT(pfb.size(), 40u);
    const std::size_t seg2 = 6 + (static_cast<unsigned char>(pfb[2]) | static_cast<unsigned char>(pfb[3]) << 8 |
                                  static_cast<unsigned char>(pfb[4]) << 16 | static_cast<unsigned char>(pfb[5]) << 24);
    ASSERT_EQ(static_cast<unsigned char>(pfb[seg2 + 1]), 2u);
    std::string shortBinary = pfb;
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
