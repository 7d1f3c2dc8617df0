// The glyph records of a finished glyph outline (the glyph builder's Write).
#pragma once

#include <cstdint>

#include "charstring/finished_glyph.h"
#include "charstring/geometry.h"

namespace wxr {

struct ImportJob;
class OutlineBuilder;

// Writes the glyph of builder (its points in the PointBuffer, its hints in the job's arrays)
// into its GlyphNameTable slot, unless it is left out (no slot, or empty and skipped): the
// outline is finished into a FinishedGlyph, kept in the slot's GlyphTable entry and written.
// startSlot: the slot the glyph's name was given when its builder started it (the name and
// the table unchanged since), or kSlotToLookUp to look the name up here.
inline constexpr int kSlotToLookUp = -2;
void WriteGlyph(ImportJob& job, OutlineBuilder& builder, std::int16_t index, int startSlot = kSlotToLookUp);

// The job's kept subroutines as the geometry reads them; with glyphRun (glyphs are being
// converted), with the font's index by output number and its kept boxes.
SubrOutlines SubrOutlinesOf(const ImportJob& job, bool glyphRun);
// The font's values that its finished glyphs take.
FinishRules FinishRulesOf(const ImportJob& job);

}  // namespace wxr
