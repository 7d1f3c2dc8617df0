// The font as a UFO holds it: what the exchange file's records turn into, before any file of
// the UFO is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wxr::ufo {

enum class PointKind { OffCurve, Line, Curve };

struct Point {
    double x = 0, y = 0;    // font units, y upwards
    PointKind kind = PointKind::Line;
    bool smooth = false;
    std::string name;       // the tag of a hint set that starts here
};

// A closed contour as a cyclic point list; its first point is the start point of the
// charstring's moveto.
struct Contour {
    std::vector<Point> points;
};

struct Component {
    std::string base;
    double dx = 0, dy = 0;
};

struct HintSet {
    std::string pointTag;
    std::vector<std::string> stems;   // "hstem POSITION WIDTH" first, then "vstem ..."
};

struct Glyph {
    std::string name;                    // the UFO glyph name (UTF-8)
    std::string postscriptName;          // set when it differs from name
    int slot = -1;
    int advance = 0;
    std::vector<std::uint32_t> unicodes;
    std::vector<Contour> contours;
    std::vector<Component> components;
    std::vector<HintSet> hintSets;
    std::string fileName;                // glyphs/NAME.glif
};

// A kern pair in font units, as kerning.plist holds it (negative brings the glyphs closer).
struct KernPair {
    std::string first, second;
    int amount = 0;
};

// fontinfo.plist: only what the exchange file gives.
struct FontInfo {
    std::optional<std::string> familyName, styleName, fullName, fontName, weight, notice, version;
    std::optional<int> versionMajor, versionMinor;
    std::optional<double> unitsPerEm;
    float matrix0 = 0.001f;                 // FontMatrix[0]
    std::optional<float> italicAngle, blueScale;
    std::optional<int> underlinePosition, underlineThickness, blueShift, blueFuzz;
    std::optional<bool> fixedPitch, forceBold;
    std::optional<std::int32_t> uniqueId;
    std::optional<int> ascender, descender, capHeight, xHeight;
    std::vector<int> blueValues, otherBlues, familyBlues, familyOtherBlues;
    std::vector<float> stemSnapH, stemSnapV;
};

struct Font {
    FontInfo info;
    std::vector<Glyph> glyphs;   // in the exchange file's order
    std::unordered_map<std::string, std::size_t> byName;   // glyph name -> index in glyphs
    std::vector<KernPair> kerning;
};

}  // namespace wxr::ufo
