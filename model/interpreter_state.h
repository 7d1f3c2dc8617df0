// State of one charstring run, kept in the job so the builders can reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/glyph_table.h"

namespace wxr {

class OutlineBuilder;

struct FlexPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// The hint set of a replacement through the empty subroutine 3 with subroutines kept: the
// HintMap pairs of the stems stated after it, for its node of the glyph's replacement list.
struct InlineHintSet {
    std::size_t node = 0;
    std::vector<std::uint16_t> words;
};

struct InterpreterState {
    std::int16_t x = 0, y = 0;          // current point
    std::int16_t SidebearingX = 0;
    bool FlexActive = false;
    FlexPoint FlexPoints[9] = {};        // entries 1..8
    int flexCount = 0;
    std::int16_t TokenCounter = 0;
    bool HintSubrActive = false;
    std::int16_t pasteDepth = 0;
    bool hintSubrPasted = false;
    // A replacement through the empty subroutine 3 is the current one: the stems stated
    // from now on form its set (until the next replacement).
    bool inlineHintSet = false;
    std::vector<InlineHintSet> inlineSets;   // such sets of the glyph, subroutines kept
    bool seacSeen = false;
    bool glyphMode = false;              // glyphs being converted (not subroutines)
    WholeGlyphName glyphName;            // current glyph name, as the font spells it
    OutlineBuilder* builder = nullptr;   // the one builder of the running charstring
};

}  // namespace wxr
