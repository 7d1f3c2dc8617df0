// The Type 1 cipher of the eexec part and of the charstrings (keys 55665 and 4330).
#pragma once

#include <cstddef>
#include <cstdint>

namespace wxr {

constexpr std::uint16_t kCipherC1 = 52845;
constexpr std::uint16_t kCipherC2 = 22719;
constexpr std::uint16_t kEexecKey = 55665;
constexpr std::uint16_t kCharstringKey = 4330;

// The key after one cipher byte.
constexpr std::uint16_t NextKey(std::uint16_t key, std::uint8_t cipher) {
    return static_cast<std::uint16_t>((std::uint32_t{cipher} + key) * kCipherC1 + kCipherC2);
}

// One byte each way; the key moves on to the next byte.
constexpr std::uint8_t DecryptByte(std::uint8_t cipher, std::uint16_t& key) {
    const auto plain = static_cast<std::uint8_t>(cipher ^ (key >> 8));
    key = NextKey(key, cipher);
    return plain;
}
constexpr std::uint8_t EncryptByte(std::uint8_t plain, std::uint16_t& key) {
    const auto cipher = static_cast<std::uint8_t>(plain ^ (key >> 8));
    key = NextKey(key, cipher);
    return cipher;
}

// Decrypts n bytes in place with the key `key`; returns the key after the last byte.
// Two bytes a step: the key after both is reached with one multiplication on the chain
// from key to key (the arithmetic is modulo 2^16, the low bits of these 32-bit values).
inline std::uint16_t DecryptInPlace(std::uint8_t* bytes, std::size_t n, std::uint16_t key) {
    constexpr std::uint32_t kC1 = kCipherC1, kC2 = kCipherC2, kC1C1 = kC1 * kC1;
    std::uint32_t r = key;
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const std::uint32_t c0 = bytes[i], c1 = bytes[i + 1];
        const std::uint32_t a0 = c0 * kC1 + kC2, a1 = c1 * kC1 + kC2;
        const std::uint32_t r1 = r * kC1 + a0;
        bytes[i] = static_cast<std::uint8_t>(c0 ^ (r >> 8));
        bytes[i + 1] = static_cast<std::uint8_t>(c1 ^ (r1 >> 8));
        r = r * kC1C1 + (a0 * kC1 + a1);
    }
    if (i < n) {
        const std::uint32_t c = bytes[i];
        bytes[i] = static_cast<std::uint8_t>(c ^ (r >> 8));
        r = (c + r) * kC1 + kC2;
    }
    return static_cast<std::uint16_t>(r);
}

}  // namespace wxr
