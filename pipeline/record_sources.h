// What the record groups of exchange/ are written from, as the job holds it.
#pragma once

#include "exchange/records.h"

namespace wxr {

struct ImportJob;

// The font header, the companion files read, the glyph slots' names and the Private
// dictionary's pass-through text.
HeaderSources HeaderSourcesOf(ImportJob& job);
// The SubrTable and its output numbers, the font's choices, the progress window.
SubrGroupSources SubrGroupSourcesOf(ImportJob& job);

}  // namespace wxr
