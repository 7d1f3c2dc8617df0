// Pieces of the glyph records shared by the glyph outlines and the composite glyphs.
#include <algorithm>
#include <utility>
#include <vector>

#include "exchange/exchange_writer.h"
#include "model/job.h"
#include "exchange/glyph_records.h"
#include "model/le_bytes.h"
#include "exchange/tags.h"

namespace wxr {

void WriteGlyphOpening(ImportJob& job, int slot) {
    ExchangeWriter& w = JobWriter(job);
    const GlyphName& name = std::as_const(*job.tables.glyphNames)[static_cast<std::size_t>(slot)];
    w.WriteRecordHeader(tag::GlyphBegin, 0);
    ++job.outcome.glyphsWritten;
    w.WriteWordRecord(tag::GlyphSlot, static_cast<std::uint16_t>(slot));
    w.WriteRecord(tag::GlyphName, name.data, name.len);
}

void WriteGlyphCode(ImportJob& job, std::string_view name) {
    const std::uint16_t code = job.tables.ugl2psIndex.find(job.tables.ugl2ps, name);
    if (code == 0) return;
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char text[4] = {kHex[(code >> 12) & 15], kHex[(code >> 8) & 15], kHex[(code >> 4) & 15], kHex[code & 15]};
    JobWriter(job).WriteTextRecord(tag::GlyphCode, std::string_view(text, 4));
}

std::int16_t ReferenceHeight(const FontHeader& h) {
    if (h.BlueValuesCount >= 3) return std::max(h.BlueValues[3], h.BlueValues[5]);
    return 700;
}

}  // namespace wxr
