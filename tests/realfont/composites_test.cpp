// The seac glyphs of real standard-encoded fonts (Courier and Charter of texlive's
// recommended fonts): as component references they name FreeType's base and accent with
// FreeType's offsets; pasted, their outline is FreeType's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/outline_kept_expand.h"
#include "support/fonts.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

using namespace test::kept;

// Paths of the installed pcr and bch fonts whose file names end in 8a.pfb. A directory that cannot
// be opened gives an empty list, which the tests hand to WXR_NEED_FONTS before comparing.
std::vector<std::string> SeacFonts() {
    const std::string dir = "/usr/share/fonts/type1/texlive-fonts-recommended/";
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            // The length test comes before substr, so size() - 6 cannot wrap around on a short
            // name. For "pcrr8a.pfb", 10 characters long, substr(4) is "8a.pfb" and the font is
            // taken.
            if ((n.rfind("pcr", 0) == 0 || n.rfind("bch", 0) == 0) && n.size() > 7 && n.substr(n.size() - 6) == "8a.pfb")
                out.push_back(dir + n);
        }
        ::closedir(d);
    }
    // readdir promises no order; sorted paths keep the first failures the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

using SubGlyph = test::FtComponent;

// FreeType's two components of a seac glyph: base then accent, with the accent's offset.
bool Components(const test::FtFont& ft, const std::string& name, SubGlyph& base, SubGlyph& accent) {
    return ft.components(name, base, accent);
}

// The counts of one comparison over the seac glyphs of every font, and its first failures.
struct Tally {
    long composites = 0, mismatches = 0, dotless = 0;
    std::vector<std::string> failures;
    void fail(const std::string& what, long shown) {
        // The old count is compared, so with shown = 5 the failures numbered 0 to 4 keep their
        // text and later ones are only counted.
        if (mismatches++ < shown) failures.push_back(what);
    }
    // The summary line, the failures and the checks every comparison makes.
    void report(const char* what, std::size_t fonts) const {
        std::printf("%s: %zu fonts, %ld seac glyphs compared, %ld of them on dotlessi, %ld mismatches\n", what, fonts,
                    composites, dotless, mismatches);
        // ADD_FAILURE does not end the test, so the kept texts and the checks below all appear
        // together.
        for (const std::string& f : failures) ADD_FAILURE() << f;
        EXPECT_EQ(mismatches, 0);
        // Without a lower bound, a run that found hardly any seac glyphs would pass with zero
        // mismatches.
        EXPECT_GT(composites, 600);
        EXPECT_GT(dotless, 0);   // composites on dotlessi (base code 245) are among them
    }
};

// Imports every font with composites pasted or not and hands each seac glyph that FreeType
// splits into base and accent to check, with the run.
void ForEachComposite(const std::vector<std::string>& fonts, bool paste, Tally& t,
                      const std::function<void(const std::string& font, const test::FtFont& ft, const test::ImportRun& run,
                                               const std::string& name, const SubGlyph& base, const SubGlyph& accent)>& check) {
    for (const std::string& font : fonts) {
        auto ft = test::FtFont::Open(font);
        // A fatal assertion returns from this function only. The calling test still goes on to
        // report, with the counts reached so far.
        ASSERT_TRUE(ft) << font;
        auto run = test::RunImport(font, [&](ImportOptions& o) { o.set(opt::PasteComposites, paste); });
        ASSERT_EQ(run->result, 0) << font << ": " << run->why();
        for (const std::string& name : ft->glyphNames()) {
            SubGlyph base, accent;
            // Glyphs that are skipped here enter neither count, so composites equals the number of
            // calls to check.
            if (!IsSeac(*ft, name) || !Components(*ft, name, base, accent)) continue;
            if (base.name == "dotlessi") ++t.dotless;
            ++t.composites;
            check(font, *ft, *run, name, base, accent);
        }
    }
}

TEST(Composites, ReferencesNameFreeTypesComponents) {
    const auto fonts = SeacFonts();
    WXR_NEED_FONTS(fonts, "texlive-fonts-recommended pcr*8a.pfb, bch*8a.pfb");
    Tally t;
    // ForEachComposite finishes one font before it starts the next, so a changed path is enough to
    // tell when these tables must be rebuilt. They are not read again for each glyph.
    std::string glyphsOf;   // the font whose glyphs and slots are below
    std::vector<test::Item> glyphs;
    std::map<int, std::string> slotName;
    ForEachComposite(fonts, false, t, [&](const std::string& font, const test::FtFont& ft, const test::ImportRun& run,
                                          const std::string& name, const SubGlyph& base, const SubGlyph& accent) {
        if (glyphsOf != font) {
            glyphsOf = font;
            glyphs = test::Glyphs(run.file);
            slotName.clear();
            // Components refer to glyphs by slot number; this map turns the number back into a
            // name. If a number occurred twice, emplace would keep the first name.
            for (const auto& g : glyphs) slotName.emplace(g.number, g.name);
        }
        const test::Item* g = test::GlyphNamed(glyphs, name);
        const test::Record* c = g ? g->find(tag::Composite) : nullptr;
        // The payload is two halves of 26 bytes, base then accent. Each has its offsets at 16 and
        // 20 and its slot at 24, so the accent's are at 42, 46 and 50, and the last slot ends at
        // byte 52. The size is checked before any of these are read.
        if (!c || c->payload.size() != 52) {
            t.fail(font + " " + name + ": no component record", 5);
            return;
        }
        const int baseSlot = test::U16(c->payload, 24), accentSlot = test::U16(c->payload, 50);
        const float ax = test::F32(c->payload, 42), ay = test::F32(c->payload, 46);
        test::FtOutline o;
        ft.outline(name, o);
        // The base must sit at 0,0 and only the accent is moved. A slot with no glyph yields an
        // empty name from operator[], which differs from FreeType's name. A missing advance
        // becomes -1 and is compared like any other value.
        const bool ok = slotName[baseSlot] == base.name && slotName[accentSlot] == accent.name &&
                        test::F32(c->payload, 16) == 0.0f && test::F32(c->payload, 20) == 0.0f &&
                        ax == static_cast<float>(accent.dx) && ay == static_cast<float>(accent.dy) &&
                        g->i16(tag::Advance).value_or(-1) == o.advance;
        if (!ok)
            t.fail(font + " " + name + ": base slot " + std::to_string(baseSlot) + " (" + slotName[baseSlot] +
                       ") accent slot " + std::to_string(accentSlot) + " (" + slotName[accentSlot] + ") at " +
                       std::to_string(ax) + "," + std::to_string(ay) + "; FreeType: " + base.name + " + " + accent.name +
                       " at " + std::to_string(accent.dx) + "," + std::to_string(accent.dy),
                   5);
    });
    t.report("composite references", fonts.size());
}

TEST(Composites, PastedOutlinesAreFreeTypes) {
    const auto fonts = SeacFonts();
    WXR_NEED_FONTS(fonts, "texlive-fonts-recommended pcr*8a.pfb, bch*8a.pfb");
    Tally t;
    std::string glyphsOf;
    std::vector<test::Item> glyphs;
    // The subroutines belong to the same exchange file as the glyphs, so both are replaced
    // together when the font changes.
    std::map<int, WrittenSubr> subrs;
    ForEachComposite(fonts, true, t, [&](const std::string& font, const test::FtFont& ft, const test::ImportRun& run,
                                         const std::string& name, const SubGlyph&, const SubGlyph&) {
        if (glyphsOf != font) {
            glyphsOf = font;
            glyphs = test::Glyphs(run.file);
            subrs = SubrsOf(run.file);
        }
        const test::Item* g = test::GlyphNamed(glyphs, name);
        if (!g) {
            t.fail(font + " " + name + ": no glyph records", 3);
            return;
        }
        test::FtOutline o;
        // This leaves only the lambda: the test is marked failed and the next glyph is still
        // compared.
        ASSERT_TRUE(ft.outline(name, o));
        std::string problem;
        const auto ours = WrittenContours(*g, subrs, problem);
        const auto theirs = FreeTypeContours(o);
        // Contours must match exactly, without tolerance. A problem met while expanding our
        // charstring counts as a mismatch even if the contours happen to agree.
        if (!problem.empty() || ours != theirs || g->i16(tag::Advance).value_or(-1) != o.advance)
            t.fail(font + " " + name + ": " + problem + "\n ours   " + Show(ours) + "\n theirs " + Show(theirs), 3);
    });
    t.report("pasted composites", fonts.size());
}

}  // namespace
}  // namespace wxr
