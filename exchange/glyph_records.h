// Pieces of the glyph records shared by the glyph outlines and the composite glyphs.
#pragma once

#include <cstdint>
#include <string_view>

namespace wxr {

struct ImportJob;
struct FontHeader;

// 1230, 1200 (the slot) and 1232 (the slot's stored name).
void WriteGlyphOpening(ImportJob& job, int slot);
// 1250 with the host's glyph code of the name as four upper-case hexadecimal digits;
// nothing when the host's glyph list gives 0.
void WriteGlyphCode(ImportJob& job, std::string_view name);
// The larger of the 4th and 6th BlueValues when the font has at least 3, else 700.
std::int16_t ReferenceHeight(const FontHeader& header);

}  // namespace wxr
