// The bytes of one window message between programs: "WXR1", then the message number,
// wParam and lParam, little-endian (12 bytes); the answer is the handler's 32-bit result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace wxr {

struct MessageFrame {
    std::uint16_t msg = 0;
    std::uint16_t wParam = 0;
    std::uint32_t lParam = 0;
};

constexpr std::size_t kMessageFrameSize = 12;
constexpr std::size_t kAnswerSize = 4;

std::array<unsigned char, kMessageFrameSize> EncodeFrame(const MessageFrame& f);
// The message of exactly kMessageFrameSize bytes; nullopt for another size or a wrong mark.
std::optional<MessageFrame> DecodeFrame(const unsigned char* bytes, std::size_t n);

std::array<unsigned char, kAnswerSize> EncodeAnswer(std::int32_t result);
std::int32_t DecodeAnswer(const unsigned char* bytes);

}  // namespace wxr
