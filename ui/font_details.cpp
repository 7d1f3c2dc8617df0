// The description line and the details panel of the file dialog.
#include "ui/font_details.h"

#include <cmath>
#include <cstdio>

#include "model/font_header.h"
#include "model/utf8.h"
#include "fontprog/header_read.h"
#include "fontprog/quick_scanner.h"

namespace wxr {

namespace {

// Rounds to the given number of places. With one place -0.04 prints as "-0.0" and becomes "0.0",
// while -0.06 stays "-0.1".
std::string Decimals(double value, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, value);
    std::string s = buf;
    // A negative value that rounds to zero keeps no minus sign.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string Integer(long v) { return std::to_string(v); }

// A font's text as the screen shows it: UTF-8 as it is, other bytes read as Latin-1.
std::string Shown(std::string_view s) {
    s = UpToZero(s);
    if (IsStrictUtf8(s)) return std::string(s);
    std::string out;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Lists the values two by two, as bottom and top belong together: -15 0 700 715 gives "-15 0" and
// "700 715".
std::vector<std::string> Pairs(const std::int16_t* v, int count) {
    std::vector<std::string> out;
    for (int i = 0; i + 1 < count; i += 2) out.push_back(Integer(v[i]) + " " + Integer(v[i + 1]));
    if (count % 2 == 1) out.push_back(Integer(v[count - 1]));  // an odd value left over
    return out;
}

// The standard width comes first and is not repeated from the snap list: 50 with {50, 62} gives
// "50.0" and "62.0". A standard width of 0 is left out, and so are snap values of 0 in that case.
std::vector<std::string> Stems(float std, const float* snap, int count) {
    std::vector<std::string> out;
    if (std != 0.0f) out.push_back(OneDecimal(std));
    for (int i = 0; i < count; ++i)
        if (snap[i] != std) out.push_back(OneDecimal(snap[i]));
    return out;
}

}  // namespace

std::string OneDecimal(double value) { return Decimals(value, 1); }

FontDetails FormatFontDetails(const FontHeader& h) {
    FontDetails d;
    d.fontName = Shown(h.FontName.view());
    d.weight = Shown(h.Weight.view());
    d.version = Shown(h.version.view());
    for (int i = 0; i < 4; ++i) d.bbox[static_cast<std::size_t>(i)] = Integer(h.FontBBox[i]);
    // UniqueID2 takes precedence when it is set; if both are 0 the field stays blank.
    std::int32_t uid = h.UniqueID2 != 0 ? h.UniqueID2 : h.UniqueID;
    if (uid != 0) d.uniqueId = Integer(uid);
    d.italicAngle = OneDecimal(h.ItalicAngle);
    d.fixedPitch = h.isFixedPitch != 0;
    d.forceBold = h.ForceBold != 0;
    d.standardEncoding = h.standardEncodingMark != 0;
    if (h.BlueScale != 0.0f) d.blueScale = Decimals(h.BlueScale, 5);
    if (h.BlueShift != 0.0f) d.blueShift = OneDecimal(h.BlueShift);
    // Unlike the two values above, a fuzz of 0 is shown: absence has its own mark here.
    if (h.BlueFuzz != kNotGiven) d.blueFuzz = Integer(h.BlueFuzz);
    // The counts are capped before the arrays are read, so a larger count in the header cannot
    // lead past these limits.
    d.blueValues = Pairs(h.BlueValues, std::min<int>(h.BlueValuesCount, 14));
    d.otherBlues = Pairs(h.OtherBlues, std::min<int>(h.OtherBluesCount, 10));
    d.stdHW = Stems(h.StdHW, h.StemSnapH, std::min<int>(h.StemSnapHCount, 12));
    d.stdVW = Stems(h.StdVW, h.StemSnapV, std::min<int>(h.StemSnapVCount, 12));
    return d;
}

// Walks through the tokens until a string directly follows /FullName. The depth of braces and
// brackets is tracked so that numbers and operators inside procedures and arrays are not acted on.
std::string DescribeFontFile(std::string_view path) {
    QuickScanner q;
    if (!q.OpenQuickScan(path)) return std::string(kNotType1Description);
    int depth = 0;
    bool afterFullName = false;
    std::int32_t lastNumber = 0;
    for (;;) {
        std::int16_t t = q.ScanToken();
        if (t == qs::End) return {};
        if (t == qs::LBrace || t == qs::LBracket) {
            ++depth;
            afterFullName = false;
            continue;
        }
        if (t == qs::RBrace || t == qs::RBracket) {
            if (depth > 0) --depth;
            afterFullName = false;
            continue;
        }
        if (t == qs::String) {
            if (afterFullName) return Shown(q.String());
            continue;
        }
        std::string_view w = q.Word();
        // Any other word clears the mark again, so only the string right after the name is taken.
        afterFullName = w == "/FullName";
        // The glyph and subroutine data start here, and the search ends without a name.
        if (w == "/CharStrings" || w == "/Subrs") return {};
        if (depth != 0) continue;
        std::int32_t n = 0;
        if (q.ScanNumber(n)) {
            // Kept because the number before "-|" is the length of the binary data that follows.
            // Those bytes must be skipped, or they would be scanned as tokens.
            lastNumber = n;
        } else if (w == "-|") {
            if (lastNumber > 0) q.ReadCharstringBytes(lastNumber);
        } else if (w == "eexec") {
            // A PFA's encrypted part is hexadecimal text: nothing more to find there.
            if (!q.IsPfb()) return {};
            // In a PFB the scan goes on in the second segment.
            q.SelectSegment(2);
        }
    }
}

bool ReadFontDetails(const ReadingSettings& settings, Diagnostics& diag, FontHeader* header, std::string_view path,
                     FontDetails& details, std::string& fullName) {
    // A job without the application's header reads into one of its own.
    FontHeader own;
    FontHeader& h = header != nullptr ? *header : own;
    h.clear();
    bool ok = ReadFontHeaderOnly(settings, diag, path, h);
    if (ok) {
        details = FormatFontDetails(h);
        fullName = Shown(h.FullName.view());
    } else {
        details = FontDetails{};
        fullName.clear();
    }
    h.clear();
    return ok;
}

}  // namespace wxr
