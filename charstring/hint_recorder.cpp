#include "charstring/hint_recorder.h"

namespace wxr {

std::uint16_t HintRecorder::GlyphStem(Hint h, bool horizontal) {
    FontTables& font = *ctx_.font;
    auto& arr = horizontal ? scratch_.hhints : scratch_.vhints;
    int& count = horizontal ? scratch_.hhintCount : scratch_.vhintCount;
    const std::uint16_t marker = horizontal ? hm::HHint : hm::VHint;
    const bool active = scratch_.cs.hintSubrActive;
    const bool paste = ctx_.policy->pasteSubrs;
    // Stems stated after a replacement through the empty subroutine 3 form its set: every
    // one of them, also one the glyph already has, belongs to it.
    const bool inlineSet = scratch_.cs.inlineHintSet && !active;
    if (int i = FindHint(arr, count, h)) {
        if ((active || inlineSet) && paste) AppendHintPair(font, marker, static_cast<std::uint16_t>(i));
        else if (inlineSet) AddInlineMarker(marker, static_cast<std::uint16_t>(i));
        return 0;
    }
    if (count >= kMaxHints) return 0;   // the array is full: the hint is dropped
    if (!active && !inlineSet && scratch_.hhintCount == 0 && scratch_.vhintCount == 0)
        AppendHintPair(font, 0, hm::FirstSet);
    ++count;
    arr[static_cast<std::size_t>(count)] = h;
    if (inlineSet && !paste) AddInlineMarker(marker, static_cast<std::uint16_t>(count));
    else if (!active || paste) AppendHintPair(font, marker, static_cast<std::uint16_t>(count));
    CountStem();
    return horizontal ? sf::HasHHints : sf::HasVHints;
}

void HintRecorder::AddInlineMarker(std::uint16_t kind, std::uint16_t i) {
    InterpreterState& cs = scratch_.cs;
    // The newest set's words are the last ones of the list; a set never holds more pairs
    // than the HintMap.
    if (cs.inlineSets.empty() || cs.inlineSets.back().words + 2 > static_cast<std::size_t>(kHintMapWords)) return;
    cs.inlineWords.push_back(kind);
    cs.inlineWords.push_back(i);
    cs.inlineSets.back().words += 2;
}

void HintRecorder::OpenInlineSet(std::size_t node) {
    InterpreterState& cs = scratch_.cs;
    if (cs.inlineSets.empty()) cs.inlineWords.clear();   // the first set of the run
    cs.inlineSets.push_back(InlineHintSet{node, cs.inlineWords.size(), 0});
    cs.inlineHintSet = true;
}

}  // namespace wxr
