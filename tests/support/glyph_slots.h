// Which glyph names get a slot of the glyph-name table, worked out from the slot rules
// alone: slots 0 to 255 are the encoding, a name already in a slot keeps that slot, a new
// name takes the first free slot from 256 to the capacity, then the first free slot from 1
// to 255; .notdef and names past the last free slot get none.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/exchange_records.h"

namespace wxr::test {

// The last slot a glyph can get with the default capacity.
constexpr int kDefaultLastGlyphSlot = 640;

using EncodingNames = std::array<std::string, 256>;

// The names of codes 0 to 255 as the exchange file's encoding group gives them (empty for
// an unused code). The group itself is held against FreeType by the header test.
EncodingNames EncodingOf(const ExchangeFile& file);

// name -> slot for every name that gets one, the names looked up in CharStrings order.
// Names are compared as stored: cut to 30 characters.
std::map<std::string, int> ExpectedSlots(const EncodingNames& encoding, const std::vector<std::string>& charStrings,
                                         int lastSlot = kDefaultLastGlyphSlot);

// Holds the written glyphs to the expected slots: each name with a slot has its glyph
// records under that slot (1200), except a glyph that writes nothing (writesNothing: an
// empty glyph of width 0); a name without a slot has no records. Failures are counted and
// the first few described.
struct SlotCheck {
    long required = 0;        // names that must have records
    long beyondCapacity = 0;  // names that get no slot
    long failures = 0;
    std::vector<std::string> shown;
};
void CheckSlots(const std::string& font, const std::vector<Item>& glyphs, const std::vector<std::string>& charStrings,
                const std::map<std::string, int>& expected, const std::function<bool(const std::string&)>& writesNothing,
                SlotCheck& check);

// A name as the table stores it.
std::string StoredName(const std::string& name);

}  // namespace wxr::test
