// Reading an exchange file's records in tests: the whole list, per glyph, per subroutine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/outline.h"
#include "tools/dump/exchange_file.h"
#include "tools/dump/svg.h"

namespace wxr::test {

using dump::ExchangeFile;
using dump::F32;
using dump::I16;
using dump::I32;
using dump::Record;
using dump::U16;

// The records of the file (a test failure when it cannot be read to its end record).
ExchangeFile LoadRecords(const std::string& path);

// The tags in file order.
std::vector<std::uint16_t> Tags(const std::vector<Record>& records);
// The first record with this tag, or nothing.
const Record* FindTag(const std::vector<Record>& records, std::uint16_t tag);
std::vector<const Record*> AllWithTag(const std::vector<Record>& records, std::uint16_t tag);

// The records of one glyph (1230 to 1231) or one subroutine (1305 to 1306), both included.
struct Item {
    std::string name;                  // glyph: the stored name up to its zero byte
    int number = -1;                   // glyph: slot (1200); subroutine: output number (1300)
    std::vector<Record> records;
    const Record* find(std::uint16_t tag) const { return FindTag(records, tag); }
    // A two-byte value of the item, or nothing when the record is absent.
    std::optional<std::int16_t> i16(std::uint16_t tag) const;
};
std::vector<Item> Glyphs(const ExchangeFile& file);
std::vector<Item> Subroutines(const ExchangeFile& file);
// The glyph of that name, or nullptr.
const Item* GlyphNamed(const std::vector<Item>& glyphs, std::string_view name);

// Payload decoders.
std::vector<OutlinePoint> PointsOf(const std::string& payload);
std::vector<Hint> HintsOf(const std::string& payload);
std::vector<std::uint16_t> WordsOf(const std::string& payload);

}  // namespace wxr::test
