// Real fonts imported with every hint treatment and both smooth-join settings, and the
// hint records of glyphs with hint replacement held against the stems of their
// charstrings as t1disasm (t1utils) shows them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/import_options.h"
#include "app/job.h"
#include "exchange/tags.h"
#include "support/exchange_records.h"
#include "support/fonts.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

struct GlyphRecords {
    std::int16_t top = 0, left = 0, topOffset = 0;
    std::vector<std::pair<std::int16_t, std::int16_t>> hh, vh;   // 1205, 1206 as written
    std::vector<std::uint16_t> map;                              // 1290
};

struct Outcome {
    std::int16_t result = -1;
    std::string error;
    std::map<std::string, GlyphRecords> glyphs;
};

Outcome Import(const std::string& font, bool paste, HintMode mode, bool connections) {
    auto run = test::RunImport(font, [&](ImportOptions& o) {
        o.set(opt::PasteSubrs, paste);
        o.set(opt::Connections, connections);
        o.setHintMode(mode);
    });
    Outcome out;
    out.result = run->result;
    out.error = run->why();
    for (const test::Item& g : test::Glyphs(run->file)) {
        GlyphRecords cur;
        cur.top = g.i16(tag::Top).value_or(0);
        cur.left = g.i16(tag::Left).value_or(0);
        cur.topOffset = g.i16(tag::TopOffset).value_or(0);
        if (const test::Record* r = g.find(tag::HHints))
            for (const Hint& h : test::HintsOf(r->payload)) cur.hh.emplace_back(h.pos, h.width);
        if (const test::Record* r = g.find(tag::VHints))
            for (const Hint& h : test::HintsOf(r->payload)) cur.vh.emplace_back(h.pos, h.width);
        if (const test::Record* r = g.find(tag::HintMap)) cur.map = test::WordsOf(r->payload);
        out.glyphs[g.name] = cur;
    }
    return out;
}

TEST(HintTreatments, EveryFontImportsWithEachTreatmentAndJoinSetting) {
    std::vector<std::string> fonts = test::UrwFonts();
    const std::vector<std::string> lm = test::LmodernFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    WXR_NEED_FONTS(lm, "fonts-lmodern");
    // Every lmodern font would repeat the same maker's conventions; every fourth keeps the time down.
    for (std::size_t i = 0; i < lm.size(); i += 4) fonts.push_back(lm[i]);
    const HintMode modes[] = {HintMode::Read, HintMode::Ignore, HintMode::Paste, HintMode::Drop};
    long imports = 0;
    for (const std::string& f : fonts)
        for (int m = 0; m < 4; ++m)
            for (bool connections : {false, true}) {
                Outcome o = Import(f, false, modes[m], connections);
                ++imports;
                EXPECT_EQ(o.result, 0) << f << " mode " << m << " connections " << connections << ": " << o.error;
                EXPECT_FALSE(o.glyphs.empty()) << f;
                if (modes[m] == HintMode::Drop) {
                    for (auto& [name, g] : o.glyphs)
                        ASSERT_TRUE(g.hh.empty() && g.vh.empty() && g.map.empty()) << f << " " << name;
                }
            }
    std::printf("hint treatments: %ld imports\n", imports);
}

// The charstrings of a font as t1disasm prints them: subroutines by number, glyphs by name.
struct Disassembly {
    std::map<int, std::vector<std::string>> subrs;
    std::map<std::string, std::vector<std::string>> glyphs;
};

bool Disassemble(const std::string& font, Disassembly& d) {
    std::string cmd = "t1disasm '" + font + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(cmd.c_str(), "r"), ::pclose);
    if (!p) return false;
    std::string text;
    std::array<char, 65536> buf;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p.get())) > 0;) text.append(buf.data(), n);
    std::istringstream in(text);
    std::string line;
    std::vector<std::string>* cur = nullptr;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string a, b, c;
        ls >> a >> b >> c;
        if (a == "dup" && c == "{") { cur = &d.subrs[std::atoi(b.c_str())]; continue; }
        if (!a.empty() && a[0] == '/' && b == "{") { cur = &d.glyphs[a.substr(1)]; continue; }
        if (a == "}") { cur = nullptr; continue; }
        if (!cur) continue;
        std::istringstream ts(line);
        for (std::string t; ts >> t;) cur->push_back(t);
    }
    return !d.glyphs.empty();
}

// The stems a glyph states, in the order they first occur, with its subroutines run in
// place and hint replacement (other subroutine 3) counted; Type 1 stack rules.
struct Stems {
    std::vector<std::pair<int, int>> h, v;
    int replacements = 0;
    int sbx = 0;
};

void RunStems(const Disassembly& d, const std::vector<std::string>& code, Stems& s, std::vector<double>& st,
         std::vector<double>& ps, int depth) {
    if (depth > 20) return;
    auto add = [](std::vector<std::pair<int, int>>& to, int p, int w) {
        for (auto& e : to) if (e.first == p && e.second == w) return;
        to.emplace_back(p, w);
    };
    for (const std::string& t : code) {
        char* end = nullptr;
        double num = std::strtod(t.c_str(), &end);
        if (end && *end == 0 && !t.empty()) { st.push_back(num); continue; }
        auto n = static_cast<int>(st.size());
        if (t == "div" && n >= 2) { st[n - 2] /= st[n - 1]; st.pop_back(); continue; }
        if (t == "hsbw" && n >= 2) s.sbx = static_cast<int>(st[n - 2]);
        if (t == "sbw" && n >= 4) s.sbx = static_cast<int>(st[n - 4]);
        if ((t == "hstem" || t == "vstem") && n >= 2) add(t == "hstem" ? s.h : s.v, int(st[n - 2]), int(st[n - 1]));
        if ((t == "hstem3" || t == "vstem3") && n >= 6)
            for (int i = 0; i < 6; i += 2) add(t == "hstem3" ? s.h : s.v, int(st[n - 6 + i]), int(st[n - 5 + i]));
        if (t == "callsubr" && n >= 1) {
            int k = static_cast<int>(st.back());
            st.pop_back();
            auto it = d.subrs.find(k);
            if (it != d.subrs.end()) RunStems(d, it->second, s, st, ps, depth + 1);
            continue;
        }
        if (t == "callothersubr" && n >= 2) {
            int m = int(st[n - 1]), k = int(st[n - 2]);
            st.resize(n - 2);
            if (m == 3) ++s.replacements;
            for (int i = 0; i < k && !st.empty(); ++i) { ps.push_back(st.back()); st.pop_back(); }
            continue;
        }
        if (t == "pop") {
            if (!ps.empty()) { st.push_back(ps.back()); ps.pop_back(); }
            continue;
        }
        if (t == "return" || t == "setcurrentpoint" || t == "dotsection") continue;
        st.clear();   // every other operator clears the stack
    }
}

TEST(HintRecords, StemsOfGlyphsWithReplacementMatchTheirCharstrings) {
    const std::vector<std::string> lm = test::LmodernFonts();
    WXR_NEED_FONTS(lm, "fonts-lmodern");
    if (std::system("command -v t1disasm > /dev/null 2>&1") != 0) {
        if (test::RequireFonts()) FAIL() << "t1disasm missing";
        GTEST_SKIP() << "t1disasm (t1utils) not installed";
    }
    const std::string font = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
    Disassembly d;
    ASSERT_TRUE(Disassemble(font, d));
    Outcome o = Import(font, true, HintMode::Read, false);
    ASSERT_EQ(o.result, 0) << o.error;
    int checked = 0, withReplacement = 0;
    for (const char* name : {"OE", "oe", "Aacute", "Abreve", "Acircumflex", "Adieresis", "ae", "B", "m", "w"}) {
        ASSERT_TRUE(d.glyphs.count(name)) << name;
        ASSERT_TRUE(o.glyphs.count(name)) << name;
        Stems s;
        std::vector<double> st, ps;
        RunStems(d, d.glyphs[name], s, st, ps, 0);
        const GlyphRecords& g = o.glyphs[name];
        // 1205 holds top - topOffset - position - width; 1206 holds position + sidebearing - left.
        std::vector<std::pair<int, int>> hh, vh;
        for (auto [p, w] : g.hh) hh.emplace_back(g.top - g.topOffset - w - p, w);
        for (auto [p, w] : g.vh) vh.emplace_back(p - s.sbx + g.left, w);
        EXPECT_EQ(hh, s.h) << name;
        EXPECT_EQ(vh, s.v) << name;
        // The map, written only for a glyph with replacement: the first set, one (0, point)
        // pair per replacement, hints in range.
        withReplacement += s.replacements > 0;
        ++checked;
        if (s.replacements == 0) {
            EXPECT_TRUE(g.map.empty()) << name;
            continue;
        }
        int sets = 0;
        ASSERT_GE(g.map.size(), 2u) << name;
        EXPECT_EQ(g.map[0], 0) << name;
        EXPECT_EQ(g.map[1], 0xF000) << name;
        for (std::size_t i = 0; i + 1 < g.map.size(); i += 2) {
            const std::uint16_t a = g.map[i], b = g.map[i + 1];
            if (a == 0 && b != 0xF000) ++sets;
            else if (a == 0x1000) EXPECT_TRUE(b >= 1 && b <= hh.size()) << name << " " << b;
            else if (a == 0x1100) EXPECT_TRUE(b >= 1 && b <= vh.size()) << name << " " << b;
            else if (a != 0) ADD_FAILURE() << name << " word " << a;
        }
        EXPECT_EQ(sets, s.replacements) << name;
    }
    EXPECT_EQ(checked, 10);
    EXPECT_GE(withReplacement, 5);
}

}  // namespace
}  // namespace wxr
