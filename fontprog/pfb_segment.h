// The segment headers of a PFB file: a marker byte (0x80), the segment's type (1 text,
// 2 binary, 3 end of file) and, for text and binary segments, the data's length in four
// little-endian bytes. The one reader of them, for the font stream and the quick scanner.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "model/le_bytes.h"

namespace wxr::pfb {

constexpr std::uint8_t kMarker = 0x80;
constexpr std::uint8_t kText = 1;
constexpr std::uint8_t kBinary = 2;
constexpr std::uint8_t kEnd = 3;
constexpr std::size_t kHeaderSize = 6;   // marker, type, length
constexpr std::size_t kTagSize = 2;      // marker, type: all an end-of-file segment needs

// What the bytes at a segment boundary hold.
enum class Header : std::uint8_t {
    None,        // no segment header: fewer than two bytes, or no marker
    Tag,         // the marker and a type, the four length bytes cut off by the end of the bytes
    Whole,       // the marker, a type and its length
};

struct Segment {
    std::uint8_t type = 0;      // any byte after the marker; 1, 2 and 3 are the known types
    std::uint32_t length = 0;   // the data's length as the header states it (Whole only)

    bool text() const { return type == kText; }
    bool binary() const { return type == kBinary; }
    bool data() const { return type == kText || type == kBinary; }
    bool end() const { return type == kEnd; }
};

// Reads the header at the start of the n bytes at p into s.
inline Header ReadHeader(const std::uint8_t* p, std::size_t n, Segment& s) {
    s = Segment{};
    if (n < kTagSize || p[0] != kMarker) return Header::None;
    s.type = p[1];
    if (n < kHeaderSize) return Header::Tag;
    s.length = U32FromBytes(p + 2);
    return Header::Whole;
}

// Where the data of a segment whose data starts at dataStart ends in a file of fileSize
// bytes: its stated length, cut where the file ends (a truncated file).
inline std::size_t DataEnd(std::size_t dataStart, std::uint32_t length, std::size_t fileSize) {
    if (dataStart >= fileSize) return fileSize;
    return dataStart + std::min<std::size_t>(length, fileSize - dataStart);
}

}  // namespace wxr::pfb
