// The file dialog's details panel and description line for every URW font, against
// FreeType and against the text that t1utils' t1disasm makes of the same font.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "model/font_header.h"
#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "support/fonts.h"
#include "support/freetype_oracle.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "ui/font_details.h"

namespace wxr {
namespace {

// "/Key value def" lines of the disassembled font: the first value of each key.
std::map<std::string, std::string> DisassembledValues(const std::string& font, const test::TempDir& dir) {
    std::map<std::string, std::string> out;
    std::string text = dir.file("font.txt");
    // A failing t1disasm leaves the map empty, which the test below asserts against, so a broken
    // disassembly can't pass as a font that states nothing.
    if (test::RunShell("t1disasm " + test::ShellQuote(font) + " > " + test::ShellQuote(text)) != 0) return out;
    std::istringstream in(test::ReadFile(text));
    std::string line;
    while (std::getline(in, line)) {
        // The slash has to be the first character of the line, so indented entries are passed
        // over. The check also guarantees that key holds at least one character for substr(1).
        if (line.empty() || line[0] != '/') continue;
        std::istringstream words(line);
        std::string key, value;
        // Reading stops at the first blank, so only one-word values come out whole: "/BlueFuzz 1
        // def" gives "1", but "/Encoding 256 array" gives just "256".
        words >> key >> value;
        // emplace leaves an existing key alone, which is what makes the first value win.
        out.emplace(key.substr(1), value);
    }
    return out;
}

// Formats zone edges as the panel lists them: -20, 0, 700, 720 become "-20 0" and "700 720". An
// odd value at the end has no partner and is dropped.
std::vector<std::string> Pairs(const FT_Short* v, int n) {
    std::vector<std::string> out;
    for (int i = 0; i + 1 < n; i += 2) out.push_back(std::to_string(v[i]) + " " + std::to_string(v[i + 1]));
    return out;
}

TEST(FileDialogDetails, UrwFontsShowWhatFreeTypeAndT1disasmRead) {
    auto fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    ASSERT_TRUE(test::HaveProgram("t1disasm"));
    test::TempDir dir;
    ImportOptions options = ImportOptions::Defaults();
    FontHeader header;
    ImportJob job;
    // The job only points at these locals, and one header serves the whole loop. Values left in it
    // by one font would reach the next, hence the check after the read.
    job.setup.options = &options;
    job.setup.header = &header;
    int withAngle = 0;
    for (const auto& path : fonts) {
        SCOPED_TRACE(path);
        auto ft = test::FtFont::Open(path);
        ASSERT_NE(ft, nullptr);
        PS_FontInfoRec info{};
        PS_PrivateRec priv{};
        ASSERT_TRUE(ft->fontInfo(info));
        ASSERT_TRUE(ft->privateDict(priv));
        auto dis = DisassembledValues(path, dir);
        ASSERT_FALSE(dis.empty());

        FontDetails d;
        std::string fullName;
        ASSERT_TRUE(ReadFontDetails(ReadingSettings::From(job.setup.options, job.setup.language), job.status,
                                    job.setup.header, path, d, fullName));
        EXPECT_TRUE(header.FullName.empty());   // the shared header is cleared again
        EXPECT_EQ(fullName, info.full_name);
        EXPECT_EQ(DescribeFontFile(path), info.full_name);
        EXPECT_EQ(d.fontName, ft->postscriptName());
        EXPECT_EQ(d.weight, info.weight);
        EXPECT_EQ(d.version, info.version);
        EXPECT_EQ(d.fixedPitch, info.is_fixed_pitch != 0);
        EXPECT_EQ(d.forceBold, priv.force_bold != 0);
        FT_BBox box = ft->face()->bbox;
        EXPECT_EQ(d.bbox, (std::array<std::string, 4>{std::to_string(box.xMin), std::to_string(box.yMin),
                                                      std::to_string(box.xMax), std::to_string(box.yMax)}));
        EXPECT_EQ(d.blueValues, Pairs(priv.blue_values, priv.num_blue_values));
        EXPECT_EQ(d.otherBlues, Pairs(priv.other_blues, priv.num_other_blues));
        // The expected list opens with the standard width, where zero means none was given, and
        // adds the snap widths that don't repeat it: a standard of 85 with snaps 85 and 90 gives
        // "85.0" and "90.0".
        std::vector<std::string> hw;
        if (priv.standard_width[0] != 0) hw.push_back(std::to_string(priv.standard_width[0]) + ".0");
        for (int i = 0; i < priv.num_snap_widths; ++i)
            if (priv.snap_widths[i] != priv.standard_width[0]) hw.push_back(std::to_string(priv.snap_widths[i]) + ".0");
        EXPECT_EQ(d.stdHW, hw);

        // The angle comes from the disassembly because FreeType keeps it as an integer. A font
        // without the key makes at() throw, which fails the test.
        EXPECT_EQ(d.italicAngle, OneDecimal(std::stod(dis.at("ItalicAngle"))));
        withAngle += d.italicAngle != "0.0";
        EXPECT_EQ(d.standardEncoding, dis.count("Encoding") && dis.at("Encoding") == "StandardEncoding");
        // BlueFuzz is optional in a font: when it is not stated the panel must show nothing, not a
        // default number.
        if (dis.count("BlueFuzz")) {
            EXPECT_EQ(d.blueFuzz, dis.at("BlueFuzz"));
        } else {
            EXPECT_EQ(d.blueFuzz, "");
        }
        char scale[32];
        // Five decimals are expected whatever the font writes, so 0.0375 has to appear as
        // "0.03750".
        std::snprintf(scale, sizeof scale, "%.5f", std::stod(dis.at("BlueScale")));
        EXPECT_EQ(d.blueScale, scale);
        EXPECT_EQ(d.uniqueId, dis.count("UniqueID") ? dis.at("UniqueID") : "");
    }
    // Without a slanted face in the corpus, the angle comparison would have passed on zeros alone.
    EXPECT_GT(withAngle, 0);   // the italics were among them
}

}  // namespace
}  // namespace wxr
