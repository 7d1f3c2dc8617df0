// The glyph records: a finished glyph's, and the pieces the composite glyphs share.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/finished_glyph.h"

namespace wxr {

class ExchangeWriter;

// 1230, 1200 (the slot) and 1232 (the slot's stored name).
void WriteGlyphOpening(ExchangeWriter& w, int slot, std::string_view storedName);
// 1250 with the host's glyph code as four upper-case hexadecimal digits; nothing for 0.
void WriteGlyphCode(ExchangeWriter& w, std::uint16_t code);
// A composite glyph by reference: the base component in place, the accent moved.
struct CompositeReference {
    std::int16_t advance = 0;       // 1217
    std::int16_t baseLeft = 0;      // the base's box left: 1211 is 50 less
    std::uint16_t base = 0;         // the components' slots
    std::uint16_t accent = 0;
    float dx = 0, dy = 0;           // where the accent goes
};

// Every record of glyph g in slot (its stored name, its host's glyph code), 1230 to 1231.
void WriteGlyphRecords(ExchangeWriter& w, int slot, std::string_view storedName, std::uint16_t code,
                       const FinishedGlyph& g);
// Every record of the composite c in slot, 1230 to 1231, its components in 1224.
void WriteCompositeRecords(ExchangeWriter& w, int slot, std::string_view storedName, std::uint16_t code,
                           const CompositeReference& c);

}  // namespace wxr
