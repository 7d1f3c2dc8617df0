// Hint replacement through the empty standard subroutine 3, the new stems stated in the
// glyph after the call: written inline, through the standard hint subroutine 4 ("3 4
// callsubr") and through a subroutine 4 that pushes the 3 itself ("4 callsubr"), with
// subroutines kept and pasted, in every hint treatment.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/tags.h"
#include "support/exchange_records.h"
#include "support/font_source.h"
#include "support/fonts.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

constexpr int kSbx = 20;   // every glyph below starts with "20 600 hsbw"
constexpr std::uint16_t kFirstSet = 0xF000;

struct Form {
    const char* name;
    const char* subr4;     // subroutine 4
    const char* replace;   // what the glyph writes for "R"
};
const Form kForms[] = {
    {"inline", "1 3 callothersubr pop callsubr return", "3 1 3 callothersubr pop callsubr"},
    {"3 4 callsubr", "1 3 callothersubr pop callsubr return", "3 4 callsubr"},
    {"4 callsubr", "3 1 3 callothersubr pop callsubr return", "4 callsubr"},
};

std::string Font(const Form& form, const std::string& glyph) {
    test::FontSource f;
    f.name = "WxrInline";
    f.fontInfo = "/FullName (WXR Inline) readonly def";
    f.subrs = std::string(test::kFlexAndReplacementSubrs) +
              "@subr 4\n" + form.subr4 + "\n"
              "@subr 5\n300 40 vstem return\n"                 // a hint subroutine of its own
              "@subr 6\n600 30 hstem 500 20 vstem return\n"    // an ordinary subroutine stating stems
              "@subr 7\n" + form.replace + " return\n";        // replaces hints for its caller
    f.glyphs = test::Glyph("A", glyph);
    return f.text();
}

// "R" in a glyph program stands for the form's replacement through subroutine 3.
std::string WithForm(std::string glyph, const Form& form) {
    for (std::size_t at; (at = glyph.find('R')) != std::string::npos;) glyph.replace(at, 1, form.replace);
    return glyph;
}

struct Stem {
    int pos, width;
    auto operator<=>(const Stem&) const = default;
};

// Records 1205 and 1206 back to the stem operators' operands.
std::vector<Stem> Operands(const test::Item& g, std::uint16_t t) {
    std::vector<Stem> out;
    const test::Record* r = g.find(t);
    if (!r) return out;
    const int top = g.i16(tag::Top).value_or(0), off = g.i16(tag::TopOffset).value_or(0);
    const int left = g.i16(tag::Left).value_or(0);
    for (const Hint& h : test::HintsOf(r->payload))
        out.push_back(t == tag::HHints ? Stem{top - off - h.pos - h.width, h.width} : Stem{h.pos + left - kSbx, h.width});
    return out;
}

// The hint sets of the written map as they apply: "first" for the set from the start, else
// the point of record 1201 the set starts at; a second set from one point takes the place of
// the first, an empty first set says nothing. Stems sorted, each once.
std::string Sets(const test::Item& g) {
    const test::Record* m = g.find(tag::HintMap);
    if (!m) return "no map";
    const std::vector<Stem> hh = Operands(g, tag::HHints), vh = Operands(g, tag::VHints);
    struct Set {
        int point;
        std::vector<Stem> h, v;
    };
    std::vector<Set> sets;
    const std::vector<std::uint16_t> w = test::WordsOf(m->payload);
    for (std::size_t i = 0; i + 1 < w.size(); i += 2) {
        if (w[i] == 0) {
            const int point = w[i + 1] == kFirstSet ? 0 : w[i + 1];
            if (!sets.empty() && sets.back().point == point) sets.pop_back();
            sets.push_back({point, {}, {}});
        } else if (sets.empty()) {
            return "a marker before the first set";
        } else if (w[i] == 0x1000 && w[i + 1] >= 1 && w[i + 1] <= hh.size()) {
            sets.back().h.push_back(hh[w[i + 1] - 1]);
        } else if (w[i] == 0x1100 && w[i + 1] >= 1 && w[i + 1] <= vh.size()) {
            sets.back().v.push_back(vh[w[i + 1] - 1]);
        } else {
            return "a pair that names no hint";
        }
    }
    std::ostringstream o;
    for (Set& s : sets) {
        if (s.point == 0 && s.h.empty() && s.v.empty()) continue;
        for (auto* list : {&s.h, &s.v}) {
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
        if (o.tellp() > 0) o << " | ";
        o << (s.point == 0 ? std::string("first") : std::to_string(s.point) + ":");
        for (const Stem& x : s.h) o << " h" << x.pos << "/" << x.width;
        for (const Stem& x : s.v) o << " v" << x.pos << "/" << x.width;
    }
    return o.str();
}

struct Written {
    std::int16_t result = -1;
    std::string why, sets;
    std::vector<Stem> hh, vh;
    bool hintRecords = false;
    std::vector<test::Item> subrs;
};

Written Import(const Form& form, const std::string& glyph, bool paste, HintMode mode) {
    Written out;
    const std::string path = test::BuildFont(Font(form, WithForm(glyph, form)));
    if (path.empty()) return out;
    auto run = test::RunImport(path, [&](ImportOptions& o) {
        o.set(opt::PasteSubrs, paste);
        o.setHintMode(mode);
    });
    out.result = run->result;
    out.why = run->why();
    if (run->result != 0) return out;
    const auto glyphs = test::Glyphs(run->file);
    const test::Item* a = test::GlyphNamed(glyphs, "A");
    if (!a) return out;
    out.sets = Sets(*a);
    out.hh = Operands(*a, tag::HHints);
    out.vh = Operands(*a, tag::VHints);
    out.hintRecords = a->find(tag::HHints) || a->find(tag::VHints) || a->find(tag::HintMap);
    out.subrs = test::Subroutines(run->file);
    return out;
}

// Points of record 1201 in these glyphs: 1 the move, then one per line, three per curve.
struct Case {
    const char* what;
    const char* glyph;
    const char* sets;
};
const Case kCases[] = {
    {"the stems after the replacement, known ones too, form the new set",
     "20 600 hsbw 0 50 hstem 100 40 vstem 100 0 rmoveto 200 0 rlineto R 0 50 hstem 300 40 vstem "
     "0 300 rlineto -200 0 rlineto closepath endchar",
     "first h0/50 v100/40 | 3: h0/50 v300/40"},
    {"several replacements, the first before a curve: its set starts at the curve's end",
     "20 600 hsbw 0 50 hstem 100 40 vstem 100 0 rmoveto 200 0 rlineto R 0 50 hstem 300 40 vstem "
     "0 100 0 100 0 100 rrcurveto R 400 50 hstem 0 100 rlineto R 0 50 hstem 100 40 vstem "
     "-200 0 rlineto closepath endchar",
     "first h0/50 v100/40 | 5: h0/50 v300/40 | 6: h400/50 | 7: h0/50 v100/40"},
    {"no stems before the first replacement: no first set",
     "20 600 hsbw 100 0 rmoveto R 0 50 hstem 200 0 rlineto 0 300 rlineto closepath endchar", "2: h0/50"},
    {"two replacements with nothing drawn between: the second's stems",
     "20 600 hsbw 0 50 hstem 100 0 rmoveto 200 0 rlineto R 400 50 hstem R 0 50 hstem 300 40 vstem "
     "0 300 rlineto closepath endchar",
     "first h0/50 | 3: h0/50 v300/40"},
    {"a subroutine's stems after the replacement join its set; a replacement through a hint "
     "subroutine ends it",
     "20 600 hsbw 0 50 hstem 100 0 rmoveto 200 0 rlineto R 400 50 hstem 6 callsubr 0 300 rlineto "
     "5 1 3 callothersubr pop callsubr -200 0 rlineto closepath endchar",
     "first h0/50 | 3: h400/50 h600/30 v500/20 | 4: v300/40"},
    {"a subroutine the glyph calls replaces hints: the stems after the call form the set",
     "20 600 hsbw 0 50 hstem 100 0 rmoveto 200 0 rlineto 7 callsubr 400 50 hstem 0 300 rlineto "
     "closepath endchar",
     "first h0/50 | 3: h400/50"},
};

TEST(InlineHintSets, AReplacementThroughTheEmptySubroutine3StartsASetOfTheStemsAfterIt) {
    for (const Form& form : kForms)
        for (bool paste : {false, true})
            for (const Case& c : kCases) {
                const Written w = Import(form, c.glyph, paste, HintMode::Read);
                const std::string where = std::string(form.name) + (paste ? ", pasted: " : ", kept: ") + c.what;
                ASSERT_EQ(w.result, 0) << where << ": " << w.why;
                EXPECT_EQ(w.sets, c.sets) << where;
            }
}

// The other treatments keep one set (Ignore, Paste) or write no hints (Drop); all of them,
// like Read, keep the kept subroutines' records as an import that ignores replacements.
TEST(InlineHintSets, TheOtherTreatmentsKeepOneSetOrNone) {
    const Case& c = kCases[1];
    const std::vector<Stem> allH = {{0, 50}, {400, 50}}, allV = {{100, 40}, {300, 40}};
    for (const Form& form : kForms)
        for (bool paste : {false, true}) {
            const Written ignored = Import(form, c.glyph, paste, HintMode::Ignore);
            for (HintMode mode : {HintMode::Read, HintMode::Ignore, HintMode::Paste, HintMode::Drop}) {
                const Written w = Import(form, c.glyph, paste, mode);
                const std::string where =
                    std::string(form.name) + (paste ? ", pasted" : ", kept") + ", mode " + std::to_string(int(mode));
                ASSERT_EQ(w.result, 0) << where << ": " << w.why;
                if (mode == HintMode::Drop) {
                    EXPECT_FALSE(w.hintRecords) << where;
                } else {
                    EXPECT_EQ(w.hh, allH) << where;
                    EXPECT_EQ(w.vh, allV) << where;
                }
                if (mode == HintMode::Ignore || mode == HintMode::Paste) {
                    EXPECT_EQ(w.sets, "no map") << where;
                }
                ASSERT_EQ(w.subrs.size(), ignored.subrs.size()) << where;
                for (std::size_t i = 0; i < w.subrs.size(); ++i) {
                    ASSERT_EQ(w.subrs[i].records.size(), ignored.subrs[i].records.size()) << where;
                    for (std::size_t k = 0; k < w.subrs[i].records.size(); ++k)
                        EXPECT_EQ(w.subrs[i].records[k].payload, ignored.subrs[i].records[k].payload) << where;
                }
            }
        }
}

}  // namespace
}  // namespace wxr
