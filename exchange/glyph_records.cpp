// The glyph records: a finished glyph's, and the pieces the composite glyphs share.
#include "exchange/glyph_records.h"

#include <cstring>
#include <span>

#include "exchange/exchange_writer.h"
#include "exchange/tags.h"
#include "model/le_bytes.h"

namespace wxr {

namespace {

void WriteI16(ExchangeWriter& w, std::uint16_t t, std::int16_t v) {
    w.WriteWordRecord(t, static_cast<std::uint16_t>(v));
}

// A stored name this long or shorter is written with the records around it in one piece.
constexpr std::size_t kShortName = 64;

// The head of a record of length n (below the long form's limits) at p; returns its end.
std::uint8_t* PutRecordHead(std::uint8_t* p, std::uint16_t t, std::uint16_t n) {
    PutU16(p, t);
    PutU16(p + 2, n);
    return p + 4;
}

// A record of one 16-bit word at p; returns its end.
std::uint8_t* PutWordRecord(std::uint8_t* p, std::uint16_t t, std::uint16_t v) {
    p = PutRecordHead(p, t, 2);
    PutU16(p, v);
    return p + 2;
}

void WritePayload(ExchangeWriter& w, std::uint16_t t, std::span<const std::uint8_t> bytes) {
    w.WriteRecord(t, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
}

}  // namespace

void WriteGlyphOpening(ExchangeWriter& w, int slot, std::string_view storedName) {
    // The three records in one write: a stored name is a few dozen bytes at most.
    if (storedName.size() <= kShortName) {
        std::uint8_t b[14 + kShortName];
        std::uint8_t* p = PutRecordHead(b, tag::GlyphBegin, 0);
        p = PutWordRecord(p, tag::GlyphSlot, static_cast<std::uint16_t>(slot));
        p = PutRecordHead(p, tag::GlyphName, static_cast<std::uint16_t>(storedName.size()));
        if (!storedName.empty()) std::memcpy(p, storedName.data(), storedName.size());
        w.Write(b, static_cast<std::size_t>(p - b) + storedName.size());
        return;
    }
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
    // The six word records in one write.
    std::uint8_t b[6 * 6];
    std::uint8_t* p = PutWordRecord(b, tag::Left, static_cast<std::uint16_t>(g.left));
    p = PutWordRecord(p, tag::TopOffset, static_cast<std::uint16_t>(g.topOffset));
    p = PutWordRecord(p, tag::GlyphZero, 0);
    p = PutWordRecord(p, tag::Advance, static_cast<std::uint16_t>(g.advance));
    p = PutWordRecord(p, tag::Top, static_cast<std::uint16_t>(g.top));
    PutWordRecord(p, tag::Stem3, g.stem3);
    w.Write(b, sizeof b);
    WritePayload(w, tag::Points, g.points);
    if (!g.hintMap.empty()) WritePayload(w, tag::HintMap, g.hintMap);
    if (!g.hhints.empty()) WritePayload(w, tag::HHints, g.hhints);
    if (!g.vhints.empty()) WritePayload(w, tag::VHints, g.vhints);
    w.WriteRecordHeader(tag::GlyphEnd, 0);
}

void WriteCompositeRecords(ExchangeWriter& w, int slot, std::string_view storedName, std::uint16_t code,
                           const CompositeReference& c) {
    WriteGlyphOpening(w, slot, storedName);
    WriteGlyphCode(w, code);
    WriteI16(w, tag::GlyphZero, 0);
    WriteI16(w, tag::Advance, c.advance);
    WriteI16(w, tag::Top, 0);
    WriteI16(w, tag::TopOffset, -700);
    WriteI16(w, tag::Left, static_cast<std::int16_t>(c.baseLeft - 50));
    w.WriteRecordHeader(tag::Points, 0);
    // Each component: its matrix (identity), its offset and its slot.
    LeBytes b;
    b.f32(1.0f); b.f32(0.0f); b.f32(1.0f); b.f32(0.0f); b.f32(0.0f); b.f32(0.0f);
    b.u16(c.base);
    b.f32(1.0f); b.f32(0.0f); b.f32(1.0f); b.f32(0.0f); b.f32(c.dx); b.f32(c.dy);
    b.u16(c.accent);
    w.WriteRecord(tag::Composite, b.data(), static_cast<std::uint16_t>(b.size()));
    w.WriteRecordHeader(tag::GlyphEnd, 0);
}

}  // namespace wxr
