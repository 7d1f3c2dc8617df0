// Stem hints and hint replacement: the HintMap and its completion before a glyph is
// written.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "charstring/charstring_context.h"
#include "model/glyph_table.h"
#include "model/job.h"

namespace wxr {

namespace hm {  // HintMap words
constexpr std::uint16_t FirstSet = 0xF000;
constexpr std::uint16_t HHint = 0x1000;
constexpr std::uint16_t VHint = 0x1100;
}  // namespace hm

// The first entry 1..count of a stem array equal to h, or 0. Each entry is compared as one
// 32-bit word.
inline int FindHint(const std::array<Hint, kMaxHints + 1>& a, int count, Hint h) {
    const std::uint32_t key = std::bit_cast<std::uint32_t>(h);
    count = std::min(count, kMaxHints);
    for (int i = 1; i <= count; ++i)
        if (std::bit_cast<std::uint32_t>(a[static_cast<std::size_t>(i)]) == key) return i;
    return 0;
}

// Appends one pair to the HintMap; a pair that does not fit in its 1024 words is dropped.
// Inline: the builders append from their own files.
inline bool AppendHintPair(FontTables& font, std::uint16_t first, std::uint16_t second) {
    if (font.hintMapCount < 0 || font.hintMapCount + 2 > kHintMapWords) return false;
    font.hintMap[static_cast<std::size_t>(font.hintMapCount)] = first;
    font.hintMap[static_cast<std::size_t>(font.hintMapCount) + 1] = second;
    font.hintMapCount += 2;
    return true;
}

// The output point number from which a hint set that began at point count k applies,
// over the glyph's points[1..pointCount]; -1 when k is beyond the list.
int OutputPointNumber(const std::vector<OutlinePoint>& points, std::uint16_t pointCount, std::uint16_t k);

// A HintMap being finished for the records, apart from the one the glyph built (which
// stays as it is): its words and how many of them are in use.
struct HintMapWords {
    std::array<std::uint16_t, kHintMapWords> words;   // words past the count are not read
    int count = 0;

    // Appends one pair; a pair that does not fit in the 1024 words is dropped.
    bool append(std::uint16_t first, std::uint16_t second) {
        if (count < 0 || count + 2 > kHintMapWords) return false;
        words[static_cast<std::size_t>(count)] = first;
        words[static_cast<std::size_t>(count) + 1] = second;
        count += 2;
        return true;
    }
    // The words in use.
    std::span<std::uint16_t> used() { return {words.data(), static_cast<std::size_t>(std::clamp(count, 0, kHintMapWords))}; }
};

// Finishes map, the HintMap of the glyph in the scratch's points[1..pointCount] (a copy of
// the one it built), before it is written: with PasteSubrs on the markers (0, k) become
// output point numbers; with PasteSubrs off the glyph's hint-replacement list (GlyphTable
// entry `slot`) is turned into markers.
void CompleteHintMap(const CharstringContext& context, std::uint16_t pointCount, int slot, HintMapWords& map);
// Moves every set start (0, k) of the map's words but the first set's by delta points.
void ShiftSetStarts(std::span<std::uint16_t> words, int delta);
void CompleteHintMapPasted(const CharstringContext& context, std::uint16_t pointCount, HintMapWords& map);
void CompleteHintMapKept(const CharstringContext& context, std::uint16_t pointCount,
                         const std::vector<HintReplacement>& replacements, HintMapWords& map);

}  // namespace wxr
