// Charstring edge cases through whole imports of fonts made with the assembler: what the
// host receives (points and their types, hint maps) or the message the user sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/tags.h"
#include "support/font_source.h"
#include "support/outline_kept_expand.h"
#include "support/exchange_records.h"
#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/standard_subrs.h"

namespace wxr {
namespace {

using namespace test::kept;

using test::kStandardSubrs;
// Subroutines 0 to 2 that differ from the standard bytes: a dotsection in front of 1 and 2,
// behind the other subroutine call in 0 (in front of it, it would clear FreeType's stack).
constexpr const char* kOddSubrs =
    "@subr 0\n3 0 callothersubr pop pop setcurrentpoint dotsection return\n"
    "@subr 1\ndotsection 0 1 callothersubr return\n"
    "@subr 2\ndotsection 0 2 callothersubr return\n"
    "@subr 3\nreturn\n"
    "@subr 4\n1 3 callothersubr pop callsubr return\n";
// Stem sets for hint replacement.
constexpr const char* kStemSubrs =
    "@subr 5\n0 50 hstem 100 40 vstem return\n"
    "@subr 6\n400 50 hstem 300 40 vstem return\n";

std::string Font(const std::string& glyph, const char* subrs = kStandardSubrs) {
    test::FontSource f;
    f.name = "WxrEdge";
    f.fontInfo = "/FullName (WXR Edge) readonly def";
    f.subrCount = 7;
    f.subrs = std::string(subrs) + kStemSubrs;
    f.glyphs = test::Glyph("A", glyph);
    return f.text();
}

// The types of A's written points (smooth-join marks removed), or the job's message.
struct Outcome {
    std::int16_t result = -1;
    std::string message;
    std::vector<std::uint8_t> types;
    std::vector<std::pair<int, int>> points;   // x and y (y up) of A's written points
    std::vector<std::uint16_t> hintMap;
    bool matchesFreeType = false;
};

Outcome Import(const std::string& glyph, const char* subrs = kStandardSubrs, bool paste = false) {
    Outcome out;
    const std::string path = test::BuildFont(Font(glyph, subrs));
    if (path.empty()) return out;
    auto run = test::RunImport(path, [&](ImportOptions& o) {
        o.set(opt::PasteSubrs, paste);
        o.set(opt::Connections, false);
    });
    out.result = run->result;
    if (!run->messages.messages.empty()) out.message = run->messages.messages.front();
    EXPECT_TRUE(run->leftovers.empty());
    if (run->result != 0) {
        EXPECT_TRUE(run->exchangePath.empty());
        return out;
    }
    const auto glyphs = test::Glyphs(run->file);
    const test::Item* a = test::GlyphNamed(glyphs, "A");
    if (!a || !a->find(tag::Points)) return out;
    // The first point is the added sidebearing move when the outline does not start with one.
    const int top = a->i16(tag::Top).value_or(0);
    for (const OutlinePoint& p : test::PointsOf(a->find(tag::Points)->payload)) {
        out.types.push_back(static_cast<std::uint8_t>(p.type & ~(pt::Smooth | pt::SmoothAxis)));
        out.points.emplace_back(p.x, top - p.y);
    }
    if (const test::Record* m = a->find(tag::HintMap)) out.hintMap = test::WordsOf(m->payload);
    auto ft = test::FtFont::Open(path);
    test::FtOutline o;
    if (ft && ft->outline("A", o)) {
        std::string problem;
        out.matchesFreeType = Show(WrittenContours(*a, SubrsOf(run->file), problem)) == Show(FreeTypeContours(o)) &&
                              problem.empty();
    }
    return out;
}

constexpr std::uint8_t M = pt::Move, L = pt::Line, C1 = pt::Control1, C2 = pt::Control2, CE = pt::CurveEnd;

const char* const kFlex =
    "20 600 hsbw 100 100 rmoveto 1 callsubr 50 0 rmoveto 2 callsubr 25 0 rmoveto 2 callsubr "
    "25 20 rmoveto 2 callsubr 25 0 rmoveto 2 callsubr 25 -20 rmoveto 2 callsubr 25 0 rmoveto 2 callsubr "
    "25 0 rmoveto 2 callsubr 50 300 100 0 callsubr 0 -100 rlineto closepath endchar";

TEST(CharstringFonts, StandardFlexBecomesTwoCurves) {
    for (bool paste : {false, true}) {
        Outcome o = Import(kFlex, kStandardSubrs, paste);
        ASSERT_EQ(o.result, 0) << o.message;
        EXPECT_EQ(o.types, (std::vector<std::uint8_t>{M, C1, C2, CE, C1, C2, CE, L})) << "paste " << paste;
        EXPECT_TRUE(o.matchesFreeType) << "paste " << paste;
    }
}

TEST(CharstringFonts, FlexStartsAtTheOtherSubroutineCallWhereverItIsMade) {
    // Subroutines 0 to 2 that state a dotsection beside their other subroutine call are not
    // the standard bytes, yet they make the flex calls; a glyph may make them itself. Each
    // comes out as the two curves, as FreeType draws them, with subroutines kept or pasted.
    std::string inlineFlex = kFlex;
    for (auto [from, to] : {std::pair<std::string, std::string>{"1 callsubr", "0 1 callothersubr"},
                            {"2 callsubr", "0 2 callothersubr"},
                            {"0 callsubr", "3 0 callothersubr pop pop setcurrentpoint"}})
        for (std::size_t at; (at = inlineFlex.find(from)) != std::string::npos;) inlineFlex.replace(at, from.size(), to);
    struct Case {
        const char* what;
        std::string glyph;
        const char* subrs;
    };
    const Case cases[] = {
        {"subroutines with a dotsection beside the call", kFlex, kOddSubrs},
        {"the calls written in the glyph", inlineFlex, kStandardSubrs},
    };
    for (const Case& c : cases) {
        for (bool paste : {false, true}) {
            Outcome o = Import(c.glyph, c.subrs, paste);
            ASSERT_EQ(o.result, 0) << c.what << ": " << o.message;
            EXPECT_EQ(o.types, (std::vector<std::uint8_t>{M, C1, C2, CE, C1, C2, CE, L})) << c.what << " paste " << paste;
            EXPECT_TRUE(o.matchesFreeType) << c.what << " paste " << paste;
        }
    }
}

TEST(CharstringFonts, FlexThroughSubroutinesThatMakeNoFlexCallComesOutAsItsMoves) {
    // Subroutines 0 to 2 that make no other subroutine call are ordinary subroutines: the
    // flex points stay moves, a move followed by a move is dropped, and the pen ends where
    // the last move left it (sidebearing 20, then 100 + 50 + 6 x 25 to the right).
    constexpr const char* kPlainSubrs =
        "@subr 0\ndotsection return\n"
        "@subr 1\ndotsection return\n"
        "@subr 2\ndotsection return\n"
        "@subr 3\nreturn\n"
        "@subr 4\n1 3 callothersubr pop callsubr return\n";
    for (bool paste : {false, true}) {
        Outcome o = Import(kFlex, kPlainSubrs, paste);
        ASSERT_EQ(o.result, 0) << o.message;
        EXPECT_EQ(o.types, (std::vector<std::uint8_t>{M, L})) << "paste " << paste;
        EXPECT_EQ(o.points, (std::vector<std::pair<int, int>>{{320, 100}, {320, 0}})) << "paste " << paste;
        EXPECT_TRUE(o.matchesFreeType) << "paste " << paste;
    }
}

TEST(CharstringFonts, HintReplacementInlineAndThroughTheHintSubroutine) {
    const std::string forms[] = {
        std::string("20 600 hsbw 5 1 3 callothersubr pop callsubr 100 0 rmoveto 200 0 rlineto "
                    "6 1 3 callothersubr pop callsubr 0 300 rlineto -200 0 rlineto closepath endchar"),
        std::string("20 600 hsbw 5 4 callsubr 100 0 rmoveto 200 0 rlineto 6 4 callsubr 0 300 rlineto "
                    "-200 0 rlineto closepath endchar"),
    };
    for (const std::string& g : forms) {
        for (bool paste : {false, true}) {
            Outcome o = Import(g, kStandardSubrs, paste);
            ASSERT_EQ(o.result, 0) << o.message;
            EXPECT_TRUE(o.matchesFreeType) << g;
            // Two hint sets, the second from the point drawn after the replacement.
            int sets = 0;
            for (std::size_t i = 0; i + 1 < o.hintMap.size(); i += 2) sets += o.hintMap[i] == 0;
            EXPECT_EQ(sets, 2) << g << " paste " << paste;
        }
    }
}

TEST(CharstringFonts, ZeroLengthLinesAddNoPointButMovesStay) {
    Outcome o = Import("20 600 hsbw 100 100 rmoveto 0 0 rlineto 0 hlineto 0 vlineto 100 0 rlineto "
                       "0 0 rmoveto 0 100 rlineto closepath endchar");
    ASSERT_EQ(o.result, 0) << o.message;
    EXPECT_EQ(o.types, (std::vector<std::uint8_t>{M, L, M, L}));
}

TEST(CharstringFonts, DecodingGoesOnPastEndchar) {
    Outcome o = Import("20 600 hsbw 100 100 rmoveto 100 0 rlineto endchar 0 100 rlineto closepath endchar");
    ASSERT_EQ(o.result, 0) << o.message;
    EXPECT_EQ(o.types, (std::vector<std::uint8_t>{M, L, L}));
}

TEST(CharstringFonts, CallsubrOutOfRangeOnlyTakesItsNumber) {
    Outcome o = Import("20 600 hsbw 100 100 rmoveto 99 callsubr -1 callsubr 100 0 rlineto closepath endchar");
    ASSERT_EQ(o.result, 0) << o.message;
    EXPECT_EQ(o.types, (std::vector<std::uint8_t>{M, L}));
}

TEST(CharstringFonts, BrokenCharstringsStopTheJobWithTheirMessage) {
    std::string many = "20 600 hsbw 0 0 rmoveto";
    for (int i = 0; i < 12000; ++i) many += " 1 0 rlineto";
    struct Case {
        std::string glyph;
        std::int16_t code;
        std::string message;
    };
    const Case cases[] = {
        {"20 600 hsbw 100 100 rmoveto #op 2 closepath endchar", 8441, "Неожиданная команда (02) in char A"},
        {"20 600 hsbw rlineto endchar", 8417, "Операционный стек пуст.rlineto : 1 "},
        {many, 8444, "Too many points in symbol (A) -> skipped"},
    };
    for (const Case& c : cases) {
        Outcome o = Import(c.glyph);
        EXPECT_EQ(o.result, c.code);
        EXPECT_EQ(o.message.rfind(c.message, 0), 0u) << o.message;
    }
    // 12000 points are still written.
    Outcome full = Import(many.substr(0, many.size() - std::string(" 1 0 rlineto").size()));
    ASSERT_EQ(full.result, 0) << full.message;
    EXPECT_EQ(full.types.size(), 12000u);
}

}  // namespace
}  // namespace wxr
