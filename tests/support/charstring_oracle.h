// What a font's charstrings say, read through t1disasm (t1utils), an independent reader:
// every glyph's exact width, its stems and its hint sets, computed here from the
// disassembled programs with the Type 1 stack rules.
#pragma once

#include <compare>
#include <map>
#include <string>
#include <vector>

namespace wxr::test {

// The decrypted charstrings of a font: subroutines by number, glyphs by name and in
// CharStrings order.
struct Disassembly {
    std::map<int, std::vector<std::string>> subrs;
    std::map<std::string, std::vector<std::string>> glyphs;
    std::vector<std::string> order;
};

// A walk through one program of a disassembly with the Type 1 stack rules: numbers (and
// wxr-t1asm's "#long N") go onto the operand stack, div divides, callothersubr moves its
// arguments onto the PostScript stack and pop brings them back, return ends a subroutine.
// The path and hint operators reach the walker with their operands; what it does with them,
// with callothersubr and with callsubr is its own. After an operator the operand stack is
// cleared. The listing's closing marks ("}NP") are passed over.
class CharstringWalk {
public:
    explicit CharstringWalk(const Disassembly& d) : d_(d) {}
    virtual ~CharstringWalk() = default;
    // False once the program has ended (an operator said so, or subroutines nest deeper than 20).
    bool run(const std::vector<std::string>& code, int depth = 0);

protected:
    // The operands on the stack, and operand i of the last k (0 when fewer are there).
    std::size_t operands() const { return st_.size(); }
    double arg(std::size_t k, std::size_t i) const { return st_.size() >= k ? st_[st_.size() - k + i] : 0.0; }

    virtual void tooDeep() = 0;
    // A "#op N", "#esc N" or "#byte N" operator the disassembler could not name: true to pass
    // over it and its number (clearing the stack), false to end the walk.
    virtual bool unnamed() = 0;
    // After callothersubr number m has moved its arguments.
    virtual void otherSubr(int m) = 0;
    // callsubr k, its program (nullptr when the font has no such subroutine); false ends the walk.
    virtual bool callSubr(int k, const std::vector<std::string>* code, int depth) = 0;
    // hsbw (sby 0) and sbw.
    virtual void sideBearing(double sbx, double sby, double width) = 0;
    // A stem as stated (hstem3 and vstem3: three of them).
    virtual void stem(bool horizontal, double pos, double width) = 0;
    // Moves, lines (of zero length too) and curves, relative to the current point.
    virtual void moveBy(double dx, double dy) = 0;
    virtual void lineBy(double dx, double dy) = 0;
    virtual void curveBy(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) = 0;
    // seac (its operands still on the stack) and endchar; false ends the walk.
    virtual bool seac() = 0;
    virtual bool endchar() = 0;

    const Disassembly& d_;

private:
    // The operator name with its operands; false ends the walk.
    bool op(const std::string& t);

    std::vector<double> st_, ps_;
};

bool HaveT1disasm();
// Through t1disasm; when it shows fewer glyphs than glyphCount (it stops early in some URW
// fonts), through wxr-t1asm's disassembler instead, which shares no code with the import.
// False (with error) when neither shows glyphCount glyphs (any number when it is -1).
bool Disassemble(const std::string& font, Disassembly& d, std::string* error = nullptr, long glyphCount = -1);

struct Stem {
    int pos = 0, width = 0;   // the stem operator's two operands
    auto operator<=>(const Stem&) const = default;
};

// One hint set: the stems that apply from a point of the outline on.
struct HintSet {
    std::vector<Stem> h, v;    // in the order they first occur in the set
    // New stems stated outside replacement subroutines while this set is the current one,
    // and every such stem, repeated ones included.
    std::vector<Stem> lateH, lateV;
    std::vector<Stem> statedH, statedV;
    bool replacement = false;
    int subr = -1;                   // the replacement's hint subroutine
    bool throughEmptySubr3 = false;  // it is subroutine 3 holding only "return": the stems follow inline  // false: the glyph's stems before any replacement
    // The first on-curve point drawn after the replacement, in font units (y up).
    bool hasPoint = false;
    double x = 0, y = 0;
    long opsBefore = 0;        // drawing operators run before the replacement
    long pointId = -1;         // which drawn point it is: equal for sets starting at one point
};

struct GlyphProgram {
    bool ok = false;
    std::string problem;
    double width = 0;          // hsbw/sbw width, a div quotient unrounded
    double sbx = 0;
    std::vector<Stem> h, v;    // every stem, first occurrence order, no repeats
    std::vector<Stem> ownH, ownV;   // the stems outside hint-replacement subroutines
    std::vector<HintSet> sets;      // sets[0]: before any replacement (may be empty)
    int replacements = 0;
    int lateOwnStems = 0;      // new stems outside replacement subroutines after a replacement
    int replacementsThroughSubr3 = 0;   // replacements whose stems follow inline (see HintSet)
    int replacementsInSubroutines = 0;  // replacements made inside a subroutine the glyph calls
    bool firstOpIsMove = true;
    bool seac = false;
    double asb = 0, adx = 0, ady = 0;
    int bchar = 0, achar = 0;
};

// Runs the glyph's program with its subroutines in place.
GlyphProgram RunGlyph(const Disassembly& d, const std::string& name);

// Nearest integer, halves to the even neighbour: how the import rounds a quotient.
long RoundHalfEven(double v);

}  // namespace wxr::test
