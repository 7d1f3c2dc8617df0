/*
 * Turns the charstrings of a Type 1 font into lists of text tokens and runs a glyph's list to find
 * its width, stems, hint replacements and the points where these take effect. Disassemble fills
 * the token lists, through t1disasm first and the project's own disassembler second.
 * CharstringWalk then interprets the tokens with an operand stack and a PostScript stack, and
 * reports what it meets through virtual hooks. Runner implements the hooks and writes into the
 * GlyphProgram that RunGlyph returns. A false result from a hook ends the walk through all nested
 * subroutines.
 */
#include "support/charstring_oracle.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/t1asm/t1asm.h"

namespace wxr::test {

bool HaveT1disasm() { return HaveProgram("t1disasm"); }

namespace {

// Compared token for token in callSubr, so a font whose hint subroutine is written differently has
// it treated as an ordinary subroutine.
const std::vector<std::string> kHintSubr = {"1", "3", "callothersubr", "pop", "callsubr", "return"};

// wxr-t1asm source: "@subr N" and "@glyph NAME" lines, the charstring's tokens after them.
bool ParseT1asmSource(const std::string& text, Disassembly& d) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string>* cur = nullptr;
    while (std::getline(in, line)) {
        // A line that starts with a doubled @ is not a directive and is read like any other line.
        if (!line.empty() && line[0] == '@' && (line.size() < 2 || line[1] != '@')) {
            std::istringstream ls(line);
            std::string directive, arg;
            ls >> directive >> arg;
            // A directive other than @subr and @glyph leaves this null, and the lines after it are
            // skipped until the next block opens.
            cur = nullptr;
            if (directive == "@subr") cur = &d.subrs[std::atoi(arg.c_str())];
            else if (directive == "@glyph") {
                // A glyph listed twice keeps its first place in the order, while its code is
                // replaced by the later listing.
                if (!d.glyphs.count(arg)) d.order.push_back(arg);
                cur = &d.glyphs[arg];
                cur->clear();
            }
            continue;
        }
        if (!cur) continue;
        std::istringstream ts(line);
        for (std::string t; ts >> t;) {
            if (t[0] == '%') break;
            cur->push_back(t);
        }
    }
    return !d.glyphs.empty();
}

bool DisassembleWithT1asm(const std::string& font, Disassembly& d, std::string* error) {
    // Drops whatever an earlier attempt with the other disassembler left behind.
    d = Disassembly{};
    bool ok = false;
    const std::string bytes = ReadFile(font, &ok);
    std::string source, why;
    if (!ok || !t1asm::Disassemble(bytes, source, why)) {
        if (error) *error = "wxr-t1asm cannot disassemble " + font + ": " + why;
        return false;
    }
    return ParseT1asmSource(source, d);
}

bool DisassembleWithT1disasm(const std::string& font, Disassembly& d, std::string* error) {
    d = Disassembly{};
    if (!HaveT1disasm()) {
        if (error) *error = "t1disasm (t1utils) is not installed";
        return false;
    }
    const std::string cmd = "t1disasm " + ShellQuote(font) + " 2>/dev/null";
    // The deleter closes the pipe on each way out of the function.
    std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(cmd.c_str(), "r"), ::pclose);
    if (!p) {
        if (error) *error = "cannot run t1disasm";
        return false;
    }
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
        // Code blocks open with a brace standing alone, as in "dup 5 {" or "/A {". A dictionary
        // procedure such as "/RD {string currentfile" has "{string" as its second word and matches
        // neither test.
        if (a == "dup" && c == "{") {
            cur = &d.subrs[std::atoi(b.c_str())];
            continue;
        }
        if (a.size() > 1 && a[0] == '/' && b == "{") {
            const std::string name = a.substr(1);
            if (!d.glyphs.count(name)) d.order.push_back(name);
            cur = &d.glyphs[name];
            cur->clear();
            continue;
        }
        if (!a.empty() && a[0] == '}') {   // "} NP", "}NP", "} ND"
            cur = nullptr;
            continue;
        }
        // Lines outside a block are dictionary text and are passed over.
        if (!cur) continue;
        std::istringstream ts(line);
        for (std::string t; ts >> t;) cur->push_back(t);
    }
    if (d.glyphs.empty()) {
        if (error) *error = "t1disasm shows no glyph in " + font;
        return false;
    }
    return true;
}

}  // namespace

// A negative glyphCount turns the count check off. Otherwise a listing with, say, 250 glyphs for a
// font of 256 is refused and the second disassembler is tried. The error text may still hold the
// first attempt's message when the second succeeds, so the return value decides.
bool Disassemble(const std::string& font, Disassembly& d, std::string* error, long glyphCount) {
    auto complete = [&] { return glyphCount < 0 || static_cast<long>(d.order.size()) == glyphCount; };
    if (DisassembleWithT1disasm(font, d, error) && complete()) return true;
    if (DisassembleWithT1asm(font, d, error) && complete()) return true;
    if (error && error->empty())
        *error = font + ": the disassembly shows " + std::to_string(d.order.size()) + " glyphs, the font has " +
                 std::to_string(glyphCount);
    return false;
}

// Returns true when the caller should carry on after this code, whether it reached "return" or
// simply ran out, and false when the whole glyph is finished or given up. The stacks are shared by
// all levels, which is how subroutines receive operands and hand back results.
bool CharstringWalk::run(const std::vector<std::string>& code, int depth) {
    // The glyph itself runs at depth 0. The limit also ends subroutines that call themselves.
    if (depth > 20) {
        tooDeep();
        return false;
    }
    for (std::size_t at = 0; at < code.size(); ++at) {
        const std::string& t = code[at];
        if (t.empty() || t[0] == '}') continue;   // the listing's "}NP" or "}ND"
        // The number after #long is an operand like any other, so it is pushed and the stack stays
        // as it is.
        if (t == "#long" && at + 1 < code.size()) {
            st_.push_back(std::strtod(code[++at].c_str(), nullptr));
            continue;
        }
        // Any other token with # is an operator without a name, followed by its number. The number
        // is skipped so that it is not pushed as an operand.
        if (t[0] == '#') {
            if (!unnamed()) return false;
            ++at;
            st_.clear();
            continue;
        }
        char* end = nullptr;
        const double num = std::strtod(t.c_str(), &end);
        // A token is a number just when strtod consumes all of it.
        if (end && *end == 0) {
            st_.push_back(num);
            continue;
        }
        const std::size_t n = st_.size();
        if (t == "div" && n >= 2) {
            // The quotient stays unrounded: "1725 2 div" leaves 862.5 for the next operator. A
            // zero divisor gives 0.
            st_[n - 2] = st_[n - 1] == 0 ? 0 : st_[n - 2] / st_[n - 1];
            st_.pop_back();
            continue;
        }
        if (t == "callothersubr" && n >= 2) {
            // The top operand is the OtherSubr number and the one below it the count of arguments.
            // In "7 1 3 callothersubr pop callsubr", OtherSubr 3 takes one argument; the 7 moves
            // to the PostScript stack, pop brings it back, and subroutine 7 is called.
            const int m = static_cast<int>(st_[n - 1]), k = static_cast<int>(st_[n - 2]);
            st_.resize(n - 2);
            for (int i = 0; i < k && !st_.empty(); ++i) {
                ps_.push_back(st_.back());
                st_.pop_back();
            }
            otherSubr(m);
            continue;
        }
        if (t == "pop") {
            if (!ps_.empty()) {
                st_.push_back(ps_.back());
                ps_.pop_back();
            }
            continue;
        }
        if (t == "callsubr" && n >= 1) {
            const int k = static_cast<int>(st_.back());
            st_.pop_back();
            auto it = d_.subrs.find(k);
            // An unknown number reaches the hook as a null pointer, and the hook decides whether
            // the walk goes on.
            if (!callSubr(k, it == d_.subrs.end() ? nullptr : &it->second, depth)) return false;
            continue;
        }
        // The operands are kept, unlike after the operators below, since they may be results for
        // the caller.
        if (t == "return") return true;
        if (!op(t)) return false;
        st_.clear();
    }
    return true;
}

// An operator with too few operands matches no branch and has no effect; run still clears the
// stack after it. The short forms are filled out with zeros, so the hooks see full coordinate
// pairs only.
bool CharstringWalk::op(const std::string& t) {
    const std::size_t n = st_.size();
    if (t == "hsbw" && n >= 2) {
        sideBearing(arg(2, 0), 0, arg(2, 1));
    } else if (t == "sbw" && n >= 4) {
        sideBearing(arg(4, 0), arg(4, 1), arg(4, 2));
    } else if ((t == "hstem" || t == "vstem") && n >= 2) {
        stem(t == "hstem", arg(2, 0), arg(2, 1));
    } else if ((t == "hstem3" || t == "vstem3") && n >= 6) {
        // The six operands are three position and width pairs, each reported as a stem of its own.
        for (std::size_t i = 0; i < 6; i += 2) stem(t == "hstem3", arg(6, i), arg(6, i + 1));
    } else if (t == "rmoveto" && n >= 2) {
        moveBy(arg(2, 0), arg(2, 1));
    } else if (t == "hmoveto" && n >= 1) {
        moveBy(arg(1, 0), 0);
    } else if (t == "vmoveto" && n >= 1) {
        moveBy(0, arg(1, 0));
    } else if (t == "rlineto" && n >= 2) {
        lineBy(arg(2, 0), arg(2, 1));
    } else if (t == "hlineto" && n >= 1) {
        lineBy(arg(1, 0), 0);
    } else if (t == "vlineto" && n >= 1) {
        lineBy(0, arg(1, 0));
    } else if (t == "rrcurveto" && n >= 6) {
        curveBy(arg(6, 0), arg(6, 1), arg(6, 2), arg(6, 3), arg(6, 4), arg(6, 5));
    } else if (t == "vhcurveto" && n >= 4) {
        curveBy(0, arg(4, 0), arg(4, 1), arg(4, 2), arg(4, 3), 0);
    } else if (t == "hvcurveto" && n >= 4) {
        curveBy(arg(4, 0), 0, arg(4, 1), arg(4, 2), 0, arg(4, 3));
    } else if (t == "seac") {
        return seac();
    } else if (t == "endchar") {
        return endchar();
    }
    return true;   // closepath, setcurrentpoint, dotsection and the rest
}

// Exact halves go to the even neighbour: 862.5 gives 862 and 863.5 gives 864. Since floor goes
// downwards, negative values follow the same rule: -2.5 has floor -3, which is odd, and gives -2.
long RoundHalfEven(double v) {
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5) return static_cast<long>(f) + 1;
    if (diff < 0.5) return static_cast<long>(f);
    return std::fmod(f, 2.0) == 0 ? static_cast<long>(f) : static_cast<long>(f) + 1;
}

namespace {

// A stem operand as the import keeps it: a div quotient rounded, halves to even.
int Int(double v) { return static_cast<int>(RoundHalfEven(v)); }

// Keeps the order in which the stems were first stated.
void AddUnique(std::vector<Stem>& to, Stem s) {
    for (const Stem& e : to)
        if (e == s) return;
    to.push_back(s);
}

bool Contains(const std::vector<Stem>& in, Stem s) {
    for (const Stem& e : in)
        if (e == s) return true;
    return false;
}

// Collects stems into hint sets and finds the point at which each replacement set takes effect. A
// new set waits, by its index, in one of two lists until a drawing operator shows which point it
// belongs to.
class Runner final : public CharstringWalk {
public:
    // Set 0 holds the hints in force before any replacement. Creating it here means front() and
    // back() are valid throughout.
    Runner(const Disassembly& d, GlyphProgram& g) : CharstringWalk(d), g_(g) { g_.sets.emplace_back(); }

private:
    void tooDeep() override { g_.problem = "subroutines nested deeper than 20"; }
    // Operators this reader does not know clear the stack.
    bool unnamed() override { return true; }

    bool callSubr(int k, const std::vector<std::string>* code, int depth) override {
        const bool replacement = pendingReplacement_;
        // The mark left by OtherSubr 3 applies to the next callsubr alone, so it is cleared even
        // if that subroutine does not exist.
        pendingReplacement_ = false;
        if (!code) return true;
        // The Type 1 hint subroutine "1 3 callothersubr pop callsubr return" is not
        // a subroutine of the glyph's own; nor is the replacement's.
        const bool ordinary = !replacement && *code != kHintSubr;
        // The new set must exist before the subroutine runs, because its stems go to the last set.
        if (replacement) beginReplacement(k, replacementInSubr_);
        if (replacement) ++inReplacement_;
        if (ordinary) ++ordinaryDepth_;
        const bool goOn = run(*code, depth + 1);
        if (ordinary) --ordinaryDepth_;
        if (replacement) --inReplacement_;
        return goOn;
    }

    void otherSubr(int m) override {
        if (m == 3) {
            pendingReplacement_ = true;
            // Noted here, at the OtherSubr call. The hint subroutine does not raise
            // ordinaryDepth_, so a glyph that replaces hints through it from its own code is not
            // counted as inside a subroutine.
            replacementInSubr_ = ordinaryDepth_ > 0;
        }
        if (m == 1) {
            flex_ = true;
            flexPoints_.clear();
        }
        if (m == 0 && flex_) {
            flex_ = false;
            // Flex gives seven moves: a reference point, then two controls and an end for each of
            // two curves. Indices 3 and 6 are therefore the curve ends. With fewer points nothing
            // is drawn.
            if (flexPoints_.size() >= 7) {
                draw(flexPoints_[3].first, flexPoints_[3].second);
                draw(flexPoints_[6].first, flexPoints_[6].second);
            }
        }
    }

    void sideBearing(double sbx, double sby, double width) override {
        // The side bearing point is where the first relative operator starts from.
        g_.sbx = x_ = sbx;
        y_ = sby;
        g_.width = width;
    }
    void stem(bool horizontal, double pos, double width) override { addStem(horizontal, {Int(pos), Int(width)}); }
    void moveBy(double dx, double dy) override { move(dx, dy); }
    void lineBy(double dx, double dy) override { line(dx, dy); }
    void curveBy(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) override {
        // Only the end point matters here: from (100, 0), the operands 10 20 30 40 50 60 end at
        // (190, 120).
        draw(x_ + dx1 + dx2 + dx3, y_ + dy1 + dy2 + dy3);
    }
    bool seac() override {
        if (operands() < 5) return true;
        g_.seac = true;
        g_.asb = arg(5, 0);
        g_.adx = arg(5, 1);
        g_.ady = arg(5, 2);
        g_.bchar = static_cast<int>(arg(5, 3));
        g_.achar = static_cast<int>(arg(5, 4));
        // The waiting sets are settled here because RunGlyph does not call finish after a walk
        // that returned false.
        finish();
        return false;
    }
    bool endchar() override {
        finish();
        return false;
    }

public:
    // The end of the program: sets waiting for the last move get it; later ones get nothing.
    void finish() {
        // pointId_ is still the number of that last move, as nothing has been drawn since.
        if (candidate_)
            for (int i : beforeCandidate_) resolve(i, cx_, cy_);
        beforeCandidate_.clear();
        afterCandidate_.clear();
    }

private:
    void addStem(bool horizontal, Stem s) {
        std::vector<Stem>& all = horizontal ? g_.h : g_.v;
        // Has to be asked before the stem is added, or no stem would ever count as new.
        const bool isNew = !Contains(all, s);
        AddUnique(all, s);
        if (inReplacement_ > 0) {
            AddUnique(horizontal ? g_.sets.back().h : g_.sets.back().v, s);
            return;
        }
        // A stem from the glyph's own code goes to the own list and to the stated list of the
        // current set. Before any replacement it also joins set 0. After one, it counts as late
        // only if no earlier code, replacement subroutines included, has stated the same stem.
        AddUnique(horizontal ? g_.ownH : g_.ownV, s);
        AddUnique(horizontal ? g_.sets.back().statedH : g_.sets.back().statedV, s);
        if (g_.replacements == 0) AddUnique(horizontal ? g_.sets.front().h : g_.sets.front().v, s);
        else if (isNew) {
            ++g_.lateOwnStems;
            AddUnique(horizontal ? g_.sets.back().lateH : g_.sets.back().lateV, s);
        }
    }

    void beginReplacement(int subr, bool inSubroutine) {
        ++g_.replacements;
        HintSet s;
        s.replacement = true;
        s.subr = subr;
        // Here subroutine 3 does nothing but return, so the new stems come from the code after the
        // call and reach addStem with inReplacement_ back at its former value.
        if (subr == 3 && d_.subrs.count(3) && d_.subrs.at(3) == std::vector<std::string>{"return"}) {
            s.throughEmptySubr3 = true;
            ++g_.replacementsThroughSubr3;
        }
        // Through subroutine 3 the stems follow the call: the set is the caller's wherever it is made.
        if (inSubroutine && !s.throughEmptySubr3) ++g_.replacementsInSubroutines;
        s.opsBefore = nonMoveOps_;
        g_.sets.push_back(s);
        // An index is stored, since a pointer into the vector would not survive its growth.
        afterCandidate_.push_back(static_cast<int>(g_.sets.size()) - 1);
    }

    // Takes the point's number from pointId_, so the caller must have that set to the point meant.
    void resolve(int set, double x, double y) {
        HintSet& s = g_.sets[static_cast<std::size_t>(set)];
        s.hasPoint = true;
        s.x = x;
        s.y = y;
        s.pointId = pointId_;
    }

    // A move followed by another move is not drawn: the sets waiting for it wait for the new one.
    void move(double dx, double dy) {
        x_ += dx;
        y_ += dy;
        // Moves inside flex only collect points. They start no contour, take no number and leave
        // the waiting sets alone.
        if (flex_) {
            flexPoints_.emplace_back(x_, y_);
            return;
        }
        drawn_ = true;
        ++pointId_;
        // Sets begun since the previous move now stand before the new one, so they will take its
        // position if it is drawn.
        beforeCandidate_.insert(beforeCandidate_.end(), afterCandidate_.begin(), afterCandidate_.end());
        afterCandidate_.clear();
        candidate_ = true;
        cx_ = x_;
        cy_ = y_;
    }

    void line(double dx, double dy) {
        // Waiting sets go on waiting, and the operator is not counted in nonMoveOps_.
        if (dx == 0 && dy == 0) return;   // adds no point
        draw(x_ + dx, y_ + dy);
    }

    // A line or a curve ending at (ex, ey): the move before it is drawn.
    void draw(double ex, double ey) {
        if (!drawn_) g_.firstOpIsMove = false;
        drawn_ = true;
        ++nonMoveOps_;
        x_ = ex;
        y_ = ey;
        // When a move is pending, the current number is still that move's. If the move is 1, the
        // line after it becomes 2: sets from before the move get 1 with the move's position, and
        // sets from after it get 2 with the end point. pointId_ is turned back briefly because
        // resolve reads it.
        const long moveId = pointId_;
        ++pointId_;
        if (candidate_) {
            const long keep = pointId_;
            pointId_ = moveId;
            for (int i : beforeCandidate_) resolve(i, cx_, cy_);
            pointId_ = keep;
        }
        for (int i : afterCandidate_) resolve(i, ex, ey);
        beforeCandidate_.clear();
        afterCandidate_.clear();
        candidate_ = false;
    }

    GlyphProgram& g_;
    double x_ = 0, y_ = 0;
    bool pendingReplacement_ = false;
    bool replacementInSubr_ = false;
    // These two are counters, not flags, because such calls can nest and the inner return must not
    // end the outer state.
    int inReplacement_ = 0;
    int ordinaryDepth_ = 0;
    bool flex_ = false;
    std::vector<std::pair<double, double>> flexPoints_;
    // Set by moves as well as by lines and curves; it tells draw whether anything came before it.
    bool drawn_ = false;
    long nonMoveOps_ = 0;
    long pointId_ = 0;                     // numbers the points drawn
    std::vector<int> beforeCandidate_;     // sets waiting since before the last move
    std::vector<int> afterCandidate_;      // sets waiting since after it
    bool candidate_ = false;               // a move not yet followed by a line or curve
    // Position of the pending move, used when the sets waiting before it are resolved.
    double cx_ = 0, cy_ = 0;
};

}  // namespace

GlyphProgram RunGlyph(const Disassembly& d, const std::string& name) {
    GlyphProgram g;
    auto it = d.glyphs.find(name);
    if (it == d.glyphs.end()) {
        g.problem = "no charstring " + name;
        return g;
    }
    Runner r(d, g);
    // A walk that ends without endchar or seac returns true and is finished here. After false,
    // endchar and seac have already done so, and a glyph nested too deeply has its problem set,
    // which makes ok false.
    if (r.run(it->second, 0)) r.finish();
    g.ok = g.problem.empty();
    return g;
}

}  // namespace wxr::test
