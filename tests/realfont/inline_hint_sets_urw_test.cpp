// The URW fonts of fonts-urw-base35 replace hints by calling the empty standard subroutine
// 3 through other subroutine 3 (their subroutine 4 is "3 1 3 callothersubr pop callsubr
// return") and then state the new stems in the glyph. Every glyph's written hint map is
// held against the sets its charstring states, read through t1disasm (or wxr-t1asm's
// disassembler where t1disasm stops early): the stems before the first replacement, then per
// replacement the stems stated after it, from the first on-curve point drawn after it;
// subroutines kept and pasted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/import_options.h"
#include "exchange/tags.h"
#include "support/charstring_oracle.h"
#include "support/exchange_records.h"
#include "support/fonts.h"
#include "support/freetype_oracle.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

using test::Stem;
using Stems = std::vector<Stem>;

Stems Sorted(Stems s) {
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
}

std::string Show(const Stems& s) {
    std::ostringstream o;
    for (const Stem& e : s) o << " " << e.pos << "/" << e.width;
    return o.str();
}

// A hint set as it applies: from a point of record 1201 (1-based; 0: from the start).
struct Set {
    int point = 0;
    Stems h, v;
    double x = 0, y = 0;   // stated sets: the point in font units
};

std::string Show(const std::vector<Set>& sets) {
    std::ostringstream o;
    for (const Set& s : sets) o << " [" << s.point << ": h" << Show(s.h) << " v" << Show(s.v) << "]";
    return o.str();
}

// Of two sets from one point the second applies; an empty set from the start says nothing.
std::vector<Set> Effective(const std::vector<Set>& sets) {
    std::vector<Set> out;
    for (Set s : sets) {
        s.h = Sorted(s.h);
        s.v = Sorted(s.v);
        if (!out.empty() && out.back().point == s.point) out.pop_back();
        out.push_back(s);
    }
    if (!out.empty() && out.front().point == 0 && out.front().h.empty() && out.front().v.empty()) out.erase(out.begin());
    return out;
}

// What a glyph program states, run with its subroutines in place (Type 1 stack rules).
struct Stated {
    bool usable = true;      // false: seac, flex, or a replacement through a subroutine with stems
    double sbx = 0;
    Stems h, v;              // every stem
    int replacements = 0;
    // Points as the outline adds them: on-curve or not, a move or not, in font units.
    struct Point {
        double x, y;
        bool onCurve, move;
    };
    std::vector<Point> points;
    struct Pending {
        std::size_t before;  // points added before the replacement
        Stems h, v;
    };
    std::vector<Pending> sets;   // sets[0]: before any replacement
};

// The subroutine is "return" alone (t1disasm's closing "}NP" may follow in the listing).
bool OnlyReturns(const std::vector<std::string>& code) {
    return !code.empty() && code[0] == "return" && (code.size() == 1 || code[1][0] == '}');
}

class Runner final : public test::CharstringWalk {
public:
    Runner(const test::Disassembly& d, Stated& s) : CharstringWalk(d), s_(s) { s_.sets.push_back({0, {}, {}}); }

private:
    void tooDeep() override { s_.usable = false; }
    // An operator the disassembler could not name.
    bool unnamed() override { return s_.usable = false; }

    void otherSubr(int m) override {
        if (m == 3) replacing_ = true;
        if (m == 0 || m == 1 || m == 2) s_.usable = false;   // flex: not followed here
    }

    bool callSubr(int, const std::vector<std::string>* code, int depth) override {
        if (replacing_) {
            replacing_ = false;
            ++s_.replacements;
            if (!code || !OnlyReturns(*code)) s_.usable = false;
            s_.sets.push_back({s_.points.size(), {}, {}});
        }
        return !code || run(*code, depth + 1);
    }

    void sideBearing(double sbx, double sby, double) override {
        s_.sbx = x_ = sbx;
        y_ = sby;
    }
    void moveBy(double dx, double dy) override { point(dx, dy, true, true); }
    void lineBy(double dx, double dy) override {
        if (dx != 0 || dy != 0) point(dx, dy, true, false);
    }
    void curveBy(double a, double b, double c, double d, double e, double f) override {
        point(a, b, false, false);
        point(c, d, false, false);
        point(e, f, true, false);
    }
    bool seac() override { return s_.usable = false; }
    bool endchar() override { return false; }

    void stem(bool horizontal, double pos, double width) override {
        const Stem s{static_cast<int>(test::RoundHalfEven(pos)), static_cast<int>(test::RoundHalfEven(width))};
        (horizontal ? s_.h : s_.v).push_back(s);
        (horizontal ? s_.sets.back().h : s_.sets.back().v).push_back(s);
    }
    void point(double dx, double dy, bool onCurve, bool move) {
        x_ += dx;
        y_ += dy;
        s_.points.push_back({x_, y_, onCurve, move});
    }

    Stated& s_;
    double x_ = 0, y_ = 0;
    bool replacing_ = false;
};

// The sets the charstring states, each from the first on-curve point drawn after its
// replacement (a move followed by another move is not drawn), numbered as in record 1201:
// the added sidebearing move first when the outline does not open with a move. A set with
// nothing drawn after it applies to nothing; one from the first point applies from the start.
std::vector<Set> StatedSets(const Stated& s) {
    std::vector<int> number(s.points.size(), 0);
    int written = 0, first = 0;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        const bool dropped = s.points[i].move && i + 1 < s.points.size() && s.points[i + 1].move;
        if (dropped) continue;
        if (written == 0 && !s.points[i].move) ++written;   // the added move
        number[i] = ++written;
        if (first == 0) first = number[i];
    }
    std::vector<Set> sets;
    for (std::size_t k = 0; k < s.sets.size(); ++k) {
        const Stated::Pending& p = s.sets[k];
        Set set{0, p.h, p.v};
        if (k > 0) {
            std::size_t i = p.before;
            while (i < s.points.size() && (!s.points[i].onCurve || number[i] == 0)) ++i;
            if (i == s.points.size()) continue;
            set.point = number[i] <= first ? 0 : number[i];
            set.x = s.points[i].x;
            set.y = s.points[i].y;
        }
        sets.push_back(set);
    }
    return sets;
}

// The written sets: the map's pairs over records 1205 and 1206 turned back into operands.
bool WrittenSets(const test::Item& g, double sbx, std::vector<Set>& sets, Stems& hh, Stems& vh, std::string& why) {
    const int top = g.i16(tag::Top).value_or(0), off = g.i16(tag::TopOffset).value_or(0);
    const int left = g.i16(tag::Left).value_or(0);
    if (const test::Record* r = g.find(tag::HHints))
        for (const Hint& h : test::HintsOf(r->payload)) hh.push_back({top - off - h.pos - h.width, h.width});
    if (const test::Record* r = g.find(tag::VHints))
        for (const Hint& h : test::HintsOf(r->payload))
            vh.push_back({h.pos + left - static_cast<int>(sbx), h.width});
    const test::Record* m = g.find(tag::HintMap);
    if (!m) {
        sets = {{0, hh, vh}};
        return true;
    }
    const auto w = test::WordsOf(m->payload);
    for (std::size_t i = 0; i + 1 < w.size(); i += 2) {
        if (w[i] == 0) {
            sets.push_back({w[i + 1] == 0xF000 ? 0 : w[i + 1], {}, {}});
        } else if (sets.empty()) {
            why = "a marker before the first set";
            return false;
        } else if (w[i] == 0x1000 && w[i + 1] >= 1 && w[i + 1] <= hh.size()) {
            sets.back().h.push_back(hh[w[i + 1] - 1]);
        } else if (w[i] == 0x1100 && w[i + 1] >= 1 && w[i + 1] <= vh.size()) {
            sets.back().v.push_back(vh[w[i + 1] - 1]);
        } else {
            why = "the pair " + std::to_string(w[i]) + " " + std::to_string(w[i + 1]) + " names no hint";
            return false;
        }
    }
    return true;
}

struct Tally {
    long glyphs = 0, withSubr3 = 0, sets = 0, placed = 0, skipped = 0, failures = 0;
    void fail(const std::string& what) {
        if (failures++ < 10 || std::getenv("WXR_SHOW_ALL")) ADD_FAILURE() << what;
    }
};

TEST(InlineHintSetsUrw, EveryGlyphsHintMapIsTheSetsItsCharstringStates) {
    const auto fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    WXR_NEED_PROGRAM("t1disasm");
    Tally t;
    for (const std::string& font : fonts) {
        auto ft = test::FtFont::Open(font);
        ASSERT_TRUE(ft) << font;
        test::Disassembly d;
        std::string error;
        ASSERT_TRUE(test::Disassemble(font, d, &error, ft->glyphCount())) << error;
        // Read with subroutines kept and pasted; Ignore keeps every stem in one set.
        for (const auto& [paste, mode] : {std::pair{false, HintMode::Read}, std::pair{true, HintMode::Read},
                                          std::pair{false, HintMode::Ignore}}) {
            const bool ignore = mode == HintMode::Ignore;
            const bool pasted = paste;  // a lambda may not take a structured binding under clang 14
            const HintMode hints = mode;
            auto run = test::RunImport(font, [&](ImportOptions& o) {
                o.set(opt::PasteSubrs, pasted);
                o.setHintMode(hints);
            });
            ASSERT_EQ(run->result, 0) << font << ": " << run->why();
            for (const test::Item& g : test::Glyphs(run->file)) {
                const std::string where = font + " " + g.name + (ignore ? " (ignored)" : paste ? " (pasted)" : " (kept)");
                auto code = d.glyphs.find(g.name);
                if (code == d.glyphs.end()) {
                    t.fail(where + ": not in the disassembly");
                    continue;
                }
                Stated s;
                Runner r(d, s);
                r.run(code->second, 0);
                if (!s.usable) {
                        ++t.skipped;
                    continue;
                }
                ++t.glyphs;
                if (s.replacements > 0 && !ignore) ++t.withSubr3;
                const std::vector<Set> want = Effective(ignore ? std::vector<Set>{{0, s.h, s.v}} : StatedSets(s));
                std::vector<Set> got;
                Stems hh, vh;
                std::string why;
                if (!WrittenSets(g, s.sbx, got, hh, vh, why)) {
                    t.fail(where + ": " + why);
                    continue;
                }
                // The hint records hold every stem the charstring states, each once.
                if (hh.size() != Sorted(hh).size() || vh.size() != Sorted(vh).size() || Sorted(hh) != Sorted(s.h) ||
                    Sorted(vh) != Sorted(s.v)) {
                    t.fail(where + ": hint records\n  1205" + Show(hh) + "\n  stems" + Show(Sorted(s.h)) + "\n  1206" +
                           Show(vh) + "\n  stems" + Show(Sorted(s.v)));
                    continue;
                }
                if ((s.replacements == 0 || ignore) && g.find(tag::HintMap)) t.fail(where + ": a hint map");
                got = Effective(got);
                bool same = got.size() == want.size();
                for (std::size_t i = 0; same && i < got.size(); ++i)
                    same = got[i].point == want[i].point && got[i].h == want[i].h && got[i].v == want[i].v;
                if (!same) {
                    t.fail(where + ": hint sets\n  written" + Show(got) + "\n  stated " + Show(want));
                    continue;
                }
                t.sets += static_cast<long>(got.size());
                // Each set from a point starts at the point the charstring draws there.
                const test::Record* pr = g.find(tag::Points);
                const auto pts = pr ? test::PointsOf(pr->payload) : std::vector<OutlinePoint>{};
                const int top = g.i16(tag::Top).value_or(0);
                for (const Set& x : want) {
                    if (x.point == 0) continue;
                    ++t.placed;
                    const bool inside = x.point <= static_cast<int>(pts.size());
                    const OutlinePoint p = inside ? pts[static_cast<std::size_t>(x.point) - 1] : OutlinePoint{};
                    if (!inside || p.x != x.x || p.y != top - x.y)
                        t.fail(where + ": the set from point " + std::to_string(x.point) + " (" + std::to_string(p.x) +
                               "," + std::to_string(p.y) + "), the charstring draws (" + std::to_string(x.x) + "," +
                               std::to_string(top - x.y) + ") there");
                }
            }
        }
    }
    std::printf("URW inline hint sets: %ld glyphs (%ld replace hints through subroutine 3), %ld sets, %ld set starts, "
                "%ld skipped (seac, flex), %ld failures\n",
                t.glyphs, t.withSubr3, t.sets, t.placed, t.skipped, t.failures);
    EXPECT_EQ(t.failures, 0);
    EXPECT_GT(t.withSubr3, 9000);
    EXPECT_GT(t.placed, 20000);
}

}  // namespace
}  // namespace wxr
