// Charstring faults that used to stop an import or spoil its outlines, through whole imports
// of fonts made with the assembler: hint replacement in long glyphs, subroutines listed out
// of order, flex that is not closed or not open, seac in odd places, composite components,
// hint-map numbers and subroutine boxes.
#include <gtest/gtest.h>

#include <algorithm>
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
// Two stem sets for hint replacement.
constexpr const char* kStemSubrs =
    "@subr 5\n0 50 hstem 100 40 vstem return\n"
    "@subr 6\n400 50 hstem 300 40 vstem return\n";

struct Glyph {
    std::string name;
    std::string code;
};

// A font with the standard encoding, the given Subrs entries (announced as subrCount) and
// glyphs (besides .notdef).
std::string Font(const std::string& subrs, int subrCount, const std::vector<Glyph>& glyphs) {
    test::FontSource f;
    f.name = "WxrRepair";
    f.fontInfo = "/FullName (WXR Repair) readonly def";
    f.subrCount = subrCount;
    f.subrs = subrs;
    f.glyphCount = static_cast<int>(glyphs.size()) + 1;
    for (const Glyph& g : glyphs) f.glyphs += test::Glyph(g.name, g.code);
    return f.text();
}

struct Options {
    bool paste = false;
    HintMode hints = HintMode::Read;
    bool pasteComposites = false;
    std::string profile;   // gxw.ini text
};

struct Outcome {
    std::int16_t result = -1;
    std::string message;
    std::unique_ptr<test::ImportRun> run;
    std::string path;
    std::vector<test::Item> glyphs;
    const test::Item* glyph(std::string_view name) const { return test::GlyphNamed(glyphs, name); }
    // Whether the written outline of the glyph (subroutines expanded) is FreeType's.
    std::string differenceFromFreeType(const std::string& name) const {
        const test::Item* g = glyph(name);
        if (!g) return name + ": no records";
        auto ft = test::FtFont::Open(path);
        test::FtOutline o;
        if (!ft || !ft->outline(name, o)) return name + ": FreeType cannot load it";
        std::string problem;
        const std::string ours = Show(WrittenContours(*g, SubrsOf(run->file), problem));
        const std::string theirs = Show(FreeTypeContours(o));
        if (!problem.empty()) return name + ": " + problem;
        if (ours != theirs) return name + ":\n ours   " + ours + "\n theirs " + theirs;
        if (g->i16(tag::Advance).value_or(-1) != o.advance)
            return name + ": advance " + std::to_string(g->i16(tag::Advance).value_or(-1)) + " FreeType " +
                   std::to_string(o.advance);
        return {};
    }
};

Outcome Import(const std::string& source, const Options& opts = {}) {
    Outcome out;
    out.path = test::BuildFont(source);
    if (out.path.empty()) return out;
    out.run = test::RunImport(
        out.path,
        [&](ImportOptions& o) {
            o.set(opt::PasteSubrs, opts.paste);
            o.set(opt::Connections, false);
            o.set(opt::PasteComposites, opts.pasteComposites);
            o.setHintMode(opts.hints);
        },
        opts.profile);
    out.result = out.run->result;
    if (!out.run->messages.messages.empty()) out.message = out.run->messages.messages.front();
    if (out.result == 0) out.glyphs = test::Glyphs(out.run->file);
    return out;
}

const char* ModeName(HintMode m) {
    switch (m) {
    case HintMode::Read: return "read";
    case HintMode::Ignore: return "ignore";
    case HintMode::Paste: return "paste";
    case HintMode::Drop: return "drop";
    }
    return "?";
}

// The pairs (0, k) of a hint map that start a set after the first.
std::vector<std::uint16_t> SetStarts(const std::vector<std::uint16_t>& map) {
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i + 1 < map.size(); i += 2)
        if (map[i] == 0 && map[i + 1] != 0xF000) out.push_back(map[i + 1]);
    return out;
}

// A glyph that changes its hints n times through the standard hint subroutine, one line
// between replacements: a staircase.
std::string Staircase(int n, bool inline_) {
    std::string g = "20 600 hsbw 100 0 rmoveto";
    for (int i = 0; i < n; ++i) {
        const int s = 5 + i % 2;
        g += inline_ ? " " + std::to_string(s) + " 1 3 callothersubr pop callsubr"
                     : " " + std::to_string(s) + " 4 callsubr";
        g += i % 2 ? " 0 10 rlineto" : " 10 0 rlineto";
    }
    return g + " closepath endchar";
}

TEST(HintReplacement, AnyNumberOfReplacementsImportsInEveryMode) {
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs;
    for (bool inline_ : {false, true}) {
        for (int n : {39, 60, 200}) {
            const std::string font = Font(subrs, 7, {{"A", Staircase(n, inline_)}});
            for (HintMode mode : {HintMode::Read, HintMode::Ignore, HintMode::Paste, HintMode::Drop}) {
                for (bool paste : {false, true}) {
                    SCOPED_TRACE(std::string(inline_ ? "inline" : "4 callsubr") + " n=" + std::to_string(n) +
                                 " mode " + ModeName(mode) + " paste " + std::to_string(paste));
                    Outcome o = Import(font, {paste, mode, false, {}});
                    ASSERT_EQ(o.result, 0) << o.message;
                    EXPECT_EQ(o.differenceFromFreeType("A"), "");
                    const test::Item* a = o.glyph("A");
                    ASSERT_TRUE(a);
                    const test::Record* map = a->find(tag::HintMap);
                    if (mode == HintMode::Read) {
                        // One set per replacement, each from the point drawn after it: the
                        // glyph's move is point 1, replacement i comes before point i + 2.
                        ASSERT_TRUE(map);
                        const std::vector<std::uint16_t> words = test::WordsOf(map->payload);
                        const std::vector<std::uint16_t> starts = SetStarts(words);
                        // Six words a replacement: 200 of them fill the map's 1024 words.
                        if (n * 6 < 1000)
                            ASSERT_EQ(starts.size(), static_cast<std::size_t>(n));
                        else
                            EXPECT_GE(words.size(), 1018u);
                        for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(starts[i], i + 2) << i;
                        // Every set holds both stems of its subroutine: a set cut by the
                        // end of the map is left out.
                        int inSet = -1;
                        for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
                            if (words[i] == 0 && words[i + 1] != 0xF000) {
                                if (inSet >= 0) {
                                    EXPECT_EQ(inSet, 2) << "set before word " << i;
                                }
                                inSet = 0;
                            } else if (words[i] != 0) {
                                if (inSet >= 0) ++inSet;
                            }
                        }
                        EXPECT_EQ(inSet, 2) << "last set";
                    } else {
                        EXPECT_FALSE(map);
                    }
                }
            }
        }
    }
}


TEST(SubroutineOrder, SubroutinesListedOutOfOrderAreConvertedByNumber) {
    // 5 is listed before 4 and calls it; 6 calls 5 and is listed first of all.
    const std::string subrs = std::string(kStandardSubrs).substr(0, std::string(kStandardSubrs).find("@subr 4")) +
                              "@subr 6\n5 callsubr 0 40 rlineto return\n"
                              "@subr 5\n4 callsubr 0 100 rlineto return\n"
                              "@subr 4\n100 0 rlineto 30 20 rmoveto 50 0 rlineto return\n";
    const std::string font = Font(subrs, 7, {{"A", "20 600 hsbw 100 100 rmoveto 6 callsubr -60 0 rlineto closepath 0 5 rmoveto "
                                                   "5 callsubr 7 hmoveto 6 callsubr endchar"}});
    for (bool paste : {false, true}) {
        Outcome o = Import(font, {paste, HintMode::Read, false, {}});
        ASSERT_EQ(o.result, 0) << o.message;
        EXPECT_EQ(o.differenceFromFreeType("A"), "") << "paste " << paste;
    }
}

// The hint map of glyph A as written, and the number of points of its record 1201.
struct MapOf {
    std::vector<std::uint16_t> words;
    std::vector<OutlinePoint> points;
};
MapOf HintMapOf(const Outcome& o, std::string_view name = "A") {
    MapOf m;
    if (const test::Item* g = o.glyph(name)) {
        if (const test::Record* r = g->find(tag::HintMap)) m.words = test::WordsOf(r->payload);
        if (const test::Record* r = g->find(tag::Points)) m.points = test::PointsOf(r->payload);
    }
    return m;
}

TEST(HintMapNumbers, SetStartsNameThePointsOfTheWrittenRecord) {
    // A glyph that starts with a line: record 1201 opens with the added sidebearing move,
    // so its first line is point 2, and the replacement after one line applies from point 3.
    // With subroutines kept, a replacement before the first point opens the first set (0, F000).
    struct Case {
        const char* glyph;
        std::vector<std::uint16_t> kept, pasted;
    };
    const Case cases[] = {
        {"20 600 hsbw 5 4 callsubr 100 0 rlineto 6 4 callsubr 0 300 rlineto -100 0 rlineto closepath endchar", {3},
         {2, 3}},
        {"20 600 hsbw 100 0 rmoveto 5 4 callsubr 100 0 rlineto 6 4 callsubr 0 300 rlineto -100 0 rlineto closepath endchar",
         {2, 3}, {2, 3}},
        {"20 600 hsbw 0 50 hstem 100 0 rlineto 100 0 rlineto 6 4 callsubr 0 300 rlineto closepath endchar", {4}, {4}},
    };
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs;
    for (const Case& c : cases) {
        for (bool paste : {false, true}) {
            Outcome o = Import(Font(subrs, 7, {{"A", c.glyph}}), {paste, HintMode::Read, false, {}});
            ASSERT_EQ(o.result, 0) << o.message;
            const MapOf m = HintMapOf(o);
            EXPECT_EQ(SetStarts(m.words), paste ? c.pasted : c.kept) << c.glyph << " paste " << paste;
            // Each set starts at a drawn point, never at a move.
            for (std::uint16_t k : SetStarts(m.words)) {
                ASSERT_LE(k, m.points.size());
                EXPECT_NE(m.points[k - 1].type, pt::Move) << c.glyph << " point " << k;
            }
        }
    }
}

TEST(HintMapNumbers, ASetAfterTheLastPointIsLeftOut) {
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs;
    const std::string glyph = "20 600 hsbw 100 0 rmoveto 5 4 callsubr 100 0 rlineto 0 300 rlineto 6 4 callsubr "
                              "closepath endchar";
    for (bool paste : {false, true}) {
        Outcome o = Import(Font(subrs, 7, {{"A", glyph}}), {paste, HintMode::Read, false, {}});
        ASSERT_EQ(o.result, 0) << o.message;
        EXPECT_EQ(SetStarts(HintMapOf(o).words), (std::vector<std::uint16_t>{2})) << "paste " << paste;
    }
}

TEST(HintMapNumbers, KeptMapsOpenWithTheFirstSet) {
    // Stems the glyph states after a replacement, or none of its own at all.
    const char* glyphs[] = {
        "20 600 hsbw 5 4 callsubr 100 0 rmoveto 0 20 hstem 100 0 rlineto 6 4 callsubr 0 300 rlineto closepath endchar",
        "20 600 hsbw 100 0 rmoveto 5 4 callsubr 100 0 rlineto 6 4 callsubr 0 300 rlineto closepath endchar",
        "20 600 hsbw 0 20 hstem 100 0 rmoveto 100 0 rlineto 6 4 callsubr 0 300 rlineto closepath endchar",
    };
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs;
    for (const char* g : glyphs) {
        Outcome o = Import(Font(subrs, 7, {{"A", g}}));
        ASSERT_EQ(o.result, 0) << o.message;
        const std::vector<std::uint16_t> w = HintMapOf(o).words;
        ASSERT_GE(w.size(), 4u) << g;
        EXPECT_EQ(w[0], 0) << g;
        EXPECT_EQ(w[1], 0xF000) << g;
        // The first set start appears once.
        EXPECT_EQ(std::count(w.begin(), w.end(), 0xF000), 1) << g;
    }
}

// The written points of a glyph as text: "x,y:type ...".
std::string PointsOf(const Outcome& o, std::string_view name) {
    const test::Item* g = o.glyph(name);
    const test::Record* r = g ? g->find(tag::Points) : nullptr;
    std::string out;
    if (r)
        for (const OutlinePoint& p : test::PointsOf(r->payload))
            out += std::to_string(p.x) + "," + std::to_string(p.y) + ":" + std::to_string(p.type) + " ";
    return out;
}

TEST(Flex, AFlexThatIsNotOpenOrNotClosedIsItsMoves) {
    // Glyph A holds the flex calls; glyph B is the same charstring without them.
    struct Case {
        const char* what;
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        {"end without a start", "20 600 hsbw 100 100 rmoveto 100 0 rlineto 50 300 100 0 callsubr 0 100 rlineto closepath endchar",
         "20 600 hsbw 100 100 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"},
        {"start never ended, contours follow",
         "20 600 hsbw 100 100 rmoveto 1 callsubr 50 0 rmoveto 2 callsubr 25 10 rmoveto 2 callsubr 100 0 rlineto "
         "0 100 rlineto closepath 0 200 rmoveto 2 callsubr 100 0 rlineto 0 50 rlineto closepath endchar",
         "20 600 hsbw 100 100 rmoveto 50 0 rmoveto 25 10 rmoveto 100 0 rlineto "
         "0 100 rlineto closepath 0 200 rmoveto 100 0 rlineto 0 50 rlineto closepath endchar"},
        {"start never ended, a curve follows",
         "20 600 hsbw 100 100 rmoveto 1 callsubr 50 0 rmoveto 2 callsubr 0 50 50 50 50 0 rrcurveto closepath endchar",
         "20 600 hsbw 100 100 rmoveto 50 0 rmoveto 0 50 50 50 50 0 rrcurveto closepath endchar"},
        {"start never ended, nothing drawn after it",
         "20 600 hsbw 100 100 rmoveto 100 0 rlineto 0 100 rlineto closepath 1 callsubr 50 0 rmoveto 2 callsubr "
         "30 30 rmoveto endchar",
         "20 600 hsbw 100 100 rmoveto 100 0 rlineto 0 100 rlineto closepath 50 0 rmoveto 30 30 rmoveto endchar"},
        {"a closed flex after an end without a start",
         "20 600 hsbw 100 100 rmoveto 50 300 100 0 callsubr 1 callsubr 50 0 rmoveto 2 callsubr 25 0 rmoveto 2 callsubr "
         "25 20 rmoveto 2 callsubr 25 0 rmoveto 2 callsubr 25 -20 rmoveto 2 callsubr 25 0 rmoveto 2 callsubr "
         "25 0 rmoveto 2 callsubr 50 300 100 0 callsubr 0 -100 rlineto closepath endchar",
         "20 600 hsbw 100 100 rmoveto 75 0 25 20 25 0 rrcurveto 25 -20 25 0 25 0 rrcurveto 0 -100 rlineto closepath endchar"},
    };
    for (const Case& c : cases) {
        for (bool paste : {false, true}) {
            Outcome o = Import(Font(std::string(kStandardSubrs) + kStemSubrs, 7, {{"A", c.a}, {"B", c.b}}),
                               {paste, HintMode::Read, false, {}});
            ASSERT_EQ(o.result, 0) << c.what << ": " << o.message;
            const auto a = PointsOf(o, "A"), b = PointsOf(o, "B");
            ASSERT_FALSE(b.empty()) << c.what;
            EXPECT_EQ(a, b) << c.what << " paste " << paste;
            EXPECT_EQ(o.differenceFromFreeType("B"), "") << c.what;
        }
    }
}

TEST(SubroutineScan, ASubroutineTheScanAcceptsDoesNotStopTheImport) {
    // 7 divides an operand of its caller; 8 starts a flex through a number it computes.
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs +
                              "@subr 7\n5 div return\n"
                              "@subr 8\n2 2 div callsubr return\n";
    struct Case {
        const char* what;
        const char* glyph;
    };
    const Case cases[] = {
        {"div of the caller's operand", "20 600 hsbw 100 100 rmoveto 500 7 callsubr 0 rlineto 0 100 rlineto closepath endchar"},
        {"flex started through a quotient",
         "20 600 hsbw 100 100 rmoveto 8 callsubr 50 0 rmoveto 2 callsubr 25 0 rmoveto 2 callsubr "
         "25 20 rmoveto 2 callsubr 25 0 rmoveto 2 callsubr 25 -20 rmoveto 2 callsubr 25 0 rmoveto 2 callsubr "
         "25 0 rmoveto 2 callsubr 50 300 100 0 callsubr 0 -100 rlineto closepath endchar"},
    };
    for (const Case& c : cases) {
        // B: the same glyph with the subroutine's work written out (FreeType reads no
        // subroutine number made by div).
        std::string b = c.glyph;
        for (auto [from, to] : {std::pair<std::string, std::string>{"500 7 callsubr", "100"}, {"8 callsubr", "1 callsubr"}})
            if (b.find(from) != std::string::npos) b.replace(b.find(from), from.size(), to);
        Outcome o = Import(Font(subrs, 9, {{"A", c.glyph}, {"B", b}}));
        ASSERT_EQ(o.result, 0) << c.what << ": " << o.message;
        EXPECT_EQ(PointsOf(o, "A"), PointsOf(o, "B")) << c.what;
        EXPECT_NE(PointsOf(o, "A"), "") << c.what;
        EXPECT_EQ(o.differenceFromFreeType("B"), "") << c.what;
    }
}

constexpr const char* kStrict = "[Type1Import]\nStrictLevel=1\n";

TEST(Seac, ASeacInASubroutineKeepsTheSubroutinesOutline) {
    // Subroutine 7 draws and then holds a seac; 8 is the same without it.
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs +
                              "@subr 7\n100 0 rlineto 0 100 rlineto 0 0 0 65 65 seac return\n"
                              "@subr 8\n100 0 rlineto 0 100 rlineto return\n";
    const std::string font = Font(subrs, 9,
                                  {{"A", "20 600 hsbw 100 100 rmoveto 7 callsubr -100 0 rlineto closepath endchar"},
                                   {"B", "20 600 hsbw 100 100 rmoveto 8 callsubr -100 0 rlineto closepath endchar"}});
    Outcome o = Import(font);
    ASSERT_EQ(o.result, 0) << o.message;
    std::string problem;
    const auto subrsWritten = SubrsOf(o.run->file);
    ASSERT_TRUE(o.glyph("A") && o.glyph("B"));
    const std::string a = Show(WrittenContours(*o.glyph("A"), subrsWritten, problem));
    EXPECT_EQ(a, Show(WrittenContours(*o.glyph("B"), subrsWritten, problem))) << problem;
    EXPECT_EQ(o.differenceFromFreeType("B"), "");
}

TEST(Seac, AComponentCodeWithoutANameLeavesTheGlyphOutAndStopsAStrictImport) {
    // Code 130 has no name in the standard encoding.
    struct Case {
        const char* what;
        const char* glyph;
        const char* message;
    };
    const Case cases[] = {
        {"accent", "0 600 hsbw 0 0 0 65 130 seac endchar", "Bad seac accent 130 in Aring"},
        {"base", "0 600 hsbw 0 0 0 130 65 seac endchar", "Bad seac base 130 in Aring"},
    };
    for (const Case& c : cases) {
        const std::string font = Font(std::string(kStandardSubrs) + kStemSubrs, 7,
                                      {{"A", "20 600 hsbw 100 100 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"},
                                       {"Aring", c.glyph}});
        Outcome tolerant = Import(font);
        ASSERT_EQ(tolerant.result, 0) << c.what << ": " << tolerant.message;
        EXPECT_TRUE(tolerant.glyph("A")) << c.what;
        EXPECT_FALSE(tolerant.glyph("Aring")) << c.what;
        Outcome strict = Import(font, {false, HintMode::Read, false, kStrict});
        EXPECT_EQ(strict.result, 8500) << c.what;
        EXPECT_EQ(strict.message, c.message) << c.what;
        EXPECT_TRUE(strict.run->exchangePath.empty()) << c.what;
    }
}

TEST(CompositeComponents, NoCompositeWithoutBothComponents) {
    // Aacute is A with acute (standard code 194); the font has no glyph acute, or no A.
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs;
    const Glyph a{"A", "20 600 hsbw 0 50 hstem 100 100 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"};
    const Glyph acute{"acute", "20 300 hsbw 50 600 rmoveto 100 50 rlineto -50 0 rlineto closepath endchar"};
    const Glyph aacute{"Aacute", "20 600 hsbw 0 100 50 65 194 seac endchar"};
    struct Case {
        const char* what;
        std::vector<Glyph> glyphs;
        bool composite;
    };
    const Case cases[] = {
        {"both components", {a, acute, aacute}, true},
        {"no accent glyph", {a, aacute}, false},
        {"no base glyph", {acute, aacute}, false},
    };
    for (const Case& c : cases) {
        for (bool pasted : {false, true}) {
            Outcome o = Import(Font(subrs, 7, c.glyphs), {false, HintMode::Read, pasted, {}});
            ASSERT_EQ(o.result, 0) << c.what << ": " << o.message;
            EXPECT_EQ(o.glyph("Aacute") != nullptr, c.composite) << c.what << " pasted " << pasted;
            if (c.composite && pasted) {
                EXPECT_EQ(o.differenceFromFreeType("Aacute"), "") << c.what;
            }
        }
    }
}

TEST(CompositeComponents, TheSeacPreferenceReachesTheCharstringStage) {
    // "SEAC" in gxw.ini, read once by the program for the job: with no, a seac does nothing
    // and Aacute keeps its own (empty) outline instead of A with acute.
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs;
    const std::string font =
        Font(subrs, 7,
             {{"A", "20 600 hsbw 100 100 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"},
              {"acute", "20 300 hsbw 50 600 rmoveto 100 50 rlineto -50 0 rlineto closepath endchar"},
              {"Aacute", "20 600 hsbw 0 100 50 65 194 seac endchar"}});
    struct Case { const char* profile; bool composite; };
    const Case cases[] = {{"", true}, {"[Type1Import]\nSEAC=yes\n", true}, {"[Type1Import]\nSEAC=no\n", false}};
    for (const Case& c : cases) {
        Outcome o = Import(font, {false, HintMode::Read, true, c.profile});
        ASSERT_EQ(o.result, 0) << c.profile << o.message;
        const test::Item* g = o.glyph("Aacute");
        ASSERT_NE(g, nullptr) << c.profile;
        const test::Record* pts = g->find(tag::Points);
        const std::size_t points = pts ? test::PointsOf(pts->payload).size() : 0;
        EXPECT_EQ(points > 0, c.composite) << c.profile;
        if (c.composite) {
            EXPECT_EQ(o.differenceFromFreeType("Aacute"), "") << c.profile;
        }
    }
}

TEST(CompositeComponents, AnAccentWithoutHintsKeepsTheBasesStems) {
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs;
    const std::string font =
        Font(subrs, 7,
             {{"A", "20 600 hsbw 0 50 hstem 100 40 vstem 100 100 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"},
              {"acute", "20 300 hsbw 50 600 rmoveto 100 50 rlineto -50 0 rlineto closepath endchar"},
              {"Aacute", "20 600 hsbw 0 100 50 65 194 seac endchar"}});
    Outcome o = Import(font, {false, HintMode::Read, true, {}});
    ASSERT_EQ(o.result, 0) << o.message;
    const MapOf m = HintMapOf(o, "Aacute");
    // The first set and its repetition from point 1 (the form of a base without a map of
    // its own), and nothing for the accent.
    EXPECT_EQ(m.words, (std::vector<std::uint16_t>{0, 0xF000, 0x1100, 1, 0x1000, 1, 0, 1, 0x1100, 1, 0x1000, 1}));
}

TEST(SubroutineBox, TheBoxBoundsTheStoredPointsAfterTheLeadingMoveIsRemoved) {
    // 7 starts with a move, which becomes its offset; 8 starts with a call of 7 and so starts
    // where 7 does.
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs +
                              "@subr 7\n50 20 rmoveto 100 0 rlineto 0 100 rlineto return\n"
                              "@subr 8\n7 callsubr 0 50 rlineto -30 0 rlineto return\n";
    const std::string font = Font(subrs, 9,
                                  {{"A", "20 600 hsbw 100 100 rmoveto 7 callsubr closepath 8 callsubr closepath endchar"}});
    Outcome o = Import(font);
    ASSERT_EQ(o.result, 0) << o.message;
    EXPECT_EQ(o.differenceFromFreeType("A"), "");
    const std::vector<test::Item> written = test::Subroutines(o.run->file);
    ASSERT_EQ(written.size(), 2u);
    const std::vector<std::vector<std::int16_t>> boxes = {{0, -100, 100, 0}, {70, -150, 100, -100}};
    for (std::size_t i = 0; i < written.size(); ++i) {
        const test::Record* box = written[i].find(tag::SubrBox);
        const test::Record* pts = written[i].find(tag::Points);
        ASSERT_TRUE(box && pts && box->payload.size() == 8);
        std::vector<std::int16_t> b(4);
        for (int k = 0; k < 4; ++k)
            b[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(
                static_cast<std::uint8_t>(box->payload[2 * k]) | static_cast<std::uint8_t>(box->payload[2 * k + 1]) << 8);
        EXPECT_EQ(b, boxes[i]) << "subroutine " << written[i].number;
        for (const OutlinePoint& p : test::PointsOf(pts->payload)) {
            if (IsCall(p.type)) continue;
            EXPECT_TRUE(p.x >= b[0] && p.y >= b[1] && p.x <= b[2] && p.y <= b[3]) << p.x << "," << p.y;
        }
    }
}

TEST(HintMapNumbers, APastedCompositeNamesTheSamePointsAsItsBase) {
    // The base starts with a line, so its record and the composite's open with the added
    // move; the accent has no hints, so the base's sets are the composite's.
    const std::string subrs = std::string(kStandardSubrs) + kStemSubrs;
    const std::string font = Font(
        subrs, 7,
        {{"A", "20 600 hsbw 5 4 callsubr 100 0 rlineto 6 4 callsubr 0 300 rlineto -100 0 rlineto closepath endchar"},
         {"acute", "20 300 hsbw 50 600 rmoveto 100 50 rlineto -50 0 rlineto closepath endchar"},
         {"Aacute", "20 600 hsbw 0 100 50 65 194 seac endchar"}});
    for (bool paste : {false, true}) {
        Outcome o = Import(font, {paste, HintMode::Read, true, {}});
        ASSERT_EQ(o.result, 0) << o.message;
        const MapOf base = HintMapOf(o, "A"), composite = HintMapOf(o, "Aacute");
        ASSERT_FALSE(SetStarts(base.words).empty());
        EXPECT_EQ(SetStarts(composite.words), SetStarts(base.words)) << "paste " << paste;
        for (std::uint16_t k : SetStarts(composite.words)) {
            ASSERT_LE(k, std::min(base.points.size(), composite.points.size()));
            EXPECT_EQ(composite.points[k - 1].x, base.points[k - 1].x) << "point " << k;
            EXPECT_EQ(composite.points[k - 1].type, base.points[k - 1].type) << "point " << k;
        }
    }
}

}  // namespace
}  // namespace wxr
