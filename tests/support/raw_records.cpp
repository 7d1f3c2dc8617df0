/*
 * Walks tagged, length-prefixed little-endian records and copies each payload out together with
 * its offset, checking every length against the bytes left before it copies.
 */
#include "support/raw_records.h"

#include <cstring>

namespace wxr::test {

float RawRecord::f32(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(data[at + static_cast<std::size_t>(i)]);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

std::vector<RawRecord> ParseRecords(const std::string& bytes, std::size_t from, std::size_t* end) {
    std::vector<RawRecord> out;
    std::size_t p = from;
    auto u8 = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    while (p + 4 <= bytes.size()) {
        const std::uint16_t tag = static_cast<std::uint16_t>(u8(p) | (u8(p + 1) << 8));
        std::size_t len = u8(p + 2) | (u8(p + 3) << 8), head = 4;
        // Tags from 0xF000 up carry two more length bytes, the high half: 01 00 02 00 gives
        // 0x20001.
        if (tag >= 0xF000) {
            if (p + 6 > bytes.size()) break;
            len |= (static_cast<std::size_t>(u8(p + 4)) << 16) | (static_cast<std::size_t>(u8(p + 5)) << 24);
            head = 6;
        }
        if (p + head + len > bytes.size()) break;
        out.push_back({tag, bytes.substr(p + head, len), p + head});
        p += head + len;
    }
    // When a record is cut short, this is where that record starts.
    if (end) *end = p;
    return out;
}

}  // namespace wxr::test
