// A little-endian byte buffer for record payloads.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "charstring/outline.h"

namespace wxr {

class LeBytes {
public:
    void reserve(std::size_t n) { b_.reserve(n); }
    void u16(std::uint16_t v) {
        b_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        b_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void f32(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int i = 0; i < 4; ++i) b_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void point(const OutlinePoint& p) {
        i16(p.x);
        i16(p.y);
        b_.push_back(p.type);
    }
    const std::uint8_t* data() const { return b_.data(); }
    std::size_t size() const { return b_.size(); }

private:
    std::vector<std::uint8_t> b_;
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
