// The glyph records: a finished glyph's, and the pieces the composite glyphs share.
#include "exchange/glyph_records.h"

#include <span>

#include "exchange/exchange_writer.h"
#include "exchange/tags.h"

namespace wxr {

namespace {

void WriteI16(ExchangeWriter& w, std::uint16_t t, std::int16_t v) {
    w.WriteWordRecord(t, static_cast<std::uint16_t>(v));
}

void WritePayload(ExchangeWriter& w, std::uint16_t t, std::span<const std::uint8_t> bytes) {
    w.WriteRecord(t, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
}

}  // namespace

void WriteGlyphOpening(ExchangeWriter& w, int slot, std::string_view storedName) {
    w.WriteRecordHeader(tag::GlyphBegin, 0);
    w.WriteWordRecord(tag::GlyphSlot, static_cast<std::uint16_t>(slot));
    w.WriteRecord(tag::GlyphName, storedName.data(), static_cast<std::uint16_t>(storedName.size()));
}

void WriteGlyphCode(ExchangeWriter& w, std::uint16_t code) {
    if (code == 0) return;
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char text[4] = {kHex[(code >> 12) & 15], kHex[(code >> 8) & 15], kHex[(code >> 4) & 15], kHex[code & 15]};
    w.WriteTextRecord(tag::GlyphCode, std::string_view(text, 4));
}

void WriteGlyphRecords(ExchangeWriter& w, int slot, std::string_view storedName, std::uint16_t code,
                       const FinishedGlyph& g) {
    WriteGlyphOpening(w, slot, storedName);
    if (g.empty) {
        WriteI16(w, tag::GlyphZero, 0);
        WriteI16(w, tag::Advance, g.advance);
        WriteI16(w, tag::Top, g.top);
        w.WriteRecordHeader(tag::Points, 0);
        w.WriteRecordHeader(tag::GlyphEnd, 0);
        return;
    }
    WriteGlyphCode(w, code);
    WriteI16(w, tag::Left, g.left);
    WriteI16(w, tag::TopOffset, g.topOffset);
    WriteI16(w, tag::GlyphZero, 0);
    WriteI16(w, tag::Advance, g.advance);
    WriteI16(w, tag::Top, g.top);
    w.WriteWordRecord(tag::Stem3, g.stem3);
    WritePayload(w, tag::Points, g.points);
    if (!g.hintMap.empty()) WritePayload(w, tag::HintMap, g.hintMap);
    if (!g.hhints.empty()) WritePayload(w, tag::HHints, g.hhints);
    if (!g.vhints.empty()) WritePayload(w, tag::VHints, g.vhints);
    w.WriteRecordHeader(tag::GlyphEnd, 0);
}

}  // namespace wxr
