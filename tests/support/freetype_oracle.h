// FreeType as an independent oracle: what another reader sees in a Type 1 font.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TYPE1_TABLES_H

namespace wxr::test {

struct FtPoint {
    long x = 0;
    long y = 0;
    bool onCurve = true;   // false: a cubic control point
    bool operator==(const FtPoint&) const = default;
};

// An unhinted outline in font units (y upwards, as FreeType gives it).
struct FtOutline {
    std::vector<FtPoint> points;
    std::vector<int> contourEnds;   // index of each contour's last point
    long advance = 0;               // horizontal advance in font units
    long xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // control box
    // The points of contour c.
    std::vector<FtPoint> contour(std::size_t c) const;
};

// One part of a seac composite: the glyph and its offset in font units.
struct FtComponent {
    std::string name;
    int dx = 0, dy = 0;
};

class FtFont {
public:
    // nullptr when FreeType cannot load the file (error tells why).
    static std::unique_ptr<FtFont> Open(const std::string& path, std::string* error = nullptr);
    static std::unique_ptr<FtFont> FromMemory(std::string bytes, std::string* error = nullptr);
    ~FtFont();
    FtFont(const FtFont&) = delete;
    FtFont& operator=(const FtFont&) = delete;

    long glyphCount() const;
    std::vector<std::string> glyphNames() const;   // in CharStrings order
    bool hasGlyph(std::string_view name) const;
    // The glyph's outline, unscaled and unhinted; false when FreeType cannot load it.
    bool outline(std::string_view name, FtOutline& out) const;
    // Whether FreeType builds the glyph from two others (seac).
    bool isComposite(std::string_view name) const;
    // The two parts of a seac glyph, base then accent; false when the glyph is none.
    bool components(std::string_view name, FtComponent& base, FtComponent& accent) const;
    bool fontInfo(PS_FontInfoRec& info) const;
    bool privateDict(PS_PrivateRec& priv) const;
    std::string postscriptName() const;
    FT_Face face() const { return face_; }

private:
    FtFont() = default;
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    std::string memory_;   // the font bytes for FromMemory
};

}  // namespace wxr::test
