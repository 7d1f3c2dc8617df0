// Window messages as bytes on a connection.
#include "platform/message_frame.h"

#include <cstring>

namespace wxr {

namespace {
// Turns a message into 12 bytes and an answer into 4, and back, by shifting single bytes, so that
// neither the machine's byte order nor struct padding shows on the connection.
constexpr unsigned char kMagic[4] = {'W', 'X', 'R', '1'};

std::uint32_t Le32(const unsigned char* p) {
    // Each byte is widened before its shift, as a top byte of 0x80 or more would not fit a signed
    // int. 78 56 34 12 gives 0x12345678.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
}  // namespace

std::array<unsigned char, kMessageFrameSize> EncodeFrame(const MessageFrame& f) {
    return {kMagic[0], kMagic[1], kMagic[2], kMagic[3],
            static_cast<unsigned char>(f.msg), static_cast<unsigned char>(f.msg >> 8),
            static_cast<unsigned char>(f.wParam), static_cast<unsigned char>(f.wParam >> 8),
            static_cast<unsigned char>(f.lParam), static_cast<unsigned char>(f.lParam >> 8),
            static_cast<unsigned char>(f.lParam >> 16), static_cast<unsigned char>(f.lParam >> 24)};
}

std::optional<MessageFrame> DecodeFrame(const unsigned char* b, std::size_t n) {
    // The length is tested first, so memcmp never reads a short buffer.
    if (n != kMessageFrameSize || std::memcmp(b, kMagic, sizeof kMagic) != 0) return std::nullopt;
    MessageFrame f;
    f.msg = static_cast<std::uint16_t>(b[4] | b[5] << 8);
    f.wParam = static_cast<std::uint16_t>(b[6] | b[7] << 8);
    f.lParam = Le32(b + 8);
    return f;
}

std::array<unsigned char, kAnswerSize> EncodeAnswer(std::int32_t result) {
    // A negative result travels as its two's complement bits: -2 becomes FE FF FF FF.
    auto u = static_cast<std::uint32_t>(result);
    return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u >> 16),
            static_cast<unsigned char>(u >> 24)};
}

// There is no length check here: the caller must have kAnswerSize bytes.
std::int32_t DecodeAnswer(const unsigned char* b) { return static_cast<std::int32_t>(Le32(b)); }

}  // namespace wxr
