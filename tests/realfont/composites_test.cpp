// The seac glyphs of real standard-encoded fonts (Courier and Charter of texlive's
// recommended fonts): as component references they name FreeType's base and accent with
// FreeType's offsets; pasted, their outline is FreeType's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <string>
#include <vector>

#include "support/outline_kept_expand.h"
#include "support/fonts.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

using namespace test::kept;

std::vector<std::string> SeacFonts() {
    const std::string dir = "/usr/share/fonts/type1/texlive-fonts-recommended/";
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if ((n.rfind("pcr", 0) == 0 || n.rfind("bch", 0) == 0) && n.size() > 7 && n.substr(n.size() - 6) == "8a.pfb")
                out.push_back(dir + n);
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

using SubGlyph = test::FtComponent;

// FreeType's two components of a seac glyph: base then accent, with the accent's offset.
bool Components(const test::FtFont& ft, const std::string& name, SubGlyph& base, SubGlyph& accent) {
    return ft.components(name, base, accent);
}

TEST(Composites, ReferencesNameFreeTypesComponents) {
    const auto fonts = SeacFonts();
    WXR_NEED_FONTS(fonts, "texlive-fonts-recommended pcr*8a.pfb, bch*8a.pfb");
    long composites = 0, mismatches = 0, dotless = 0;
    std::vector<std::string> failures;
    for (const std::string& font : fonts) {
        auto ft = test::FtFont::Open(font);
        ASSERT_TRUE(ft) << font;
        auto run = test::RunImport(font, [](ImportOptions& o) { o.set(opt::PasteComposites, false); });
        ASSERT_EQ(run->result, 0) << font << ": " << run->why();
        const auto glyphs = test::Glyphs(run->file);
        std::map<int, std::string> slotName;
        for (const auto& g : glyphs) slotName.emplace(g.number, g.name);
        for (const std::string& name : ft->glyphNames()) {
            SubGlyph base, accent;
            if (!IsSeac(*ft, name) || !Components(*ft, name, base, accent)) continue;
            // Composites on dotlessi (base code 245) are among them.
            if (base.name == "dotlessi") ++dotless;
            ++composites;
            const test::Item* g = test::GlyphNamed(glyphs, name);
            const test::Record* c = g ? g->find(tag::Composite) : nullptr;
            if (!c || c->payload.size() != 52) {
                if (mismatches++ < 5) failures.push_back(font + " " + name + ": no component record");
                continue;
            }
            const int baseSlot = test::U16(c->payload, 24), accentSlot = test::U16(c->payload, 50);
            const float ax = test::F32(c->payload, 42), ay = test::F32(c->payload, 46);
            test::FtOutline o;
            ft->outline(name, o);
            const bool ok = slotName[baseSlot] == base.name && slotName[accentSlot] == accent.name &&
                            test::F32(c->payload, 16) == 0.0f && test::F32(c->payload, 20) == 0.0f &&
                            ax == static_cast<float>(accent.dx) && ay == static_cast<float>(accent.dy) &&
                            g->i16(tag::Advance).value_or(-1) == o.advance;
            if (!ok && mismatches++ < 5)
                failures.push_back(font + " " + name + ": base slot " + std::to_string(baseSlot) + " (" +
                                   slotName[baseSlot] + ") accent slot " + std::to_string(accentSlot) + " (" +
                                   slotName[accentSlot] + ") at " + std::to_string(ax) + "," + std::to_string(ay) +
                                   "; FreeType: " + base.name + " + " + accent.name + " at " +
                                   std::to_string(accent.dx) + "," + std::to_string(accent.dy));
        }
    }
    std::printf("composite references: %zu fonts, %ld seac glyphs compared, %ld of them on dotlessi, %ld mismatches\n",
                fonts.size(), composites, dotless, mismatches);
    for (const std::string& f : failures) ADD_FAILURE() << f;
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(composites, 600);
    EXPECT_GT(dotless, 0);
}

TEST(Composites, PastedOutlinesAreFreeTypes) {
    const auto fonts = SeacFonts();
    WXR_NEED_FONTS(fonts, "texlive-fonts-recommended pcr*8a.pfb, bch*8a.pfb");
    long composites = 0, mismatches = 0, dotless = 0;
    std::vector<std::string> failures;
    for (const std::string& font : fonts) {
        auto ft = test::FtFont::Open(font);
        ASSERT_TRUE(ft) << font;
        auto run = test::RunImport(font, [](ImportOptions& o) { o.set(opt::PasteComposites, true); });
        ASSERT_EQ(run->result, 0) << font << ": " << run->why();
        const auto glyphs = test::Glyphs(run->file);
        const auto subrs = SubrsOf(run->file);
        for (const std::string& name : ft->glyphNames()) {
            SubGlyph base, accent;
            if (!IsSeac(*ft, name) || !Components(*ft, name, base, accent)) continue;
            if (base.name == "dotlessi") ++dotless;
            ++composites;
            const test::Item* g = test::GlyphNamed(glyphs, name);
            if (!g) {
                if (mismatches++ < 3) failures.push_back(font + " " + name + ": no glyph records");
                continue;
            }
            test::FtOutline o;
            ASSERT_TRUE(ft->outline(name, o));
            std::string problem;
            const auto ours = WrittenContours(*g, subrs, problem);
            const auto theirs = FreeTypeContours(o);
            if ((!problem.empty() || ours != theirs || g->i16(tag::Advance).value_or(-1) != o.advance) &&
                mismatches++ < 3)
                failures.push_back(font + " " + name + ": " + problem + "\n ours   " + Show(ours) + "\n theirs " +
                                   Show(theirs));
        }
    }
    std::printf("pasted composites: %zu fonts, %ld seac glyphs compared, %ld of them on dotlessi, %ld mismatches\n",
                fonts.size(), composites, dotless, mismatches);
    for (const std::string& f : failures) ADD_FAILURE() << f;
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(composites, 600);
    EXPECT_GT(dotless, 0);
}

}  // namespace
}  // namespace wxr
