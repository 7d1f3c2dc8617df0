// The font-wide values of one font program, cleared at the start of every job.
#pragma once

#include <cstdint>

#include "model/text.h"

namespace wxr {

constexpr std::int16_t kNotGiven = -32768;

struct FontHeader {
    FixedText<255> version;
    FixedText<255> Notice;
    FixedText<255> FullName;
    FixedText<255> FamilyName;
    FixedText<255> Weight;
    float ItalicAngle = 0;
    std::uint8_t isFixedPitch = 0;
    float UnderlinePosition = 0;
    float UnderlineThickness = 0;
    FixedText<255> FontName;   // with its closing zero byte appended
    std::int16_t PaintType = 0;
    float FontMatrix[6] = {};
    std::int16_t FontBBox[4] = {};  // x min, y min, x max, y max
    std::int32_t UniqueID = 0;
    std::uint8_t StemSnapHCount = 0, StemSnapVCount = 0, BlueValuesCount = 0, OtherBluesCount = 0,
                 FamilyBluesCount = 0, FamilyOtherBluesCount = 0;
    std::int16_t BlueValues[14] = {};
    std::int16_t OtherBlues[10] = {};
    std::int16_t FamilyBlues[14] = {};
    std::int16_t FamilyOtherBlues[10] = {};
    float BlueScale = 0;
    float BlueShift = 0;
    std::int16_t BlueFuzz = 0;
    float StdHW = 0;
    float StdVW = 0;
    float StemSnapH[12] = {};
    float StemSnapV[12] = {};
    std::uint8_t ForceBold = 0;
    std::int32_t UniqueID2 = 0;
    FixedText<255> reserved1;
    FixedText<255> reserved2;
    std::int16_t VPTypefaceID = 0;
    std::int16_t PCLTypefaceID = 0;
    FixedText<255> PCLSymbolSet;
    std::int16_t Pi = 0;
    std::int16_t Serif = 0;
    // File dialog only: the font names the standard encoding.
    std::uint8_t standardEncodingMark = 0;

    void clear() { *this = FontHeader{}; }
};

}  // namespace wxr
