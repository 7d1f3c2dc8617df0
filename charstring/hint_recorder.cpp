#include "charstring/hint_recorder.h"

namespace wxr {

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
