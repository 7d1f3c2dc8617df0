// A little-endian byte buffer for record payloads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "charstring/outline.h"

namespace wxr {

class LeBytes {
public:
    void reserve(std::size_t n) {
        if (b_.size() < n) b_.resize(n);
    }
    void u16(std::uint16_t v) {
        std::uint8_t* p = grow(2);
        p[0] = static_cast<std::uint8_t>(v & 0xFF);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void f32(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        std::uint8_t* p = grow(4);
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
    void point(const OutlinePoint& o) {
        std::uint8_t* p = grow(5);
        const auto x = static_cast<std::uint16_t>(o.x), y = static_cast<std::uint16_t>(o.y);
        p[0] = static_cast<std::uint8_t>(x & 0xFF);
        p[1] = static_cast<std::uint8_t>(x >> 8);
        p[2] = static_cast<std::uint8_t>(y & 0xFF);
        p[3] = static_cast<std::uint8_t>(y >> 8);
        p[4] = o.type;
    }
    const std::uint8_t* data() const { return b_.data(); }
    std::size_t size() const { return used_; }

private:
    // n more bytes at the end. The storage at least doubles when it is outgrown, so
    // appending stays linear, and a write within it is only a bounds check.
    std::uint8_t* grow(std::size_t n) {
        const std::size_t at = used_;
        if (b_.size() < at + n) b_.resize(std::max<std::size_t>(64, 2 * (at + n)));
        used_ = at + n;
        return b_.data() + at;
    }
    std::vector<std::uint8_t> b_;   // bytes past used_ are spare room
    std::size_t used_ = 0;
};

// Reads a little-endian outline point from 5 bytes.
inline OutlinePoint PointFromBytes(const std::uint8_t* p) {
    OutlinePoint o;
    o.x = static_cast<std::int16_t>(p[0] | (p[1] << 8));
    o.y = static_cast<std::int16_t>(p[2] | (p[3] << 8));
    o.type = p[4];
    return o;
}

inline std::uint16_t U16FromBytes(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace wxr
