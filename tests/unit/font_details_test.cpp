// The details panel's formatting and the description line of the file dialog.
#include <gtest/gtest.h>

#include "model/font_header.h"
#include "support/fonts.h"
#include "support/temp_dir.h"
#include "ui/font_details.h"

namespace wxr {
namespace {

// Checks the texts made from a font header for the details panel and the one-line description read
// from a font file. FormatFontDetails gets headers filled in by hand, and DescribeFontFile gets
// small files written by the test and the bundled sample.
TEST(FontDetails, NumbersAreShownAsThePanelWantsThem) {
    struct Case {
        float angle;
        const char* shown;
    };
    // -0.04 rounds to zero and must lose its sign as well; 9.96 rounds up to 10.0.
    for (Case c : {Case{-0.04f, "0.0"}, Case{-0.5f, "-0.5"}, Case{-12.5f, "-12.5"}, Case{0.0f, "0.0"},
                   Case{-0.0f, "0.0"}, Case{9.96f, "10.0"}}) {
        FontHeader h;
        h.ItalicAngle = c.angle;
        EXPECT_EQ(FormatFontDetails(h).italicAngle, c.shown) << c.angle;
    }

    FontHeader h;
    h.BlueFuzz = 0;
    h.BlueScale = 0.039625f;
    h.BlueShift = 7;
    h.FontBBox[0] = -210;
    h.FontBBox[3] = 1075;
    // The length 9 takes in the closing zero after the eight letters.
    h.FontName.assign(std::string_view("Wxr-Test\0", 9));
    FontDetails d = FormatFontDetails(h);
    EXPECT_EQ(d.blueFuzz, "0");
    EXPECT_EQ(d.blueScale, "0.03963");
    EXPECT_EQ(d.blueShift, "7.0");
    EXPECT_EQ(d.bbox[0], "-210");
    EXPECT_EQ(d.bbox[3], "1075");
    EXPECT_EQ(d.fontName, "Wxr-Test");   // without its closing zero
    EXPECT_EQ(d.uniqueId, "");

    FontHeader blank;
    // BlueFuzz needs its own mark for a missing value because 0 is a real setting, shown as "0"
    // above. BlueScale and BlueShift have none: zero is left blank.
    blank.BlueFuzz = kNotGiven;
    FontDetails b = FormatFontDetails(blank);
    EXPECT_EQ(b.blueFuzz, "");     // not given
    EXPECT_EQ(b.blueScale, "");    // zero
    EXPECT_EQ(b.blueShift, "");
    EXPECT_TRUE(b.blueValues.empty());
    EXPECT_TRUE(b.stdHW.empty());
}

TEST(FontDetails, ZonesInPairsAndStemsWithoutTheStandardWidthTwice) {
    FontHeader h;
    const std::int16_t blues[] = {-23, 0, 524, 539, 729, 741};
    std::copy(std::begin(blues), std::end(blues), h.BlueValues);
    // The count rules, not the array's size: six values give three pairs.
    h.BlueValuesCount = 6;
    h.OtherBlues[0] = -217;
    h.OtherBlues[1] = -205;
    h.OtherBluesCount = 2;
    h.StdHW = 81;
    const float snapH[] = {43, 81, 91.5f};
    std::copy(std::begin(snapH), std::end(snapH), h.StemSnapH);
    h.StemSnapHCount = 3;
    h.StdVW = 0;
    h.StemSnapV[0] = 93;
    h.StemSnapVCount = 1;
    h.UniqueID = 5020931;
    FontDetails d = FormatFontDetails(h);
    EXPECT_EQ(d.blueValues, (std::vector<std::string>{"-23 0", "524 539", "729 741"}));
    EXPECT_EQ(d.otherBlues, (std::vector<std::string>{"-217 -205"}));
    // StdHW comes first, then the snap widths in their order without the second 81.
    EXPECT_EQ(d.stdHW, (std::vector<std::string>{"81.0", "43.0", "91.5"}));
    EXPECT_EQ(d.stdVW, (std::vector<std::string>{"93.0"}));   // no StdVW: only the snap value
    EXPECT_EQ(d.uniqueId, "5020931");
}

TEST(FontDetails, DescriptionIsTheFullName) {
    test::TempDir dir;
    // The doubled backslashes put \( and \) into the file, the escapes for parentheses inside a
    // string; the description shows them plain.
    const char* pfa =
        "%!PS-AdobeFont-1.0: Test 1\n/FontInfo 2 dict dup begin\n/Notice (x) def\n"
        "/FullName (Wxr \\(Test\\) Regular) readonly def\nend readonly def\n";
    ASSERT_TRUE(test::WriteFile(dir.file("t.pfa"), pfa));
    EXPECT_EQ(DescribeFontFile(dir.file("t.pfa")), "Wxr (Test) Regular");
    // The second of the two font tags; a string after another name is not taken.
    ASSERT_TRUE(test::WriteFile(dir.file("n.pfa"),
                                "%!FontType1-1.0: N\n/Notice (No) def\n/FullName (Outer) def\n"));
    EXPECT_EQ(DescribeFontFile(dir.file("n.pfa")), "Outer");
    ASSERT_TRUE(test::WriteFile(dir.file("none.pfa"), "%!PS-AdobeFont-1.0: N\n/FontName /N def\n"));
    // A font without a FullName gives an empty text, unlike a file that is no font.
    EXPECT_EQ(DescribeFontFile(dir.file("none.pfa")), "");
    // Bytes that are no UTF-8 are shown as Latin-1.
    ASSERT_TRUE(test::WriteFile(dir.file("l1.pfa"), "%!PS-AdobeFont-1.0: L\n/FullName (Caf\xE9) def\n"));
    // The byte E9 becomes U+00E9, two bytes in UTF-8.
    EXPECT_EQ(DescribeFontFile(dir.file("l1.pfa")), "Caf\u00e9");
    ASSERT_TRUE(test::WriteFile(dir.file("text.txt"), "hello\n"));
    EXPECT_EQ(DescribeFontFile(dir.file("text.txt")), "Not a Type 1 Font");
    // A file that cannot be found gets the same text as one that is no font.
    EXPECT_EQ(DescribeFontFile(dir.file("absent.pfb")), "Not a Type 1 Font");
    // The bundled sample font is a PFB.
    EXPECT_EQ(DescribeFontFile(test::SampleFontPath()), "WXR Sample");
}

}  // namespace
}  // namespace wxr
