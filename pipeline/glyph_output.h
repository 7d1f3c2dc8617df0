// The glyph records of a finished glyph outline (the glyph builder's Write).
#pragma once

#include <cstdint>

namespace wxr {

struct ImportJob;
class OutlineBuilder;

// Writes the glyph of builder (its points in the PointBuffer, its hints in the job's arrays)
// into its GlyphNameTable slot, unless it is left out (no slot, or empty and skipped).
void WriteGlyph(ImportJob& job, OutlineBuilder& builder, std::int16_t index);

}  // namespace wxr
