// State of one charstring run, kept in the job so the builders can reach it.
#pragma once

#include <cstdint>

#include "app/glyph_table.h"

namespace wxr {

class OutlineBuilder;

struct FlexPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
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
    bool seacSeen = false;
    bool glyphMode = false;              // glyphs being converted (not subroutines)
    WholeGlyphName glyphName;            // current glyph name, as the font spells it
    OutlineBuilder* builder = nullptr;   // the one builder of the running charstring
};

}  // namespace wxr
