// The common token read in one pass straight from the stream's buffer: a word or a literal
// name that lies wholly in the run of plain bytes. The tokenizer's own; its inline readers
// (fontprog/tokenizer.h) take it into the loops that read many tokens.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fontprog/font_reader.h"

namespace wxr::plain_token {

// Delimiters above 32 that end a word or a name: "%", "(", "/", "<", "[", "]", "{", "}".
struct DelimiterTable {
    bool v[256] = {};
    constexpr DelimiterTable() {
        for (unsigned char c : {'%', '(', '/', '<', '[', ']', '{', '}'}) v[c] = true;
    }
};
inline constexpr DelimiterTable kDelim{};

// Bytes that go on a word or a name: above 32 and no delimiter.
struct WordByteTable {
    bool v[256] = {};
    constexpr WordByteTable() {
        for (int c = 33; c < 256; ++c) v[c] = !kDelim.v[c];
    }
};
inline constexpr WordByteTable kWordByte{};

// What the first byte of a token makes of it.
inline constexpr std::uint8_t kLeadNone = 0;    // a blank, or a delimiter other than the slash
inline constexpr std::uint8_t kLeadWord = 1;    // a word that cannot be a number
inline constexpr std::uint8_t kLeadDigit = 2;   // a word that may be a number: a digit first
inline constexpr std::uint8_t kLeadSign = 3;    // the same, a sign first
inline constexpr std::uint8_t kLeadPoint = 4;   // the same, a point first
inline constexpr std::uint8_t kLeadSlash = 5;   // a literal name
struct LeadTable {
    std::uint8_t v[256] = {};
    constexpr LeadTable() {
        for (int c = 0; c < 256; ++c) v[c] = kWordByte.v[c] ? kLeadWord : kLeadNone;
        for (int c = '0'; c <= '9'; ++c) v[c] = kLeadDigit;
        v[static_cast<unsigned char>('+')] = kLeadSign;
        v[static_cast<unsigned char>('-')] = kLeadSign;
        v[static_cast<unsigned char>('.')] = kLeadPoint;
        v[static_cast<unsigned char>('/')] = kLeadSlash;
    }
};
inline constexpr LeadTable kLead{};

// The number test of a word: class 10 (integer) or 11 (real) with the values when it is a
// number, else 0 with the values untouched.
std::uint8_t NumberOf(std::string_view word, std::int32_t& intValue, float& realValue);
// The same test on the current token, the one pass not having settled it (a point, a radix,
// an exponent, ten digits or more): sets class 10 or 11 and the values for a number.
void NumberTestFull(Tokenizer& t);

// NumberOf with its common case first: a plain decimal integer of at most nine digits is
// valued at once, a word that cannot start a number is none at once.
inline std::uint8_t WordNumber(std::string_view word, std::int32_t& intValue, float& realValue) {
    const std::size_t len = word.size();
    if (len == 0) return 0;
    const std::uint8_t lead = kLead.v[static_cast<unsigned char>(word[0])];
    if (lead == kLeadDigit || lead == kLeadSign) {
        std::size_t i = lead == kLeadSign ? 1 : 0;
        if (len - i >= 1 && len - i <= 9) {
            std::int32_t v = 0;
            for (; i < len && static_cast<unsigned>(word[i] - '0') < 10; ++i) v = v * 10 + (word[i] - '0');
            if (i == len) {
                intValue = word[0] == '-' ? -v : v;
                realValue = static_cast<float>(intValue);
                return tc::Integer;
            }
        }
    } else if (lead != kLeadPoint && word[0] != ' ') {
        return 0;
    }
    return NumberOf(word, intValue, realValue);
}
// The literal name just read becomes the last name.
void KeepLastName(Tokenizer& t);
// The token on standard output, one a line (the token trace option).
void TraceToken(const Tokenizer& t);

// Reads the next token when it is a word or a literal name that lies wholly in the run of
// plain bytes, the stream's pending delimiter empty: the blanks before it are passed over,
// the first byte's class says what it is, its bytes are found (the digits of a plain
// decimal integer valued on the way) and copied (cut to the token's room), the byte that
// ends it taken and a delimiter among those kept as pending. Gives false, with only the
// blanks taken and the token untouched, when the next token is anything else (a lone
// slash included) or reaches the run's end: the byte-by-byte reading goes on from there.
// The bytes are taken exactly as the stream would hand them out one by one.
[[gnu::always_inline]] inline bool Read(Tokenizer& t, FontStream& s) {
    const std::uint8_t* bytes = s.file.data();
    const std::size_t end = s.plainEnd;
    std::size_t i = s.filePos;
    while (i < end && bytes[i] <= 32) ++i;
    // Where the reading stops short: the blanks are taken (the stream's place counts the
    // bytes taken, so it is the offset in the file).
    auto blanksOnly = [&]() {
        s.position = static_cast<std::int32_t>(i);
        s.filePos = i;
        return false;
    };
    if (i >= end) return blanksOnly();
    const std::uint8_t lead = kLead.v[bytes[i]];
    std::size_t from = i;   // the token's first byte
    std::size_t j = i + 1;  // past the word's last byte, once found
    // A plain decimal integer: its digits (after a sign) from digits up to digitsEnd.
    std::size_t digits = i, digitsEnd = i;
    std::uint32_t value = 0;
    if (lead == kLeadDigit || lead == kLeadSign) {
        digits = digitsEnd = lead == kLeadSign ? i + 1 : i;
        while (digitsEnd < end && static_cast<unsigned>(bytes[digitsEnd] - '0') < 10) {
            value = value * 10 + static_cast<std::uint32_t>(bytes[digitsEnd] - '0');
            ++digitsEnd;
        }
        j = std::max(j, digitsEnd);
    } else if (lead == kLeadSlash) {
        from = i + 1;
        if (from >= end || !kWordByte.v[bytes[from]]) return blanksOnly();
        j = from + 1;
    } else if (lead == kLeadNone) {
        return blanksOnly();
    }
    while (j < end && kWordByte.v[bytes[j]]) ++j;
    if (j >= end) return blanksOnly();
    const std::size_t n = std::min(j - from, t.token.capacity());
    // A short token is copied sixteen bytes at once when the file has them: the bytes past
    // its end are no part of the token (its length says where it ends).
    if (n <= 16 && from + 16 <= s.file.size()) std::memcpy(t.token.data, bytes + from, 16);
    else std::memcpy(t.token.data, bytes + from, n);
    t.token.len = static_cast<std::uint8_t>(n);
    if (bytes[j] > 32) t.pushed = static_cast<char>(bytes[j]);
    s.position = static_cast<std::int32_t>(j + 1);
    s.filePos = j + 1;
    if (lead == kLeadSlash) {
        t.tokenClass = tc::Name;
    } else if (lead == kLeadWord) {
        t.tokenClass = tc::Word;
    } else if (digitsEnd == j && digitsEnd > digits && digitsEnd - digits <= 9) {
        // Nine digits at most: the value fits in 32 bits.
        const std::int32_t v = static_cast<std::int32_t>(value);
        t.tokenClass = tc::Integer;
        t.intValue = bytes[i] == '-' ? -v : v;
        t.realValue = static_cast<float>(t.intValue);
    } else {
        t.tokenClass = tc::Word;
        NumberTestFull(t);
    }
    return true;
}

}  // namespace wxr::plain_token
