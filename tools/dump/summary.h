// A short summary of an exchange file: its font's name and how many glyphs, subroutines,
// composites, kern pairs and hint maps it holds.
#pragma once

#include <cstddef>
#include <string>

#include "tools/dump/exchange_file.h"

namespace wxr::dump {

struct Summary {
    std::string fontName;          // the FontName record's text; empty without one
    std::size_t glyphs = 0;        // glyph groups (GlyphBegin)
    std::size_t subroutines = 0;   // kept subroutines (SubrBegin)
    std::size_t composites = 0;    // reference composites (Composite)
    std::size_t kernPairs = 0;     // KernPair records
    std::size_t trackKerns = 0;    // TrackKern records
    std::size_t hintMaps = 0;      // glyphs with a hint replacement map (HintMap)
    std::size_t records = 0;
};

Summary Summarize(const ExchangeFile& file);

// The summary as lines of "label  value" for a person, the file's path first.
std::string SummaryText(const std::string& path, const ExchangeFile& file, const Summary& s);

}  // namespace wxr::dump
