// Small font files for the stream, tokenizer and value tests, made in the test itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fontprog/font_reader.h"
#include "fontprog/font_stream.h"
#include "model/status.h"
#include "support/reading_job.h"
#include "support/temp_dir.h"
#include "support/type1_cipher.h"
#include "tools/t1asm/t1asm.h"

namespace wxr::fixture {

using Bytes = std::string;

using test::Encrypt;   // eexec by default
using test::ReadingJob;
using test::TempDir;

inline Bytes Le32(std::uint32_t v) {
    Bytes b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
}

// One PFB segment: header and data.
inline Bytes Segment(int type, std::string_view data) {
    Bytes b;
    b.push_back(static_cast<char>(0x80));
    b.push_back(static_cast<char>(type));
    b += Le32(static_cast<std::uint32_t>(data.size()));
    b += data;
    return b;
}

inline Bytes EofSegment() { return Bytes("\x80\x03", 2); }

// The four random bytes in front of the encrypted text.
inline constexpr std::string_view kRandom = "\x11\x22\x33\x44";

// A PFB written by the assembler: text, the encrypted part and the trailer, one segment each.
inline Bytes Pfb(std::string_view text, std::string_view privatePlain, std::string_view trailer) {
    return t1asm::WriteFontFile(text, privatePlain, trailer, t1asm::Options{}, kRandom);
}

inline Bytes HexLines(std::string_view bin, std::size_t perLine, std::string_view lineEnd = "\r\n") {
    static const char* digits = "0123456789ABCDEF";
    Bytes out;
    std::size_t col = 0;
    for (unsigned char c : bin) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
        col += 2;
        if (col >= perLine) {
            out += lineEnd;
            col = 0;
        }
    }
    if (col) out += lineEnd;
    return out;
}

// A PFA: cleartext ending in "eexec", then the encrypted part as hexadecimal lines
// (perLine digits each) or as binary bytes (perLine 0).
inline Bytes Pfa(std::string_view text, std::string_view privatePlain, std::size_t perLine,
                 std::string_view trailer = "0000000000000000\ncleartomark\n") {
    Bytes enc = Encrypt(std::string(kRandom) + std::string(privatePlain));
    Bytes out(text);
    out += perLine ? HexLines(enc, perLine) : enc;
    out += trailer;
    return out;
}

// Every byte of the stream up to its end (or the first failure).
inline Bytes DrainBytes(ReadingJob& job) {
    Bytes out;
    while (!StreamDone(job.reading) && !job.failed()) {
        std::uint8_t b = GetByte(job.reading, job.status);
        if (job.failed()) break;
        out.push_back(static_cast<char>(b));
    }
    return out;
}

}  // namespace wxr::fixture
