// Real fonts rewritten with /lenIV 0: their charstrings are still encrypted, only without
// leading bytes. Every glyph must match FreeType's reading of the rewritten font, as the
// original fonts do, and the exchange file must be the original font's.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/freetype_compare.h"
#include "support/freetype_oracle.h"
#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace wxr::test {
namespace {

// The font disassembled, set to lenIV 0 (the assembler's directive and the Private
// dictionary's entry) and assembled again as PFB; empty on a failure.
std::string WithLenIVZero(const std::string& font, const TempDir& dir) {
    const std::string source = dir.file("font.t1asm"), out = dir.file("lenIV0.pfb");
    const std::string asmTool = ShellQuote(ProgramPath("wxr-t1asm"));
    if (RunShell(asmTool + " --disasm -o " + ShellQuote(source) + " " + ShellQuote(font)) != 0) return {};
    std::string text = ReadFile(source);
    const std::size_t directives = text.find("@lenIV 4\n");
    if (directives == std::string::npos) return {};
    text.replace(directives, 9, "@lenIV 0\n");
    // The dictionary's own entry when it has one, else one more entry at its start.
    const std::regex entry(R"(/lenIV\s+-?\d+\s+def)");
    if (std::regex_search(text, entry)) {
        text = std::regex_replace(text, entry, "/lenIV 0 def");
    } else {
        const std::regex privateDict(R"(/Private\s+(\d+)\s+dict\s+dup\s+begin)");
        std::smatch m;
        if (!std::regex_search(text, m, privateDict)) return {};
        const std::string grown = "/Private " + std::to_string(std::stoi(m[1].str()) + 1) + " dict dup begin /lenIV 0 def";
        text.replace(static_cast<std::size_t>(m.position(0)), static_cast<std::size_t>(m.length(0)), grown);
    }
    if (!WriteFile(source, text)) return {};
    if (RunShell(asmTool + " --pfb -o " + ShellQuote(out) + " " + ShellQuote(source)) != 0) return {};
    return out;
}

TEST(LenIVZero, RealFontsWithoutLeadingBytesMatchFreeTypeAndTheOriginal) {
    // Hint replacement (urw), flex (Latin Modern), the Computer Modern outlines (amsfonts).
    std::vector<std::string> fonts;
    for (const auto& list : {UrwFonts(), LmodernFonts(), AmsFonts()}) {
        for (const std::string& f : list)
            if (f.find("NimbusSans-Regular.") != std::string::npos || f.find("/lmr10.") != std::string::npos ||
                f.find("/cmr10.") != std::string::npos || f.find("/cmmi10.") != std::string::npos)
                fonts.push_back(f);
    }
    WXR_NEED_FONTS(fonts, "fonts-urw-base35, lmodern and texlive's amsfonts");
    for (const std::string& font : fonts) {
        SCOPED_TRACE(font);
        TempDir dir;
        const std::string zero = WithLenIVZero(font, dir);
        ASSERT_FALSE(zero.empty());
        auto ft = FtFont::Open(zero);
        ASSERT_TRUE(ft) << "FreeType cannot open the rewritten font";
        for (bool paste : {false, true}) {
            FontComparison c = CompareWithFreeType(zero, *ft, [&](ImportOptions& o) {
                o.set(opt::PasteSubrs, paste);
                o.setMaxGlyphs(2000);
            });
            ASSERT_EQ(c.result, 0) << c.message;
            EXPECT_GT(c.glyphs, 100);
            EXPECT_EQ(c.differing, 0) << "paste " << paste << ": " << (c.differences.empty() ? "" : c.differences[0]);
            EXPECT_EQ(c.equal, c.glyphs);
        }
        // The same records as the font as it came (a copy without its companion files):
        // only the leading bytes are gone.
        const std::string copy = dir.file("original" + font.substr(font.rfind('.')));
        ASSERT_EQ(RunShell("cp " + ShellQuote(font) + " " + ShellQuote(copy)), 0);
        auto original = RunImport(copy, [](ImportOptions& o) { o.setMaxGlyphs(2000); });
        auto rewritten = RunImport(zero, [](ImportOptions& o) { o.setMaxGlyphs(2000); });
        ASSERT_EQ(original->result, 0) << original->why();
        ASSERT_EQ(rewritten->result, 0) << rewritten->why();
        ASSERT_EQ(original->file.records.size(), rewritten->file.records.size());
        for (std::size_t i = 0; i < original->file.records.size(); ++i) {
            ASSERT_EQ(original->file.records[i].tag, rewritten->file.records[i].tag) << "record " << i;
            EXPECT_EQ(original->file.records[i].payload, rewritten->file.records[i].payload)
                << "record " << i << " tag " << original->file.records[i].tag;
        }
    }
}

}  // namespace
}  // namespace wxr::test
