// PCHARSTR of the host library: a zero-terminated text into a length-prefixed one.
#pragma once

#include "model/text.h"

namespace wxr {

// dst := the source up to its zero byte, at most 255 bytes; a cut never splits a
// UTF-8 character. A null source gives an empty text.
void PCHARSTR(FixedText<255>& dst, const char* src);

}  // namespace wxr
