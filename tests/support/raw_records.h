// Records of an exchange file read straight from its bytes, for tests that look at
// payload bytes and offsets themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wxr::test {

struct RawRecord {
    std::uint16_t tag = 0;
    std::string data;   // the payload
    std::size_t offset = 0;   // where the payload begins in the bytes
    int i16(std::size_t at = 0) const { return static_cast<std::int16_t>(u16(at)); }
    int u16(std::size_t at = 0) const {
        return static_cast<std::uint8_t>(data[at]) | (static_cast<std::uint8_t>(data[at + 1]) << 8);
    }
    float f32(std::size_t at) const;
};

// The records from offset `from` (16 after a file header, 0 for a bare record stream),
// both header forms; stops before a record that runs past the end. `end` (when given)
// receives the offset after the last whole record.
std::vector<RawRecord> ParseRecords(const std::string& bytes, std::size_t from, std::size_t* end = nullptr);

}  // namespace wxr::test
