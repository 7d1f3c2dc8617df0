// What the AFM and PFM readers keep for the kerning and font-info records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/text.h"

namespace wxr {

class NameTable;

struct KernPair {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::int16_t amount = 0;
};

struct TrackKernEntry {      // 14 bytes in the exchange file
    std::int16_t degree = 0;
    std::int16_t minSize = 0;
    float minKern = 0;
    std::int16_t maxSize = 0;
    float maxKern = 0;
};

struct AfmMetrics {
    FixedText<255> FontName, FullName, FamilyName, Weight, EncodingScheme;
    std::uint8_t IsFixedPitch = 0;
    float ItalicAngle = 0;
    std::int16_t UnderlinePosition = -32768, UnderlineThickness = -32768;
    std::int16_t FontBBox[4] = {};
    std::int16_t CapHeight = -32768, XHeight = -32768, Ascender = -32768, Descender = -32768;
    std::int16_t kernPairCount = 0;           // the number after StartKernPairs
    std::vector<KernPair> kernPairs;          // count entries, zero-filled when created
    std::int8_t trackCount = 0;
    std::vector<TrackKernEntry> tracks;
    std::int16_t charCount = 0;
    std::int16_t slotLimit = 640;
    std::int16_t storedPairCount = 0;         // pairs actually stored
};

struct PfmKernPair {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::int16_t amount = 0;
};

struct PfmKernTrack {
    std::int16_t degree = 0, minSize = 0, minAmount = 0, maxSize = 0, maxAmount = 0;
};

struct PfmMetrics {
    std::array<std::uint8_t, 117> header{};     // dfCharSet at 85, dfPitchAndFamily at 90
    std::array<std::uint8_t, 30> extension{};
    std::array<std::uint8_t, 52> extTextMetrics{};
    std::vector<PfmKernPair> pairs;             // etmKernPairs pairs
    std::vector<PfmKernTrack> tracks;
    std::uint16_t trackSize = 0;                // track table size in bytes
    std::string deviceName, faceName, driverInfo;   // at most 80 characters each

    std::uint8_t charSet() const { return header[85]; }
    std::uint8_t pitchAndFamily() const { return header[90]; }
};

// What the kerning records are written from: the companion files' data (either may be
// absent) and the name tables that map the AFM's character slots to the glyphs' slots.
struct KernSources {
    const AfmMetrics* afm = nullptr;
    const PfmMetrics* pfm = nullptr;
    const NameTable* afmNames = nullptr;
    NameTable* glyphNames = nullptr;   // its index is made again when a lookup finds it changed
};

// The kern pairs written and the file they came from: 'A' the AFM file, 'P' the PFM file,
// 0 when no pairs were chosen.
struct KernPairsWritten {
    int count = 0;
    char from = 0;
};

}  // namespace wxr
