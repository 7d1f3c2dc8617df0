// Little-endian bytes: the one place numbers are stored into and read from them, and a
// byte buffer for record payloads.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "model/outline.h"

namespace wxr {

// Stores v in its 2 little-endian bytes at p.
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Stores v in its 4 little-endian bytes at p.
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// Stores the bits of f in 4 little-endian bytes at p.
inline void PutF32(std::uint8_t* p, float f) {
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    PutU32(p, v);
}

// Stores an outline point in its 5 little-endian bytes at p; returns the byte after them.
inline std::uint8_t* PutPoint(std::uint8_t* p, const OutlinePoint& o) {
    const auto x = static_cast<std::uint16_t>(o.x), y = static_cast<std::uint16_t>(o.y);
    p[0] = static_cast<std::uint8_t>(x & 0xFF);
    p[1] = static_cast<std::uint8_t>(x >> 8);
    p[2] = static_cast<std::uint8_t>(y & 0xFF);
    p[3] = static_cast<std::uint8_t>(y >> 8);
    p[4] = o.type;
    return p + 5;
}

// PutPoint without byte shuffling: a point in memory is its 5 bytes already where the
// machine is little-endian.
inline std::uint8_t* StorePoint(std::uint8_t* p, const OutlinePoint& o) {
    static_assert(offsetof(OutlinePoint, y) == 2 && offsetof(OutlinePoint, type) == 4);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &o, 5);
        return p + 5;
    } else {
        return PutPoint(p, o);
    }
}

class LeBytes {
public:
    LeBytes() = default;
    LeBytes(const LeBytes&) = delete;
    LeBytes& operator=(const LeBytes&) = delete;
    void reserve(std::size_t n) {
        if (n > cap_) regrow(n);
    }
    void u16(std::uint16_t v) { PutU16(grow(2), v); }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void f32(float v) { PutF32(grow(4), v); }
    void point(const OutlinePoint& o) { PutPoint(grow(5), o); }
    // Room for n more bytes at the end, for the caller to fill.
    std::uint8_t* append(std::size_t n) { return grow(n); }
    const std::uint8_t* data() const { return p_; }
    std::size_t size() const { return used_; }

private:
    // n more bytes at the end. Payloads of most records fit the inline room; a larger one
    // moves to the heap, whose room at least doubles, so appending stays linear.
    std::uint8_t* grow(std::size_t n) {
        const std::size_t at = used_;
        if (at + n > cap_) regrow(std::max<std::size_t>(2 * cap_, at + n));
        used_ = at + n;
        return p_ + at;
    }
    void regrow(std::size_t cap) {
        std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[cap]);
        if (used_ > 0) std::memcpy(bigger.get(), p_, used_);
        heap_ = std::move(bigger);
        p_ = heap_.get();
        cap_ = cap;
    }
    std::uint8_t inline_[1024];
    std::unique_ptr<std::uint8_t[]> heap_;
    std::uint8_t* p_ = inline_;
    std::size_t cap_ = sizeof inline_;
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

inline std::uint32_t U32FromBytes(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace wxr
