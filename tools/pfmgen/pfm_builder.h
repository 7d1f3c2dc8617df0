// Builds a Windows printer font metrics file (dfType 0x81) from AFM-like text:
// widths, pair kerning and track kerning. Used for the bundled sample font and by
// tests that need a well-formed PFM file to start from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wxr::pfmgen {

struct PfmSource {
    std::string fontName, familyName, weight;
    bool fixedPitch = false;
    bool symbol = false;              // dfCharSet 2 instead of 0
    int family = 0x10;                // the Windows family class bits (0x10 roman, 0x20 swiss, ...)
    int italicAngle = 0;
    int ascender = 0, descender = 0, capHeight = 0, xHeight = 0;
    int underlinePosition = -100, underlineThickness = 50;
    int bbox[4] = {0, 0, 0, 0};
    std::vector<int> widths = std::vector<int>(256, -1);   // by code; -1 for none
    struct Pair { std::uint8_t first, second; std::int16_t amount; };
    std::vector<Pair> pairs;
    struct Track { std::int16_t degree, minSize, minKern, maxSize, maxKern; };
    std::vector<Track> tracks;
};

// Reads the AFM-like text: FontName, FamilyName, Weight, IsFixedPitch, ItalicAngle,
// Ascender, Descender, CapHeight, XHeight, Underline values, FontBBox, the character
// metrics "C code ; WX width ; N name ;", "KPX name name amount" (names must have a
// code from 0 to 255, others are dropped) and "TrackKern degree min kern max kern"
// (kern values rounded to integers). Returns false with a reason on a malformed line.
bool ParseAfmText(std::string_view text, PfmSource& out, std::string& reason);

// The bytes of the PFM file.
std::vector<std::uint8_t> BuildPfm(const PfmSource& src);

}  // namespace wxr::pfmgen
