// The Type 1 cipher of the eexec part and of the charstrings (keys 55665 and 4330).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// The arithmetic is modulo 2^16 (the low bits of these 32-bit values). The key of byte k
// of a run is key * C1^k + S(k), where S(k) sums the terms (c_j * C1 + C2) * C1^(k-1-j) of
// the bytes before it; eight such sums are made side by side (a scan in three steps), two
// sets of eight a step, so sixteen bytes take one multiplication on the chain from key to
// key. The tail goes eight bytes, then two, then one a step.
inline std::uint16_t DecryptInPlace(std::uint8_t* bytes, std::size_t n, std::uint16_t key) {
    constexpr std::uint32_t kC1 = kCipherC1, kC2 = kCipherC2, kC1C1 = kC1 * kC1;
    std::uint32_t r = key;
    std::size_t i = 0;
#if defined(__SSE2__)
    if (n >= 8) {
        // C1^k modulo 2^16, k = 0..8.
        constexpr auto powC1 = [](int k) {
            std::uint32_t v = 1;
            for (int j = 0; j < k; ++j) v = (v * kC1) & 0xFFFF;
            return static_cast<short>(static_cast<std::uint16_t>(v));
        };
        const __m128i c1 = _mm_set1_epi16(powC1(1)), c2 = _mm_set1_epi16(static_cast<short>(kCipherC2));
        const __m128i p2 = _mm_set1_epi16(powC1(2)), p4 = _mm_set1_epi16(powC1(4));
        const __m128i powers = _mm_setr_epi16(powC1(0), powC1(1), powC1(2), powC1(3), powC1(4), powC1(5), powC1(6), powC1(7));
        const std::uint32_t p8 = static_cast<std::uint16_t>(powC1(8));
        const __m128i zero = _mm_setzero_si128();
        // The scan of eight sums, b(k) = sum over j <= k of a(j) * C1^(k-j), that is S(k+1).
        auto scan = [&](__m128i a) {
            __m128i b = _mm_add_epi16(a, _mm_mullo_epi16(_mm_slli_si128(a, 2), c1));
            b = _mm_add_epi16(b, _mm_mullo_epi16(_mm_slli_si128(b, 4), p2));
            return _mm_add_epi16(b, _mm_mullo_epi16(_mm_slli_si128(b, 8), p4));
        };
        // Sixteen bytes a step: the second eight's sums take the first eight's last one on,
        // times C1^1 .. C1^8.
        const __m128i powersHigh =
            _mm_setr_epi16(powC1(8), powC1(9), powC1(10), powC1(11), powC1(12), powC1(13), powC1(14), powC1(15));
        const __m128i carryPowers =
            _mm_setr_epi16(powC1(1), powC1(2), powC1(3), powC1(4), powC1(5), powC1(6), powC1(7), powC1(8));
        const std::uint32_t p16 = static_cast<std::uint16_t>(powC1(16));
        for (; i + 16 <= n; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const __m128i cLow = _mm_unpacklo_epi8(x, zero), cHigh = _mm_unpackhi_epi8(x, zero);
            const __m128i bLow = scan(_mm_add_epi16(_mm_mullo_epi16(cLow, c1), c2));
            const __m128i lastLow = _mm_unpackhi_epi64(_mm_shufflehi_epi16(bLow, 0xFF), _mm_shufflehi_epi16(bLow, 0xFF));
            const __m128i bHigh = _mm_add_epi16(scan(_mm_add_epi16(_mm_mullo_epi16(cHigh, c1), c2)),
                                                _mm_mullo_epi16(lastLow, carryPowers));
            const __m128i sLow = _mm_slli_si128(bLow, 2);
            const __m128i sHigh = _mm_or_si128(_mm_slli_si128(bHigh, 2), _mm_srli_si128(bLow, 14));
            const __m128i key16 = _mm_set1_epi16(static_cast<short>(r));
            const __m128i kLow = _mm_add_epi16(_mm_mullo_epi16(key16, powers), sLow);
            const __m128i kHigh = _mm_add_epi16(_mm_mullo_epi16(key16, powersHigh), sHigh);
            const __m128i pLow = _mm_xor_si128(cLow, _mm_srli_epi16(kLow, 8));
            const __m128i pHigh = _mm_xor_si128(cHigh, _mm_srli_epi16(kHigh, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(pLow, pHigh));
            r = r * p16 + static_cast<std::uint32_t>(_mm_extract_epi16(bHigh, 7));
        }
        for (; i + 8 <= n; i += 8) {
            const __m128i c = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i)), zero);
            const __m128i b = scan(_mm_add_epi16(_mm_mullo_epi16(c, c1), c2));
            const __m128i keys =
                _mm_add_epi16(_mm_mullo_epi16(_mm_set1_epi16(static_cast<short>(r)), powers), _mm_slli_si128(b, 2));
            const __m128i plain = _mm_xor_si128(c, _mm_srli_epi16(keys, 8));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(plain, plain));
            r = r * p8 + static_cast<std::uint32_t>(_mm_extract_epi16(b, 7));
        }
    }
#endif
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
