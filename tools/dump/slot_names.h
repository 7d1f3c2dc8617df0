// The glyph names of an exchange file by slot, taken from each glyph's slot and name records,
// so that records that refer to slots (kern pairs) can name their glyphs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/dump/exchange_file.h"

namespace wxr::dump {

class SlotNames {
public:
    // One pass over the records; the names stay views into the file's payloads.
    explicit SlotNames(const ExchangeFile& file);
    // The name of the glyph in that slot; empty when no glyph of the file holds it (the
    // first glyph of a slot given twice keeps it).
    std::string_view operator()(std::uint16_t slot) const {
        return slot < names_.size() ? names_[slot] : std::string_view();
    }

private:
    std::vector<std::string_view> names_;
};

}  // namespace wxr::dump
