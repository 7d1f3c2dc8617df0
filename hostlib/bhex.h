// BHEX of the host library: called once at start with a 256-byte scratch buffer and
// the value 1; it has no effect the filter relies on.
#pragma once

#include <cstdint>

namespace wxr {

// Leaves the buffer untouched and returns 0.
std::int16_t BHEX(std::uint8_t (&scratch)[256], std::int16_t value);

}  // namespace wxr
