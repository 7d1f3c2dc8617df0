// A window of 64 bytes of plain text classified at once, for the readers that take several
// words in one step: bit k of each mask says what byte k is.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fontprog/plain_token.h"

namespace wxr {

constexpr unsigned kWordWindow = 64;

struct WindowMasks {
    std::uint64_t blank;   // 32 or less
    std::uint64_t word;    // a byte of a word: the rest but the delimiters
};

// The masks of the 64 bytes at p (all of them readable).
inline WindowMasks ClassifyWindow(const std::uint8_t* p) {
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8(32);
    const __m128i percent = _mm_set1_epi8('%'), paren = _mm_set1_epi8('('), slash = _mm_set1_epi8('/'),
                  angle = _mm_set1_epi8('<');
    // "[" "]" "{" "}" are 0x5B 0x5D 0x7B 0x7D: without the bit 0x20, the two of "[" and "]".
    const __m128i fold = _mm_set1_epi8(static_cast<char>(0xDF)), bracket = _mm_set1_epi8('['),
                  close = _mm_set1_epi8(']');
    std::uint64_t blank = 0, delimiter = 0;
    for (int h = 0; h < 4; ++h) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * h));
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(x, top), x);
        const __m128i folded = _mm_and_si128(x, fold);
        const __m128i d = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, percent), _mm_cmpeq_epi8(x, paren)),
                         _mm_or_si128(_mm_cmpeq_epi8(x, slash), _mm_cmpeq_epi8(x, angle))),
            _mm_or_si128(_mm_cmpeq_epi8(folded, bracket), _mm_cmpeq_epi8(folded, close)));
        blank |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(low))) << (16 * h);
        delimiter |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(d))) << (16 * h);
    }
    return {blank, ~(blank | delimiter)};
#else
    WindowMasks m{0, 0};
    for (unsigned k = 0; k < kWordWindow; ++k) {
        m.blank |= std::uint64_t{p[k] <= 32} << k;
        m.word |= std::uint64_t{plain_token::kWordByte.v[p[k]]} << k;
    }
    return m;
#endif
}

}  // namespace wxr
