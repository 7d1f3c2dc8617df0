// The language of the texts the filter shows: the stored texts of the string table as
// they stand, or the English catalogue. Chosen once when the program starts.
#pragma once

#include <cstdint>

namespace wxr {

enum class Language : std::uint8_t {
    Stored,    // the string table's own texts (mostly Russian)
    English,   // the English catalogue, the stored text where it has none
};

}  // namespace wxr
