// State of the charstring being converted that the builders and the glyph records share
// with the interpreter. The pen, the stack and flex are the run's own (charstring_run.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/glyph_table.h"

namespace wxr {

// The hint set of a replacement through the empty subroutine 3 with subroutines kept: the
// HintMap pairs of the stems stated after it, for its node of the glyph's replacement list.
// Its words are InterpreterState::inlineWords[first, first + words).
struct InlineHintSet {
    std::size_t node = 0;
    std::size_t first = 0;
    std::size_t words = 0;
};

struct InterpreterState {
    std::int16_t sidebearingX = 0;
    // Tokens run since the latest "1 3 callothersubr": that operator sets it to -3 and every
    // token raises it by one, a "pop" holds it at -2. A callsubr that finds -2 is the call of
    // a hint replacement written inline ("subr 1 3 callothersubr pop callsubr").
    std::int16_t tokenCounter = 0;
    bool hintSubrActive = false;
    std::int16_t pasteDepth = 0;
    bool hintSubrPasted = false;
    // A replacement through the empty subroutine 3 is the current one: the stems stated
    // from now on form its set (until the next replacement).
    bool inlineHintSet = false;
    std::vector<InlineHintSet> inlineSets;   // such sets of the glyph, subroutines kept
    std::vector<std::uint16_t> inlineWords;  // their words, set after set; kept from glyph to glyph
    // The glyph in hand is a composite (an accepted seac): its run leaves the write to the
    // composite stage, which writes it with the box and hint map assembled from its parts.
    bool glyphIsComposite = false;
    bool glyphMode = false;              // glyphs being converted (not subroutines)
    WholeGlyphName glyphName;            // current glyph name, as the font spells it
};

}  // namespace wxr
