// The stems of the charstring being converted: each kept once in the scratch's hint arrays
// (entries 1..300), and for a glyph the font's HintMap pairs that say which stems each hint
// set holds, with the sets of replacements through the empty subroutine 3. The builders
// record their stems through one of these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "charstring/charstring_context.h"
#include "charstring/hints.h"

namespace wxr {

class HintRecorder {
public:
    explicit HintRecorder(CharstringContext& context) : ctx_(context), scratch_(*context.scratch) {}

    // A new charstring: no stems yet; a glyph's HintMap starts empty too (it is read up to
    // its count only, so the words past it need no clearing).
    void StartSubr() {
        scratch_.hhintCount = 0;
        scratch_.vhintCount = 0;
    }
    void StartGlyph() {
        StartSubr();
        ctx_.font->hintMapCount = 0;
    }
    // A subroutine's stem, kept once. Returns the builder flag it sets (HasHHints or
    // HasVHints), or 0 when the stem is known already or the array is full.
    std::uint16_t SubrStem(Hint h, bool horizontal) {
        auto& arr = horizontal ? scratch_.hhints : scratch_.vhints;
        int& count = horizontal ? scratch_.hhintCount : scratch_.vhintCount;
        if (FindHint(arr, count, h) || count >= kMaxHints) return 0;
        ++count;
        arr[static_cast<std::size_t>(count)] = h;
        return horizontal ? sf::HasHHints : sf::HasVHints;
    }
    // A glyph's stem: kept once and counted, its pair appended to the HintMap where the
    // hint set in hand asks for it. Returns as SubrStem.
    std::uint16_t GlyphStem(Hint h, bool horizontal);
    // A hint replacement with subroutines pasted: the pair (0, pointCount) starts the new set.
    void MarkSetStart(std::uint16_t pointCount) { AppendHintPair(*ctx_.font, 0, pointCount); }
    // A replacement through the empty subroutine 3 with subroutines kept, node `node` of the
    // glyph's replacement list: the stems stated from now on form its set.
    void OpenInlineSet(std::size_t node);
    // A replacement through a subroutine: the stems stated from now on are no inline set's.
    void CloseInlineSet() { scratch_.cs.inlineHintSet = false; }

private:
    // Adds the pair to the newest inline set.
    void AddInlineMarker(std::uint16_t kind, std::uint16_t i);
    // One more stem in the font, for the progress window's counter.
    void CountStem() {
        ++scratch_.hintTotal;
        ++scratch_.progressRefresh;
        if (scratch_.progressRefresh > 16) {
            ctx_.progress.setNumber(ProgressControl::HintsCounter, scratch_.hintTotal);
            scratch_.progressRefresh = 16;
        }
    }

    CharstringContext& ctx_;
    CharstringScratch& scratch_;
};

}  // namespace wxr
