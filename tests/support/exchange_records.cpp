/*
 * Loads an exchange file into a flat record list, then lets tests look at it by tag, by glyph or
 * subroutine, or as decoded payloads. The grouping functions share one pass that copies each
 * item's records, so items outlive the file they came from. Tag searches instead return pointers
 * into the list they were given, which must stay alive and unchanged while those are used.
 */
#include "support/exchange_records.h"

#include <gtest/gtest.h>

#include "exchange/tags.h"

namespace wxr::test {

ExchangeFile LoadRecords(const std::string& path) {
    ExchangeFile f;
    std::string error;
    // The failure is non-fatal: the test goes on with whatever f holds.
    if (!dump::LoadExchangeFile(path, f, error)) ADD_FAILURE() << error;
    return f;
}

std::vector<std::uint16_t> Tags(const std::vector<Record>& records) {
    std::vector<std::uint16_t> t;
    for (const auto& r : records) t.push_back(r.tag);
    return t;
}

const Record* FindTag(const std::vector<Record>& records, std::uint16_t tag) {
    for (const auto& r : records)
        if (r.tag == tag) return &r;
    return nullptr;
}

std::vector<const Record*> AllWithTag(const std::vector<Record>& records, std::uint16_t tag) {
    std::vector<const Record*> out;
    for (const auto& r : records)
        if (r.tag == tag) out.push_back(&r);
    return out;
}

std::optional<std::int16_t> Item::i16(std::uint16_t tag) const {
    const Record* r = find(tag);
    // A payload of another size also gives nothing, so a malformed record looks like an absent
    // one.
    if (!r || r->payload.size() != 2) return std::nullopt;
    return I16(r->payload, 0);
}

namespace {

std::vector<Item> Items(const ExchangeFile& file, std::uint16_t begin, std::uint16_t end, bool glyph) {
    std::vector<Item> out;
    bool in = false;
    for (const auto& r : file.records) {
        // Testing begin before the push and end after it keeps both marker records in the item. A
        // begin inside an open item starts a new one, and an item without its end is still
        // returned.
        if (r.tag == begin) {
            in = true;
            out.emplace_back();
        }
        if (!in) continue;
        Item& it = out.back();
        it.records.push_back(r);
        if (glyph && r.tag == tag::GlyphName) it.name = r.payload.substr(0, r.payload.find('\0'));
        if (glyph && r.tag == tag::GlyphSlot) it.number = U16(r.payload, 0);
        if (!glyph && r.tag == tag::SubrNumber) it.number = U16(r.payload, 0);
        if (r.tag == end) in = false;
    }
    return out;
}

}  // namespace

std::vector<Item> Glyphs(const ExchangeFile& file) { return Items(file, tag::GlyphBegin, tag::GlyphEnd, true); }
std::vector<Item> Subroutines(const ExchangeFile& file) { return Items(file, tag::SubrBegin, tag::SubrEnd, false); }

const Item* GlyphNamed(const std::vector<Item>& glyphs, std::string_view name) {
    for (const auto& g : glyphs)
        if (g.name == name) return &g;
    return nullptr;
}

std::vector<OutlinePoint> PointsOf(const std::string& p) {
    std::vector<OutlinePoint> v;
    // Five bytes a point: x, y, then a flag byte. Leftover bytes are dropped, so 12 bytes give
    // points at 0 and 5.
    for (std::size_t i = 0; i + 5 <= p.size(); i += 5)
        v.push_back({I16(p, i), I16(p, i + 2), static_cast<std::uint8_t>(p[i + 4])});
    return v;
}

std::vector<Hint> HintsOf(const std::string& p) {
    std::vector<Hint> v;
    for (std::size_t i = 0; i + 4 <= p.size(); i += 4) v.push_back({I16(p, i), I16(p, i + 2)});
    return v;
}

std::vector<std::uint16_t> WordsOf(const std::string& p) {
    std::vector<std::uint16_t> v;
    for (std::size_t i = 0; i + 2 <= p.size(); i += 2) v.push_back(U16(p, i));
    return v;
}

}  // namespace wxr::test
