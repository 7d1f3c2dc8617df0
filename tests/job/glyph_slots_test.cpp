// Fonts with more glyphs than the glyph slots, MaxGlyphs raising the slots, and glyph names
// longer than the 30 characters a slot stores: whole imports held against FreeType.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/import_options.h"
#include "exchange/tags.h"
#include "fontprog/encoding.h"
#include "support/outline_kept_expand.h"
#include "support/exchange_records.h"
#include "support/fonts.h"
#include "support/font_source.h"
#include "support/freetype_oracle.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

using test::kept::Contour;

constexpr int kFillers = 700;

std::string Filler(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "g%04d", i);
    return name;
}

// A standard-encoded font: A, acute, 700 squares g0001..g0700, and Aacute built by seac.
std::string BigFontSource() {
    test::FontSource f = test::PlainFrame("WxrBig", kFillers + 4);
    f.fontInfo = "/FullName (WXR Big) readonly def";
    f.encoding = "/Encoding StandardEncoding def\n";
    f.privateEntries = "/password 5839 def\n/BlueValues [0 0] def\n/lenIV 4 def\n";
    std::ostringstream s;
    s << "@glyph A\n20 600 hsbw 0 0 rmoveto 280 700 rlineto 280 -700 rlineto closepath endchar\n"
         "@glyph acute\n50 300 hsbw 100 750 rmoveto 100 100 rlineto -50 0 rlineto closepath endchar\n";
    for (int i = 1; i <= kFillers; ++i)
        s << "@glyph " << Filler(i) << "\n" << 10 + i % 7 << " 400 hsbw " << i % 37 * 3 << " " << i / 37
          << " rmoveto 100 0 rlineto 0 " << 50 + i % 11 << " rlineto -100 0 rlineto closepath endchar\n";
    s << "@glyph Aacute\n20 600 hsbw 50 150 0 65 194 seac\n";
    f.glyphs = s.str();
    return f.text();
}

// Its AFM beside it: every glyph with C -1, and kern pairs among the first and the last ones.
std::string BigAfm() {
    std::ostringstream s;
    s << "StartFontMetrics 2.0\nFontName WxrBig\nStartCharMetrics " << kFillers + 3 << "\n"
      << "C -1 ; WX 600 ; N A ;\nC -1 ; WX 300 ; N acute ;\n";
    for (int i = 1; i <= kFillers; ++i) s << "C -1 ; WX 400 ; N " << Filler(i) << " ;\n";
    s << "C -1 ; WX 600 ; N Aacute ;\nEndCharMetrics\n"
      << "StartKernPairs 3\nKPX A acute -10\nKPX A " << Filler(kFillers) << " -20\nKPX "
      << Filler(kFillers - 1) << " Aacute -30\nEndKernPairs\nEndFontMetrics\n";
    return s.str();
}

struct BigFont {
    test::TempDir dir;
    std::string font;
    BigFont() {
        font = test::BuildFont(dir, "WxrBig.pfb", BigFontSource());
        std::ofstream(dir.file("WxrBig.afm")) << BigAfm();
    }
};

// The slots a name can get in a standard-encoded font: 256..MaxGlyphs, and the codes 1..255
// that the standard encoding leaves empty.
int FreeSlots(int maxGlyphs) {
    NameTable standard;
    EXPECT_TRUE(LoadNameTable(standard, "STDENC", false));
    int free = maxGlyphs - 255;
    for (int c = 1; c < 256; ++c) free += standard[static_cast<std::size_t>(c)].empty() ? 1 : 0;
    return free;
}

std::vector<Contour> Theirs(const test::FtFont& ft, const std::string& name) {
    test::FtOutline o;
    EXPECT_TRUE(ft.outline(name, o)) << name;
    return test::kept::FreeTypeContours(o);
}

TEST(GlyphSlots, GlyphsPastTheSlotsAreLeftOutWithANoteAndMaxGlyphsMakesRoomForThem) {
    BigFont big;
    ASSERT_FALSE(big.font.empty());
    std::string ftError;
    auto ft = test::FtFont::Open(big.font, &ftError);
    ASSERT_TRUE(ft) << ftError;
    ASSERT_EQ(ft->glyphCount(), kFillers + 4);

    struct Case {
        int maxGlyphs;           // 0: the option block as the host sends it
        bool allGlyphs;          // every glyph and the composite written
        std::size_t kernPairs;   // the AFM pairs whose names found AFM slots
    };
    for (const Case c : {Case{0, false, 1}, Case{1000, true, 3}}) {
        SCOPED_TRACE("MaxGlyphs " + std::to_string(c.maxGlyphs));
        auto run = test::RunImport(big.font, [&](ImportOptions& o) {
            if (c.maxGlyphs > 0) o.setMaxGlyphs(c.maxGlyphs);
            o.setKerning(KerningSource::Afm);
        });
        ASSERT_EQ(run->result, 0) << run->why();
        const std::vector<test::Item> glyphs = test::Glyphs(run->file);
        const int capacity = c.maxGlyphs > 0 ? c.maxGlyphs : 640;

        // Slots are unique and within the capacity; A and acute keep their codes.
        std::set<int> slots;
        for (const test::Item& g : glyphs) {
            EXPECT_TRUE(slots.insert(g.number).second) << "slot twice: " << g.number;
            EXPECT_GE(g.number, 1);
            EXPECT_LE(g.number, capacity);
        }
        const test::Item* a = test::GlyphNamed(glyphs, "A");
        const test::Item* acute = test::GlyphNamed(glyphs, "acute");
        ASSERT_TRUE(a && acute);
        EXPECT_EQ(a->number, 65);
        EXPECT_EQ(acute->number, 194);

        const int named = kFillers + 1;   // the fillers and Aacute need slots outside the encoding
        if (c.allGlyphs) {
            EXPECT_EQ(glyphs.size(), static_cast<std::size_t>(kFillers + 3));
            EXPECT_TRUE(run->messages.messages.empty()) << run->messages.messages.front();
            ASSERT_TRUE(test::GlyphNamed(glyphs, "Aacute"));
        } else {
            const int fit = FreeSlots(capacity);
            ASSERT_LT(fit, named);
            EXPECT_EQ(glyphs.size(), static_cast<std::size_t>(2 + fit));
            EXPECT_EQ(test::GlyphNamed(glyphs, "Aacute"), nullptr);
            ASSERT_EQ(run->messages.messages.size(), 1u);
            EXPECT_EQ(run->messages.messages[0], std::to_string(named - fit) +
                                                  " glyphs left out: more than the 640 glyph slots (MaxGlyphs) hold");
        }

        // Every glyph written has FreeType's outline; the pasted composite too.
        for (const test::Item& g : glyphs) {
            std::string problem;
            const std::vector<Contour> ours = test::kept::WrittenContours(g, {}, problem);
            EXPECT_EQ(problem, "") << g.name;
            EXPECT_EQ(ours, Theirs(*ft, g.name)) << g.name << ": ours " << test::kept::Show(ours);
        }

        // Kern pairs name AFM slots, which follow MaxGlyphs as well.
        std::size_t pairs = 0;
        for (const dump::Record& r : run->file.records) pairs += r.tag == tag::KernPair ? 1 : 0;
        EXPECT_EQ(pairs, c.kernPairs);
    }
}

TEST(GlyphSlots, LongNamesThatShareTheirFirst30CharactersAreTwoGlyphs) {
    const std::string stem(30, 'x');
    const std::string first = stem + "first", second = stem + "second";
    test::TempDir dir;
    test::FontSource f = test::PlainFrame("WxrLong", 3);
    f.encoding = "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\ndup 66 /" + second + " put\nreadonly def\n";
    f.glyphs = test::Glyph(first, "0 500 hsbw 10 10 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar") +
               test::Glyph(second, "0 700 hsbw 20 20 rmoveto 300 0 rlineto 0 300 rlineto closepath endchar");
    const std::string font = test::BuildFont(dir, "Long.pfb", f.text());
    ASSERT_FALSE(font.empty());
    auto ft = test::FtFont::Open(font);
    ASSERT_TRUE(ft);
    auto run = test::RunImport(font);
    ASSERT_EQ(run->result, 0) << run->why();
    const std::vector<test::Item> glyphs = test::Glyphs(run->file);
    ASSERT_EQ(glyphs.size(), 2u);
    // The encoded one keeps its code; the other gets the first slot above the encoding.
    std::map<int, const test::Item*> bySlot;
    for (const test::Item& g : glyphs) bySlot[g.number] = &g;
    ASSERT_EQ(bySlot.count(256), 1u);
    ASSERT_EQ(bySlot.count(66), 1u);
    for (const auto& [slot, name] : {std::pair{256, first}, std::pair{66, second}}) {
        const test::Item& g = *bySlot[slot];
        EXPECT_EQ(g.name, stem) << slot;   // the stored form: 30 characters
        std::string problem;
        EXPECT_EQ(test::kept::WrittenContours(g, {}, problem), Theirs(*ft, name)) << name;
        EXPECT_EQ(problem, "");
    }
}

}  // namespace
}  // namespace wxr
