// Real fonts imported with every hint treatment, subroutines kept and pasted: every glyph's
// hint records and hint map held against the stems of its own charstring (read through
// t1disasm, or wxr-t1asm's disassembler where t1disasm stops early), composites against
// their components; and the smooth-join marks of the Connections setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/import_options.h"
#include "model/job.h"
#include "exchange/tags.h"
#include "support/outline_kept_expand.h"
#include "support/charstring_oracle.h"
#include "support/exchange_records.h"
#include "support/fonts.h"
#include "support/freetype_oracle.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

using test::Stem;
using Stems = std::vector<Stem>;

struct Outcome {
    std::int16_t result = -1;
    std::string why;
    std::vector<test::Item> glyphs;
    std::map<std::string, const test::Item*> byName;
    std::map<int, test::kept::WrittenSubr> subrs;
};

std::unique_ptr<Outcome> Import(const std::string& font, bool paste, HintMode mode, bool connections) {
    auto run = test::RunImport(font, [&](ImportOptions& o) {
        o.set(opt::PasteSubrs, paste);
        o.set(opt::Connections, connections);
        o.setHintMode(mode);
    });
    auto out = std::make_unique<Outcome>();
    out->result = run->result;
    out->why = run->why();
    out->glyphs = test::Glyphs(run->file);
    for (const test::Item& g : out->glyphs) out->byName[g.name] = &g;
    out->subrs = test::kept::SubrsOf(run->file);
    return out;
}

const char* ModeName(HintMode m) {
    switch (m) {
    case HintMode::Read: return "Read";
    case HintMode::Ignore: return "Ignore";
    case HintMode::Paste: return "Paste";
    case HintMode::Drop: return "Drop";
    }
    return "?";
}

std::vector<Hint> HintsIn(const test::Item& g, std::uint16_t t) {
    const test::Record* r = g.find(t);
    return r ? test::HintsOf(r->payload) : std::vector<Hint>{};
}

// 1205 back to stem operands: the record holds top - topOffset - position - width.
Stems HStems(const test::Item& g) {
    Stems out;
    const int top = g.i16(tag::Top).value_or(0), off = g.i16(tag::TopOffset).value_or(0);
    for (const Hint& h : HintsIn(g, tag::HHints)) out.push_back({top - off - h.width - h.pos, h.width});
    return out;
}

// 1206 back to x in font units: the record holds x - left (x = position + sidebearing).
Stems VAbsolute(const test::Item& g) {
    Stems out;
    const int left = g.i16(tag::Left).value_or(0);
    for (const Hint& h : HintsIn(g, tag::VHints)) out.push_back({h.pos + left, h.width});
    return out;
}

Stems Shifted(Stems s, int by) {
    for (Stem& e : s) e.pos += by;
    return s;
}

Stems Sorted(Stems s) {
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
}

Stems Joined(Stems a, const Stems& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Show(const Stems& s) {
    std::ostringstream o;
    for (const Stem& e : s) o << " " << e.pos << "/" << e.width;
    return o.str();
}

// A hint set of a written map: its first point (0 for the set before any replacement) and
// the stems its markers name.
struct MapSet {
    int point = 0;
    Stems h, v;
};

// The map's sets, a second set from the same point replacing the first; false with the
// reason when a word is not a marker or names a hint the glyph does not have.
bool ReadMap(const std::vector<std::uint16_t>& words, const Stems& hh, const Stems& vh, std::vector<MapSet>& sets,
             std::string& why) {
    sets.clear();
    if (words.size() % 2 != 0) {
        why = "odd number of words";
        return false;
    }
    for (std::size_t i = 0; i < words.size(); i += 2) {
        const std::uint16_t a = words[i], b = words[i + 1];
        if (a == 0) {
            const int point = b == 0xF000 ? 0 : b;
            if (!sets.empty() && sets.back().point == point && point != 0) sets.pop_back();
            sets.push_back({point, {}, {}});
            continue;
        }
        if (sets.empty()) {
            why = "a marker before the first set";
            return false;
        }
        if (a == 0x1000 && b >= 1 && b <= hh.size()) sets.back().h.push_back(hh[b - 1]);
        else if (a == 0x1100 && b >= 1 && b <= vh.size()) sets.back().v.push_back(vh[b - 1]);
        else {
            why = "word pair " + std::to_string(a) + " " + std::to_string(b) + " names no hint";
            return false;
        }
    }
    return true;
}

// What a map does point by point on points 1 to lastPoint: the first set applies from point 1,
// of two sets from one point the second, a set from past the last point never; stems sorted.
std::vector<MapSet> Effective(std::vector<MapSet> sets, int lastPoint) {
    std::vector<MapSet> out;
    for (MapSet& s : sets) {
        s.point = std::max(s.point, 1);
        if (s.point > lastPoint) continue;
        s.h = Sorted(s.h);
        s.v = Sorted(s.v);
        if (!out.empty() && out.back().point == s.point) out.pop_back();
        out.push_back(std::move(s));
    }
    return out;
}

// A written glyph's sets as they apply, its points moved by `points` and its stems by (dx, dy);
// one set of all its hints from its first point when it has no map.
std::vector<MapSet> PlacedSets(const test::Item& g, int points, int dx, int dy) {
    const Stems hh = HStems(g), vh = VAbsolute(g);
    std::vector<MapSet> sets;
    std::string why;
    const test::Record* m = g.find(tag::HintMap);
    if (!m || !ReadMap(test::WordsOf(m->payload), hh, vh, sets, why)) sets = {MapSet{1, hh, vh}};
    const test::Record* p = g.find(tag::Points);
    sets = Effective(sets, p ? static_cast<int>(p->payload.size() / 5) : 0);
    for (MapSet& s : sets) {
        s.point += points;
        s.h = Shifted(s.h, dy);
        s.v = Shifted(s.v, dx);
    }
    if (hh.empty() && vh.empty()) sets.clear();
    return sets;
}

std::string Show(const std::vector<MapSet>& sets) {
    std::ostringstream o;
    for (const MapSet& m : sets) o << " [" << m.point << ": h" << Show(m.h) << " v" << Show(m.v) << "]";
    return o.str();
}

// The sets the charstring states, as the map must carry them: the glyph's own stems first
// (with subroutines kept, the stems it states after a replacement join them), then one set per
// replacement (with subroutines pasted, joined by such stems); of two replacements with
// nothing drawn between them, the second.
// A replacement through the empty subroutine 3 (the stems stated inline after it) makes a set
// of exactly those stems.
std::vector<test::HintSet> ExpectedSets(const test::GlyphProgram& p, bool paste) {
    std::vector<test::HintSet> out;
    test::HintSet first = p.sets.front();
    if (!paste)
        for (const test::HintSet& s : p.sets) {
            if (s.throughEmptySubr3) continue;   // its stems are its own set
            first.h = Joined(first.h, s.lateH);
            first.v = Joined(first.v, s.lateV);
        }
    if (!first.h.empty() || !first.v.empty()) out.push_back(first);
    for (std::size_t i = 1; i < p.sets.size(); ++i) {
        test::HintSet s = p.sets[i];
        if (s.throughEmptySubr3) {
            s.h = s.statedH;
            s.v = s.statedV;
        } else if (paste) {
            s.h = Joined(s.h, s.lateH);
            s.v = Joined(s.v, s.lateV);
        }
        if (!s.hasPoint) continue;   // nothing drawn after it: no set
        if (!out.empty() && out.back().replacement && out.back().pointId == s.pointId) out.pop_back();
        out.push_back(s);
    }
    return out;
}

// The first on-curve point drawn from written point n (from 1) on, kept subroutines expanded.
bool PointAt(const test::Item& g, const std::map<int, test::kept::WrittenSubr>& subrs, int n, test::FtPoint& at) {
    const test::Record* p = g.find(tag::Points);
    if (!p) return false;
    const auto pts = test::PointsOf(p->payload);
    if (n < 1 || static_cast<std::size_t>(n) > pts.size()) return false;
    std::string problem;
    test::kept::Expander e(subrs, problem);
    const int top = g.i16(tag::Top).value_or(0);
    e.glyph(std::vector<OutlinePoint>(pts.begin(), pts.begin() + n - 1), top);
    const std::size_t before = e.emitted().size();
    e.glyph(std::vector<OutlinePoint>(pts.begin() + n - 1, pts.end()), top);
    for (std::size_t i = before; i < e.emitted().size(); ++i)
        if (e.emitted()[i].onCurve) {
            at = e.emitted()[i];
            return problem.empty();
        }
    return false;
}

struct Tally {
    long imports = 0, glyphs = 0, withMaps = 0, sets = 0, points = 0, composites = 0, compositeMaps = 0;
    long lateStems = 0, failures = 0, inlineSets = 0, keptInSubroutines = 0;
    std::vector<std::string> shown;
    void fail(const std::string& what) {
        if (failures++ < 12 || std::getenv("WXR_SHOW_ALL")) shown.push_back(what);
    }
};

// FreeType's components of a seac glyph: base and accent names, the accent's offset.
bool Components(const test::FtFont& ft, const std::string& name, std::string& base, std::string& accent, int& dx,
                int& dy) {
    test::FtComponent b, a;
    if (!ft.components(name, b, a)) return false;
    base = b.name;
    accent = a.name;
    dx = a.dx;
    dy = a.dy;
    return true;
}

void CheckGlyph(const std::string& where, const test::Item& g, const test::GlyphProgram& p, const Outcome& o, bool paste,
                HintMode mode, Tally& t) {
    ++t.glyphs;
    const Stems hh = HStems(g);
    Stems vh;
    for (const Stem& s : VAbsolute(g)) vh.push_back({s.pos - static_cast<int>(p.sbx), s.width});
    const test::Record* mapRec = g.find(tag::HintMap);
    const auto words = mapRec ? test::WordsOf(mapRec->payload) : std::vector<std::uint16_t>{};
    if (mode == HintMode::Drop) {
        if (g.find(tag::HHints) || g.find(tag::VHints) || mapRec) t.fail(where + ": hint records with Drop");
        return;
    }
    const bool own = mode == HintMode::Ignore;
    const Stems wantH = own ? p.ownH : p.h, wantV = own ? p.ownV : p.v;
    // Pasted, the arrays are in the order the stems first occur; kept, a replacement's
    // subroutines add theirs in their own order.
    const bool arraysOk = paste ? hh == wantH && vh == wantV : Sorted(hh) == Sorted(wantH) && Sorted(vh) == Sorted(wantV);
    if (!arraysOk) {
        t.fail(where + ": hints\n  1205" + Show(hh) + "\n  stems" + Show(wantH) + "\n  1206" + Show(vh) + "\n  stems" +
               Show(wantV));
        return;
    }
    const bool mapWanted = mode == HintMode::Read && p.replacements > 0;
    if (p.replacementsThroughSubr3 > 0) ++t.inlineSets;
    if (mode == HintMode::Read && !paste && p.replacementsInSubroutines > 0) {
        // Kept, a replacement inside a called subroutine stays in that subroutine's records
        // as a call of its hint subroutine; the glyph's own map only has to name its hints.
        ++t.keptInSubroutines;
        std::vector<MapSet> sets;
        std::string why;
        if (mapRec && !ReadMap(words, hh, vh, sets, why)) t.fail(where + ": " + why);
        return;
    }
    if (!mapWanted) {
        if (mapRec) t.fail(where + ": a hint map although " + (mode == HintMode::Read ? "nothing replaces hints" : "the treatment keeps one set"));
        return;
    }
    if (p.lateOwnStems > 0) ++t.lateStems;
    ++t.withMaps;
    std::vector<MapSet> sets;
    std::string why;
    if (!mapRec || !ReadMap(words, hh, vh, sets, why)) {
        t.fail(where + ": " + (mapRec ? why : "no hint map for its " + std::to_string(p.replacements) + " replacements"));
        return;
    }
    // A first set without hints says what no first set says: no hints before the first replacement.
    if (!sets.empty() && sets.front().point == 0 && sets.front().h.empty() && sets.front().v.empty())
        sets.erase(sets.begin());
    const auto want = ExpectedSets(p, paste);
    std::ostringstream shown;
    bool ok = sets.size() == want.size();
    for (std::size_t i = 0; ok && i < sets.size(); ++i) {
        ++t.sets;
        ok = (sets[i].point == 0) == !want[i].replacement && Sorted(sets[i].h) == Sorted(want[i].h) &&
             Sorted(sets[i].v) == Sorted(want[i].v);
        if (!ok) shown << " set " << i << ": map h" << Show(Sorted(sets[i].h)) << " v" << Show(Sorted(sets[i].v))
                       << ", charstring h" << Show(Sorted(want[i].h)) << " v" << Show(Sorted(want[i].v));
        // A replacement set starts at the first on-curve point drawn after it.
        if (ok && want[i].replacement && want[i].hasPoint) {
            ++t.points;
            test::FtPoint at;
            ok = PointAt(g, o.subrs, sets[i].point, at) && std::fabs(static_cast<double>(at.x) - want[i].x) <= 0.5 &&
                 std::fabs(static_cast<double>(at.y) - want[i].y) <= 0.5;
            if (!ok) shown << " set " << i << " starts at point " << sets[i].point << " (" << at.x << "," << at.y
                           << "), the first point drawn after the replacement is (" << want[i].x << "," << want[i].y << ")";
        }
    }
    if (!ok) {
        shown << "\n  map:";
        for (const MapSet& m : sets) shown << " [" << m.point << ": h" << Show(Sorted(m.h)) << " v" << Show(Sorted(m.v)) << "]";
        shown << "\n  charstring:";
        for (const test::HintSet& w : want)
            shown << " [" << (w.replacement ? "(" + std::to_string(w.x) + "," + std::to_string(w.y) + ")" : "first")
                  << ": h" << Show(Sorted(w.h)) << " v" << Show(Sorted(w.v)) << "]";
        t.fail(where + ": hint map of " + std::to_string(sets.size()) + " sets, charstring " +
               std::to_string(want.size()) + shown.str());
    }
}

void CheckComposite(const std::string& where, const test::Item& g, const test::FtFont& ft, const std::string& name,
                    const Outcome& o, HintMode mode, Tally& t) {
    std::string base, accent;
    int dx = 0, dy = 0;
    if (!Components(ft, name, base, accent, dx, dy)) {
        t.fail(where + ": FreeType gives no components");
        return;
    }
    ++t.composites;
    auto b = o.byName.find(base), a = o.byName.find(accent);
    if (b == o.byName.end() || a == o.byName.end()) {
        t.fail(where + ": component " + base + " or " + accent + " not written");
        return;
    }
    // The base's stems where the base has them, then the accent's moved with the accent.
    const Stems wantH = Joined(HStems(*b->second), Shifted(HStems(*a->second), dy));
    const Stems wantV = Joined(VAbsolute(*b->second), Shifted(VAbsolute(*a->second), dx));
    const Stems hh = HStems(g), vh = VAbsolute(g);
    if (hh != wantH || vh != wantV) {
        t.fail(where + " (" + base + " + " + accent + "): hints\n  1205" + Show(hh) + "\n  parts" + Show(wantH) +
               "\n  1206" + Show(vh) + "\n  parts" + Show(wantV));
        return;
    }
    const test::Record* mapRec = g.find(tag::HintMap);
    if (mode == HintMode::Drop) {
        if (mapRec) t.fail(where + ": hint map with Drop");
        return;
    }
    if (!mapRec) {
        if (!hh.empty() || !vh.empty()) t.fail(where + ": no hint map for a composite with hints");
        return;
    }
    // The map names only the composite's hints.
    ++t.compositeMaps;
    std::vector<MapSet> sets;
    std::string why;
    if (!ReadMap(test::WordsOf(mapRec->payload), hh, vh, sets, why)) {
        t.fail(where + ": composite hint map: " + why);
        return;
    }
    const test::Record* bp = b->second->find(tag::Points);
    const int nb = bp ? static_cast<int>(bp->payload.size() / 5) : 0;
    // Point by point, the composite's hints are the base's on the base's points and the
    // accent's, moved with it, on the accent's points.
    std::vector<MapSet> want = PlacedSets(*b->second, 0, 0, 0);
    for (MapSet& m : PlacedSets(*a->second, nb, dx, dy)) want.push_back(std::move(m));
    const test::Record* cp = g.find(tag::Points);
    const std::vector<MapSet> got = Effective(sets, cp ? static_cast<int>(cp->payload.size() / 5) : 0);
    bool same = got.size() == want.size();
    for (std::size_t i = 0; same && i < got.size(); ++i)
        same = got[i].point == want[i].point && got[i].h == want[i].h && got[i].v == want[i].v;
    if (!same)
        t.fail(where + " (" + base + " + " + accent + "): composite hint sets\n  map  " + Show(got) + "\n  parts" + Show(want));
}

std::vector<std::string> HintFonts() {
    std::vector<std::string> fonts = test::UrwFonts();
    const auto lm = test::LmodernFonts();
    // Every lmodern face repeats the same maker's conventions; every fourth keeps the time down.
    for (std::size_t i = 0; i < lm.size(); i += 4) fonts.push_back(lm[i]);
    for (const std::string& f : test::RecommendedFonts())
        if (f.find("/bch") != std::string::npos || f.find("/pcr") != std::string::npos) fonts.push_back(f);
    return fonts;
}

TEST(HintRecords, EveryGlyphsHintsAndHintMapAreItsCharstringsInEveryTreatment) {
    WXR_NEED_FONTS(test::UrwFonts(), "fonts-urw-base35");
    WXR_NEED_FONTS(test::LmodernFonts(), "fonts-lmodern");
    WXR_NEED_FONTS(test::RecommendedFonts(), "texlive-fonts-recommended");
    WXR_NEED_PROGRAM("t1disasm");
    const HintMode modes[] = {HintMode::Read, HintMode::Ignore, HintMode::Paste, HintMode::Drop};
    Tally t;
    for (const std::string& font : HintFonts()) {
        auto ft = test::FtFont::Open(font);
        ASSERT_TRUE(ft) << font;
        test::Disassembly d;
        std::string error;
        ASSERT_TRUE(test::Disassemble(font, d, &error, ft->glyphCount())) << error;
        std::map<std::string, test::GlyphProgram> programs;
        for (const std::string& n : d.order) programs[n] = test::RunGlyph(d, n);
        for (bool paste : {false, true})
            for (HintMode mode : modes) {
                auto o = Import(font, paste, mode, false);
                ++t.imports;
                ASSERT_EQ(o->result, 0) << font << " " << ModeName(mode) << ": " << o->why;
                for (const test::Item& g : o->glyphs) {
                    const std::string where = font + " " + g.name + " (" + ModeName(mode) +
                                              (paste ? ", subroutines pasted)" : ", subroutines kept)");
                    auto p = programs.find(g.name);
                    if (p == programs.end() || !p->second.ok) {
                        t.fail(where + ": no charstring " + (p == programs.end() ? "" : p->second.problem));
                        continue;
                    }
                    if (p->second.seac) CheckComposite(where, g, *ft, g.name, *o, mode, t);
                    else CheckGlyph(where, g, p->second, *o, paste, mode, t);
                }
            }
    }
    std::printf("hint records: %ld imports, %ld glyphs, %ld of them with hint maps (%ld sets, %ld start points, %ld with "
                "own stems after a replacement), %ld composites (%ld hint maps), %ld kept glyphs whose replacements are "
                "inside subroutines, %ld glyphs replacing hints through the empty subroutine 3, %ld failures\n",
                t.imports, t.glyphs, t.withMaps, t.sets, t.points, t.lateStems, t.composites, t.compositeMaps,
                t.keptInSubroutines, t.inlineSets, t.failures);
    for (const std::string& s : t.shown) ADD_FAILURE() << s;
    EXPECT_EQ(t.failures, 0);
    EXPECT_GT(t.withMaps, 1000);
    EXPECT_GT(t.points, 1000);
    EXPECT_GT(t.composites, 600);
}

// With Connections on, the joins of two curves whose tangents line up are marked on the first
// curve's three points: 8 when the tangent is horizontal or vertical, else 4; with it off,
// nothing is marked and the outline is the same.
TEST(HintTreatments, ConnectionsMarkTheSmoothJoinsAndNothingElse) {
    std::vector<std::string> fonts;
    for (const auto& list : {test::UrwFonts(), test::LmodernFonts()})
        for (std::size_t i = 0; i < list.size(); i += 5) fonts.push_back(list[i]);
    WXR_NEED_FONTS(fonts, "fonts-urw-base35 and fonts-lmodern");
    long joins = 0, marked = 0, axis = 0, failures = 0;
    for (const std::string& font : fonts) {
        for (bool paste : {false, true}) {
            auto on = Import(font, paste, HintMode::Read, true);
            auto off = Import(font, paste, HintMode::Read, false);
            ASSERT_EQ(on->result, 0) << on->why;
            ASSERT_EQ(off->result, 0) << off->why;
            ASSERT_EQ(on->glyphs.size(), off->glyphs.size()) << font;
            auto check = [&](bool ok, const std::string& what) {
                if (!ok && failures++ < 8) ADD_FAILURE() << font << (paste ? " pasted " : " kept ") << what;
            };
            for (std::size_t gi = 0; gi < on->glyphs.size(); ++gi) {
                const test::Record* pa = on->glyphs[gi].find(tag::Points);
                const test::Record* pb = off->glyphs[gi].find(tag::Points);
                if (!pa || !pb) continue;
                const auto a = test::PointsOf(pa->payload), b = test::PointsOf(pb->payload);
                const std::string name = on->glyphs[gi].name;
                check(a.size() == b.size(), name + ": point counts differ");
                if (a.size() != b.size()) continue;
                constexpr std::uint8_t marks = pt::Smooth | pt::SmoothAxis;
                for (std::size_t i = 0; i < a.size(); ++i) {
                    check(a[i].x == b[i].x && a[i].y == b[i].y && (a[i].type & ~marks) == b[i].type,
                          name + ": point " + std::to_string(i + 1) + " differs beyond its marks");
                    check(b[i].type == pt::Deleted || (b[i].type & marks) == 0 || b[i].type == pt::Call,
                          name + ": point " + std::to_string(i + 1) + " marked with Connections off");
                }
                // Curve-to-curve joins: point i ends a curve and i + 3 ends the next one.
                auto base = [&](std::size_t i) { return static_cast<std::uint8_t>(a[i].type & ~marks); };
                for (std::size_t i = 2; i + 3 < a.size(); ++i) {
                    if (base(i) != pt::CurveEnd || base(i + 1) != pt::Control1 || base(i + 3) != pt::CurveEnd) continue;
                    ++joins;
                    const long x0 = a[i - 1].x, y0 = a[i - 1].y, x1 = a[i].x, y1 = a[i].y, x2 = a[i + 1].x, y2 = a[i + 1].y;
                    const long cross = std::labs((y2 - y1) * (x1 - x0) - (y1 - y0) * (x2 - x1));
                    const bool straight = (x0 == x1 && x1 == x2) || (y0 == y1 && y1 == y2);
                    const std::uint8_t want = cross < 40 ? (straight ? pt::SmoothAxis : pt::Smooth) : 0;
                    marked += want != 0;
                    axis += want == pt::SmoothAxis;
                    for (std::size_t k = i - 2; k <= i; ++k)
                        check((a[k].type & marks) == want, name + ": join at point " + std::to_string(i + 1) +
                                                               " (cross " + std::to_string(cross) + ") marks point " +
                                                               std::to_string(k + 1) + " with " +
                                                               std::to_string(a[k].type & marks) + ", expected " +
                                                               std::to_string(want));
                }
            }
        }
    }
    std::printf("connections: %ld curve joins, %ld smooth (%ld along an axis), %ld failures\n", joins, marked, axis, failures);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(marked, 1000);
    EXPECT_GT(joins - marked, 100);
}

}  // namespace
}  // namespace wxr
