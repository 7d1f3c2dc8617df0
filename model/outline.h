// Outline points, stem hints and subroutine entries shared by the conversion stages.
#pragma once

#include <cstdint>
#include <vector>

namespace wxr {

// One point of an outline: 5 bytes in the exchange file (i16 x, i16 y, u8 type).
struct OutlinePoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint8_t type = 0;
};

namespace pt {
constexpr std::uint8_t Line = 0;
constexpr std::uint8_t Move = 16;
constexpr std::uint8_t Control1 = 65;
constexpr std::uint8_t Control2 = 66;
constexpr std::uint8_t CurveEnd = 67;
constexpr std::uint8_t Call = 80;
constexpr std::uint8_t Deleted = 255;
constexpr std::uint8_t Smooth = 4;          // added by the connection marking
constexpr std::uint8_t SmoothAxis = 8;      // smooth with a horizontal or vertical tangent
}  // namespace pt

// A stem hint: the two operands of the stem operator.
struct Hint {
    std::int16_t pos = 0;
    std::int16_t width = 0;
    bool operator==(const Hint&) const = default;
};

namespace sf {  // SubrEntry and builder flags
constexpr std::uint16_t Draws = 1;
constexpr std::uint16_t StdSubr = 2;
constexpr std::uint16_t LeadingMoveto = 8;
constexpr std::uint16_t HintCallee = 16;
constexpr std::uint16_t HasWidth = 32;
constexpr std::uint16_t ForwardCall = 64;
constexpr std::uint16_t HasVHints = 256;
constexpr std::uint16_t HasHHints = 512;
constexpr std::uint16_t HasVStem3 = 1024;
constexpr std::uint16_t HasHStem3 = 2048;
constexpr std::uint16_t HintSubr = 8192;
constexpr std::uint16_t StdHintSubr = 16384;
constexpr std::uint16_t Resolved = 32768;
}  // namespace sf

// One subroutine of the font. While subroutines are pasted, `charstring` holds its
// decrypted bytes; once converted on its own, `points` holds its outline, y negated.
struct SubrEntry {
    std::int16_t dx = 0;
    std::int16_t dy = 0;   // negated
    std::int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;  // y values negated
    std::uint16_t length = 0;
    std::uint16_t flags = 0;
    std::uint16_t firstCall = 0;
    std::uint8_t callCount = 0;
    std::uint16_t outputNumber = 0;
    std::uint16_t pointCount = 0;
    std::int16_t width = 0;
    std::int16_t sidebearing = 0;
    std::vector<std::uint8_t> charstring;
    std::vector<OutlinePoint> points;
    std::vector<Hint> vhints;
    std::vector<Hint> hhints;
    std::uint8_t processed = 0;
    // Running it replaces hints through the empty standard subroutine 3: the stems its
    // caller states after the call form the new hint set.
    bool replacesHintsInline = false;
};

// A glyph that ended in an accepted seac, recorded for the composite stage.
struct SeacRecord {
    std::int16_t asb = 0, adx = 0, ady = 0, baseCode = 0, accentCode = 0, slot = 0;
};

}  // namespace wxr
