// The Type 1 cipher of the eexec part and of the charstrings (keys 55665 and 4330).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WXR_CIPHER_AVX2 1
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

namespace cipher {

// C1^k modulo 2^16.
constexpr std::uint16_t PowC1(int k) {
    std::uint32_t v = 1;
    for (int j = 0; j < k; ++j) v = (v * kCipherC1) & 0xFFFF;
    return static_cast<std::uint16_t>(v);
}

// Decrypts n bytes from src into dst with the key `key`; returns the key after the last byte.
// The arithmetic is modulo 2^16 (the low bits of these 32-bit values). The key of byte k
// of a run is key * C1^k + S(k), where S(k) sums the terms (c_j * C1 + C2) * C1^(k-1-j) of
// the bytes before it; eight such sums are made side by side (a scan in three steps), two
// sets of eight a step, so sixteen bytes take one multiplication on the chain from key to
// key. The tail goes eight bytes, then two, then one a step.
inline std::uint16_t DecryptBlocks16(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, std::uint16_t key) {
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
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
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
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(pLow, pHigh));
            r = r * p16 + static_cast<std::uint32_t>(_mm_extract_epi16(bHigh, 7));
        }
        for (; i + 8 <= n; i += 8) {
            const __m128i c = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)), zero);
            const __m128i b = scan(_mm_add_epi16(_mm_mullo_epi16(c, c1), c2));
            const __m128i keys =
                _mm_add_epi16(_mm_mullo_epi16(_mm_set1_epi16(static_cast<short>(r)), powers), _mm_slli_si128(b, 2));
            const __m128i plain = _mm_xor_si128(c, _mm_srli_epi16(keys, 8));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(plain, plain));
            r = r * p8 + static_cast<std::uint32_t>(_mm_extract_epi16(b, 7));
        }
    }
#endif
    for (; i + 2 <= n; i += 2) {
        const std::uint32_t c0 = src[i], c1 = src[i + 1];
        const std::uint32_t a0 = c0 * kC1 + kC2, a1 = c1 * kC1 + kC2;
        const std::uint32_t r1 = r * kC1 + a0;
        dst[i] = static_cast<std::uint8_t>(c0 ^ (r >> 8));
        dst[i + 1] = static_cast<std::uint8_t>(c1 ^ (r1 >> 8));
        r = r * kC1C1 + (a0 * kC1 + a1);
    }
    if (i < n) {
        const std::uint32_t c = src[i];
        dst[i] = static_cast<std::uint8_t>(c ^ (r >> 8));
        r = (c + r) * kC1 + kC2;
    }
    return static_cast<std::uint16_t>(r);
}

#if defined(WXR_CIPHER_AVX2)
// The scan of sixteen sums in one register, b(k) = sum over j <= k of a(j) * C1^(k-j): the
// scan of eight in each half, then the high half takes the low half's last sum on.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Scan16(__m256i a) {
    const __m256i c1 = _mm256_set1_epi16(static_cast<short>(PowC1(1)));
    const __m256i p2 = _mm256_set1_epi16(static_cast<short>(PowC1(2)));
    const __m256i p4 = _mm256_set1_epi16(static_cast<short>(PowC1(4)));
    const __m256i carry = _mm256_setr_epi16(0, 0, 0, 0, 0, 0, 0, 0, static_cast<short>(PowC1(1)),
                                            static_cast<short>(PowC1(2)), static_cast<short>(PowC1(3)),
                                            static_cast<short>(PowC1(4)), static_cast<short>(PowC1(5)),
                                            static_cast<short>(PowC1(6)), static_cast<short>(PowC1(7)),
                                            static_cast<short>(PowC1(8)));
    __m256i b = _mm256_add_epi16(a, _mm256_mullo_epi16(_mm256_slli_si256(a, 2), c1));
    b = _mm256_add_epi16(b, _mm256_mullo_epi16(_mm256_slli_si256(b, 4), p2));
    b = _mm256_add_epi16(b, _mm256_mullo_epi16(_mm256_slli_si256(b, 8), p4));
    __m256i last = _mm256_shufflehi_epi16(b, 0xFF);   // each half's last sum in all its elements
    last = _mm256_unpackhi_epi64(last, last);
    last = _mm256_permute2x128_si256(last, last, 0x08);   // the low half's in the high half, zeros below
    return _mm256_add_epi16(b, _mm256_mullo_epi16(last, carry));
}

// DecryptBlocks16 thirty-two bytes a step, on processors with 256-bit integer vectors:
// two scans of sixteen, the second taking the first's last sum on. The tail goes as there.
[[gnu::target("avx2")]] inline std::uint16_t DecryptBlocks32(const std::uint8_t* src, std::uint8_t* dst, std::size_t n,
                                                             std::uint16_t key) {
    const __m256i c1 = _mm256_set1_epi16(static_cast<short>(PowC1(1)));
    const __m256i c2 = _mm256_set1_epi16(static_cast<short>(kCipherC2));
#define WXR_POW(k) static_cast<short>(PowC1(k))
    const __m256i powersLow = _mm256_setr_epi16(WXR_POW(0), WXR_POW(1), WXR_POW(2), WXR_POW(3), WXR_POW(4), WXR_POW(5),
                                                WXR_POW(6), WXR_POW(7), WXR_POW(8), WXR_POW(9), WXR_POW(10), WXR_POW(11),
                                                WXR_POW(12), WXR_POW(13), WXR_POW(14), WXR_POW(15));
    const __m256i powersHigh = _mm256_setr_epi16(WXR_POW(16), WXR_POW(17), WXR_POW(18), WXR_POW(19), WXR_POW(20),
                                                 WXR_POW(21), WXR_POW(22), WXR_POW(23), WXR_POW(24), WXR_POW(25),
                                                 WXR_POW(26), WXR_POW(27), WXR_POW(28), WXR_POW(29), WXR_POW(30),
                                                 WXR_POW(31));
    const __m256i carryPowers = _mm256_setr_epi16(WXR_POW(1), WXR_POW(2), WXR_POW(3), WXR_POW(4), WXR_POW(5), WXR_POW(6),
                                                  WXR_POW(7), WXR_POW(8), WXR_POW(9), WXR_POW(10), WXR_POW(11),
                                                  WXR_POW(12), WXR_POW(13), WXR_POW(14), WXR_POW(15), WXR_POW(16));
#undef WXR_POW
    constexpr std::uint32_t p32 = PowC1(32);
    std::uint32_t r = key;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i cLow = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
        const __m256i cHigh = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16)));
        const __m256i bLow = Scan16(_mm256_add_epi16(_mm256_mullo_epi16(cLow, c1), c2));
        __m256i bHigh = Scan16(_mm256_add_epi16(_mm256_mullo_epi16(cHigh, c1), c2));
        // The second sixteen take the first sixteen's last sum on, times C1^1 .. C1^16.
        __m256i last = _mm256_shufflehi_epi16(bLow, 0xFF);
        last = _mm256_unpackhi_epi64(last, last);
        last = _mm256_permute2x128_si256(last, last, 0x11);
        bHigh = _mm256_add_epi16(bHigh, _mm256_mullo_epi16(last, carryPowers));
        // S(k) of byte k is the sum b(k-1): the sums one element on.
        const __m256i sLow = _mm256_alignr_epi8(bLow, _mm256_permute2x128_si256(bLow, bLow, 0x08), 14);
        const __m256i sHigh = _mm256_alignr_epi8(bHigh, _mm256_permute2x128_si256(bHigh, bLow, 0x03), 14);
        const __m256i key16 = _mm256_set1_epi16(static_cast<short>(r));
        const __m256i kLow = _mm256_add_epi16(_mm256_mullo_epi16(key16, powersLow), sLow);
        const __m256i kHigh = _mm256_add_epi16(_mm256_mullo_epi16(key16, powersHigh), sHigh);
        const __m256i pLow = _mm256_xor_si256(cLow, _mm256_srli_epi16(kLow, 8));
        const __m256i pHigh = _mm256_xor_si256(cHigh, _mm256_srli_epi16(kHigh, 8));
        // packus interleaves the halves' eight-byte quarters: put them back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(pLow, pHigh), 0xD8));
        r = r * p32 + static_cast<std::uint32_t>(static_cast<std::uint16_t>(_mm256_extract_epi16(bHigh, 15)));
    }
    return DecryptBlocks16(src + i, dst + i, n - i, static_cast<std::uint16_t>(r));
}

// Whether the processor has the 256-bit integer vectors, looked at once.
inline bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

}  // namespace cipher

// Decrypts the n bytes at src into dst (the same bytes, or bytes apart from them) with the
// key `key`; returns the key after the last byte: runs of 32 bytes or more thirty-two bytes
// a step where the processor allows, else sixteen.
inline std::uint16_t DecryptCopy(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, std::uint16_t key) {
#if defined(WXR_CIPHER_AVX2)
    if (n >= 32 && cipher::HasAvx2()) return cipher::DecryptBlocks32(src, dst, n, key);
#endif
    return cipher::DecryptBlocks16(src, dst, n, key);
}

// Decrypts n bytes in place with the key `key`; returns the key after the last byte.
inline std::uint16_t DecryptInPlace(std::uint8_t* bytes, std::size_t n, std::uint16_t key) {
    return DecryptCopy(bytes, bytes, n, key);
}

}  // namespace wxr
