/*
 * Marks in the font's hint pairs where a new set starts.
 */
#include "charstring/outline_builder.h"

#include "charstring/hints.h"

namespace wxr {

// Through the shared d, a wrapping builder passes the wrapped one's count.
void OutlineBuilder::MarkHintSetStart() { AppendHintPair(*ctx_.font, 0, d.pointCount); }

}  // namespace wxr
