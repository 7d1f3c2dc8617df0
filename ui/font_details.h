// What the file dialog shows about a font before it is imported: the one-line
// description (the font's full name) and the values of the details panel.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "fontprog/font_reader.h"
#include "model/font_header.h"
#include "model/status.h"

namespace wxr {

constexpr std::string_view kNotType1Description = "Not a Type 1 Font";   // description line
constexpr std::string_view kNotType1Details = "Not a Type 1 font";       // with the panel open

// The details panel's values as they are shown; an empty text shows as a blank.
struct FontDetails {
    std::string fontName;                 // 200
    std::string weight;                   // 201
    std::string italicAngle;              // 202
    std::string version;                  // 204
    std::string uniqueId;                 // 205
    std::string blueScale;                // 211
    std::string blueShift;                // 212
    std::string blueFuzz;                 // 213
    std::array<std::string, 4> bbox;      // 220..223: left, bottom, right, top
    bool fixedPitch = false;              // 203
    bool forceBold = false;               // 206
    bool standardEncoding = false;        // 214
    std::vector<std::string> stdHW;       // 207
    std::vector<std::string> stdVW;       // 208
    std::vector<std::string> blueValues;  // 209
    std::vector<std::string> otherBlues;  // 210
};

FontDetails FormatFontDetails(const FontHeader& header);

// A value with one decimal; one that rounds to -0.0 reads 0.0.
std::string OneDecimal(double value);

// The quick scan for the description line: the font's FullName, "Not a Type 1 Font"
// for a file that is no Type 1 font program, empty when the font names none.
std::string DescribeFontFile(std::string_view path);

// Reads the font dictionary of path into header (cleared before and after; none: a header
// of its own) for the panel, with a reading of settings, its failure in diag. False when
// the file is no readable Type 1 font.
bool ReadFontDetails(const ReadingSettings& settings, Diagnostics& diag, FontHeader* header, std::string_view path,
                     FontDetails& details, std::string& fullName);

}  // namespace wxr
