/*
 * Reads the text of an AFM file into a PfmSource and builds the bytes of a PFM file from one.
 * ParseAfmText picks fields by the first word of each line and holds kerning pairs back until the
 * character codes are known. BuildPfm appends to a single buffer: 199 bytes of fixed structures,
 * then strings and tables. Offsets to later parts are first written as zero and patched once the
 * target's position is known. BuildPfm reports no errors, so malformed numbers have to be caught
 * in the parser.
 */
#include "tools/pfmgen/pfm_builder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace wxr::pfmgen {
namespace {

// Splits at any whitespace, which includes the '\r' of a CRLF line end, so the last word of a line
// comes out without it.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> w;
    std::istringstream in{std::string(line)};
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// The whole word must be a decimal integer: "-15" passes, while "12.5" and "12;" fail. Since v may
// be written even then, use it only after a true result.
bool ToInt(const std::string& s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// As strict about trailing characters as ToInt, but takes fractions and exponents. v is written
// even on failure.
bool ToNumber(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// A growing byte buffer, little-endian. Negative numbers come out in two's complement: u16(-500)
// writes 0C FE. Values too large for their field lose their upper bits.
class Out {
public:
    std::vector<std::uint8_t> b;
    std::size_t pos() const { return b.size(); }
    void u8(int v) { b.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
    void u16(int v) { u8(v); u8(v >> 8); }
    void u32(std::uint32_t v) { for (int i = 0; i < 4; ++i) u8(static_cast<int>(v >> (8 * i))); }
    void text(std::string_view s) { for (char c : s) u8(c); u8(0); }
    void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
    void put16(std::size_t at, int v) {
        b[at] = static_cast<std::uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    // Overwrites four bytes that must already be in the buffer; it does not extend it.
    void put32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    }
};

}  // namespace

// Stops at the first malformed number with its line in reason; fields read before that stay set in
// out. Lines with other keywords are skipped.
bool ParseAfmText(std::string_view text, PfmSource& out, std::string& reason) {
    std::map<std::string, int> codes;
    struct NamedPair { std::string a, b; int amount; };
    std::vector<NamedPair> named;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so the number in reason matches the line in the
        // text.
        ++lineNo;
        const auto w = Words(line);
        if (w.empty()) continue;
        const std::string& k = w[0];
        // Returns false so that a caller can set the reason and leave in one statement.
        auto bad = [&](const char* what) {
            reason = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        // Fails on a missing word as well as on a malformed one, so callers need no length check.
        auto intAt = [&](std::size_t i, int& v) { return i < w.size() && ToInt(w[i], v); };
        if (k == "FontName" && w.size() > 1) out.fontName = w[1];
        else if (k == "FamilyName" && w.size() > 1) {
            out.familyName = line.substr(line.find(w[1]));
            // getline splits at '\n' alone, so a CRLF text leaves a '\r' here, unlike in the words
            // of w.
            while (!out.familyName.empty() && (out.familyName.back() == '\r' || out.familyName.back() == ' '))
                out.familyName.pop_back();
        } else if (k == "Weight" && w.size() > 1) out.weight = w[1];
        else if (k == "IsFixedPitch" && w.size() > 1) out.fixedPitch = w[1] == "true";
        else if (k == "ItalicAngle") {
            double a = 0;
            if (w.size() < 2 || !ToNumber(w[1], a)) return bad("ItalicAngle needs a number");
            // Rounded to whole degrees, halves away from zero: -12.5 becomes -13.
            out.italicAngle = static_cast<int>(std::lround(a));
        } else if (k == "Ascender") { if (!intAt(1, out.ascender)) return bad("Ascender needs an integer"); }
        else if (k == "Descender") { if (!intAt(1, out.descender)) return bad("Descender needs an integer"); }
        else if (k == "CapHeight") { if (!intAt(1, out.capHeight)) return bad("CapHeight needs an integer"); }
        else if (k == "XHeight") { if (!intAt(1, out.xHeight)) return bad("XHeight needs an integer"); }
        else if (k == "UnderlinePosition") { if (!intAt(1, out.underlinePosition)) return bad("bad UnderlinePosition"); }
        else if (k == "UnderlineThickness") { if (!intAt(1, out.underlineThickness)) return bad("bad UnderlineThickness"); }
        else if (k == "FontBBox") {
            for (int i = 0; i < 4; ++i)
                if (!intAt(static_cast<std::size_t>(i) + 1, out.bbox[i])) return bad("FontBBox needs four integers");
        } else if (k == "C") {
            int code = 0, width = -1;
            std::string name;
            if (!intAt(1, code)) return bad("C needs an integer");
            // Looks for keys and takes the word after each, so their order does not matter. In "C
            // 65 ; WX 722 ; N A ;" the width is 722 and the name A. The bound i + 1 keeps the word
            // after a key in range.
            for (std::size_t i = 2; i + 1 < w.size(); ++i) {
                if (w[i] == "WX" && !intAt(i + 1, width)) return bad("WX needs an integer");
                if (w[i] == "N") name = w[i + 1];
            }
            // Glyphs without a one-byte code, such as those with C -1, are left out here. A coded
            // glyph without WX gets width 0, not -1, because BuildPfm takes a negative width for a
            // code that is not there.
            if (code >= 0 && code <= 255) {
                out.widths[static_cast<std::size_t>(code)] = width < 0 ? 0 : width;
                if (!name.empty()) codes[name] = code;
            }
        } else if (k == "KPX") {
            int amount = 0;
            if (w.size() < 4 || !ToInt(w[3], amount)) return bad("KPX needs two names and an integer");
            // Kept by name for now: the codes are looked up after the last line, so pairs need not
            // follow the C lines.
            named.push_back({w[1], w[2], amount});
        } else if (k == "TrackKern") {
            int deg = 0;
            double v[4] = {};
            if (w.size() < 6 || !ToInt(w[1], deg)) return bad("TrackKern needs five numbers");
            for (int i = 0; i < 4; ++i)
                if (!ToNumber(w[static_cast<std::size_t>(i) + 2], v[i])) return bad("TrackKern needs five numbers");
            // Sizes and kerning amounts may be fractions in the text but are stored as 16-bit
            // integers, so -1.5 becomes -2.
            auto r = [](double x) { return static_cast<std::int16_t>(std::lround(x)); };
            out.tracks.push_back({static_cast<std::int16_t>(deg), r(v[0]), r(v[1]), r(v[2]), r(v[3])});
        }
    }
    for (const auto& p : named) {
        auto a = codes.find(p.a), b = codes.find(p.b);
        // Dropping such a pair is no error: PFM kerning pairs name their characters by one byte
        // each.
        if (a == codes.end() || b == codes.end()) continue;   // no one-byte code
        out.pairs.push_back({static_cast<std::uint8_t>(a->second), static_cast<std::uint8_t>(b->second),
                             static_cast<std::int16_t>(p.amount)});
    }
    return true;
}

std::vector<std::uint8_t> BuildPfm(const PfmSource& src) {
    // Starts with the range reversed, so the first code found sets both ends. The range may have
    // gaps; the average counts just the codes present.
    int firstChar = 255, lastChar = 0, maxWidth = 0;
    long widthSum = 0, widthCount = 0;
    for (int c = 0; c < 256; ++c) {
        const int wdt = src.widths[static_cast<std::size_t>(c)];
        if (wdt < 0) continue;
        firstChar = std::min(firstChar, c);
        lastChar = std::max(lastChar, c);
        maxWidth = std::max(maxWidth, wdt);
        widthSum += wdt;
        ++widthCount;
    }
    // With no widths at all the range becomes the single code 32, so the extent table still gets
    // one entry, of width 0.
    if (widthCount == 0) firstChar = lastChar = 32;
    const int avgWidth = widthCount ? static_cast<int>(widthSum / widthCount) : 0;
    const int ascent = src.bbox[3] > 0 ? src.bbox[3] : src.ascender;
    // The part of the bounding box height beyond the 1000-unit em: a box from -218 to 898 is 1116
    // high and gives 116.
    const int internalLeading = std::max(0, (src.bbox[3] - src.bbox[1]) - 1000);

    Out o;
    // Header, 117 bytes.
    o.u16(0x0100);                       // dfVersion
    o.u32(0);                            // dfSize, set at the end
    std::string copyright = "Made by wxr-pfmgen";
    // Padding to exactly 60 bytes keeps the fields after it at their fixed places.
    copyright.resize(60, '\0');
    for (char c : copyright) o.u8(c);    // dfCopyright
    o.u16(0x81);                         // dfType
    o.u16(10);                           // dfPoints
    o.u16(300);                          // dfVertRes
    o.u16(300);                          // dfHorizRes
    o.u16(ascent);                       // dfAscent
    o.u16(internalLeading);              // dfInternalLeading
    o.u16(196);                          // dfExternalLeading
    o.u8(src.italicAngle != 0);          // dfItalic
    o.u8(0);                             // dfUnderline
    o.u8(0);                             // dfStrikeOut
    // Only the exact word "Bold" gives 700.
    o.u16(src.weight == "Bold" ? 700 : 400);   // dfWeight
    o.u8(src.symbol ? 2 : 0);            // dfCharSet
    o.u16(0);                            // dfPixWidth
    o.u16(1000);                         // dfPixHeight
    // Bit 0 is set for proportional fonts, and the family takes the upper four bits: family 0x10
    // with varying widths gives 0x11. The mask keeps the family out of the pitch bits.
    o.u8((src.fixedPitch ? 0 : 1) | (src.family & 0xF0));   // dfPitchAndFamily
    o.u16(avgWidth);                     // dfAvgWidth
    o.u16(maxWidth);                     // dfMaxWidth
    o.u8(firstChar);                     // dfFirstChar
    o.u8(lastChar);                      // dfLastChar
    // Code 32 counted from firstChar: a font starting at 30 gives 2. For one starting at 32 or
    // above the result is 0; min keeps it from going negative.
    o.u8(32 - std::min(firstChar, 32));  // dfDefaultChar (relative to dfFirstChar)
    o.u8(32 - std::min(firstChar, 32));  // dfBreakChar
    o.u16(0);                            // dfWidthBytes
    // The position is kept because the device name comes after the fixed structures. The same
    // holds for dfFace.
    const std::size_t devicePtr = o.pos(); o.u32(0);   // dfDevice
    const std::size_t facePtr = o.pos(); o.u32(0);     // dfFace
    o.u32(0);                            // dfBitsPointer
    o.u32(0);                            // dfBitsOffset
    // Extension, 30 bytes.
    const std::size_t ext = o.pos();
    o.u16(30);                           // dfSizeFields
    // Room for the offsets, patched below relative to ext. Those that are not patched stay 0,
    // which stands for a table that is not there.
    o.zeros(28);
    // Extended text metrics, 52 bytes.
    const std::size_t etm = o.pos();
    o.put32(ext + 2, static_cast<std::uint32_t>(etm));
    o.u16(52);                           // etmSize
    o.u16(240);                          // etmPointSize (12 points in twips)
    o.u16(0);                            // etmOrientation
    o.u16(1000);                         // etmMasterHeight
    o.u16(3);                            // etmMinScale
    o.u16(1000);                         // etmMaxScale
    o.u16(1000);                         // etmMasterUnits
    o.u16(src.capHeight);
    o.u16(src.xHeight);
    o.u16(src.ascender);                 // etmLowerCaseAscent
    // AFM descenders are normally negative, while this field takes the distance below the
    // baseline: -207 is written as 207. The underline position is negated in the same way.
    o.u16(-src.descender);               // etmLowerCaseDescent
    // In tenths of a degree, so -12 is written as -120.
    o.u16(src.italicAngle * 10);         // etmSlant
    o.u16(-500); o.u16(250);             // super- and subscript offsets
    o.u16(500); o.u16(500);              // super- and subscript sizes
    o.u16(-src.underlinePosition);
    o.u16(src.underlineThickness);
    o.u16(0); o.u16(0); o.u16(0); o.u16(0);   // double underline
    o.u16(300);                          // etmStrikeOutOffset
    o.u16(src.underlineThickness);       // etmStrikeOutWidth
    o.u16(static_cast<int>(src.pairs.size()));    // etmKernPairs
    o.u16(static_cast<int>(src.tracks.size()));   // etmKernTracks
    // Texts and tables.
    o.put32(devicePtr, static_cast<std::uint32_t>(o.pos()));
    o.text("PostScript");
    o.put32(facePtr, static_cast<std::uint32_t>(o.pos()));
    o.text(src.familyName.empty() ? src.fontName : src.familyName);
    o.put32(ext + 6, static_cast<std::uint32_t>(o.pos()));   // dfExtentTable
    // One entry for every code in the range, gaps included as 0, because readers find a width at
    // index code - firstChar: with firstChar 32, code 65 is entry 33.
    for (int c = firstChar; c <= lastChar; ++c) o.u16(std::max(0, src.widths[static_cast<std::size_t>(c)]));
    o.put32(ext + 22, static_cast<std::uint32_t>(o.pos()));  // dfDriverInfo
    o.text(src.fontName);
    if (!src.pairs.empty()) {
        // Reached only with pairs present, so the offset stays 0 without them. The table is a
        // 16-bit count and then 4 bytes a pair.
        o.put32(ext + 14, static_cast<std::uint32_t>(o.pos()));
        o.u16(static_cast<int>(src.pairs.size()));
        for (const auto& p : src.pairs) {
            o.u8(p.first);
            o.u8(p.second);
            o.u16(p.amount);
        }
    }
    if (!src.tracks.empty()) {
        o.put32(ext + 18, static_cast<std::uint32_t>(o.pos()));
        o.u16(static_cast<int>(src.tracks.size()));
        // Ten bytes a track, after the count.
        for (const auto& t : src.tracks) {
            o.u16(t.degree);
            o.u16(t.minSize);
            o.u16(t.minKern);
            o.u16(t.maxSize);
            o.u16(t.maxKern);
        }
    }
    // Has to come last, when the length is final. dfSize sits at byte 2, right after the two bytes
    // of dfVersion.
    o.put32(2, static_cast<std::uint32_t>(o.pos()));
    return o.b;
}

}  // namespace wxr::pfmgen
