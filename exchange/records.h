// The record groups of the exchange file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/language.h"
#include "model/outline.h"
#include "model/progress_sink.h"

namespace wxr {

class ExchangeWriter;
class NameTable;
struct FontHeader;
struct PfmMetrics;
struct AfmMetrics;
struct KernSources;
struct KernPairsWritten;
enum class KernChoice : std::uint8_t;

// What the font info, private, encoding and code name groups are written from.
struct HeaderSources {
    const FontHeader* header = nullptr;   // none: an empty header
    const PfmMetrics* pfm = nullptr;      // the companion files read, or none
    const AfmMetrics* afm = nullptr;
    bool hasInf = false;
    // The glyph slots' names: each encoded one gets its closing zero byte as it is written.
    NameTable* glyphNames = nullptr;
    std::string_view passThrough;         // the Private dictionary's text kept for 1115
};

// What the subroutine group is written from.
struct SubrGroupSources {
    // The SubrTable: with connections, the joins of the kept subroutines are marked in place.
    std::vector<SubrEntry>* table = nullptr;
    int lastSubr = 0;             // the last subroutine that can be called (and so kept)
    int outputCount = 0;          // the output numbers handed out
    bool paste = false;           // subroutines are pasted: no group, the stage is only shown
    bool connections = false;
    Progress progress;            // the stage text and the subroutine counter
    Language language = Language::Stored;
};

void WriteHeaderGroups(ExchangeWriter& w, const HeaderSources& sources);
void BeginGlyphGroup(ExchangeWriter& w);
void EndGlyphGroup(ExchangeWriter& w);
KernPairsWritten WriteKernPairs(ExchangeWriter& w, const KernSources& kern, KernChoice choice, float fontMatrix0);
void WriteTrackKerning(ExchangeWriter& w, const KernSources& kern);
void WriteSubrGroup(ExchangeWriter& w, const SubrGroupSources& sources);

}  // namespace wxr
