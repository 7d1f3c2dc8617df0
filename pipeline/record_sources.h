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
// The companion files' kerning and the name tables that map it to glyph slots.
KernSources KernSourcesOf(const ImportJob& job);
// Both kerning groups in the job's exchange file; the pairs' count and source go to the
// job's outcome.
void WriteJobKerning(ImportJob& job);

}  // namespace wxr
