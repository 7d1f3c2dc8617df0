// Bounded texts of the job model.
//
// Inside the filter a text is length-prefixed and holds at most N bytes; a longer
// value is cut, never written past the capacity. Texts shown to the user are UTF-8
// and are cut by characters (CutChars), so a cut never splits a character.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace wxr {

template <std::size_t N>
struct FixedText {
    static_assert(N <= 255, "a length-prefixed text holds at most 255 bytes");
    std::uint8_t len = 0;
    char data[N] = {};

    static constexpr std::size_t capacity() { return N; }
    constexpr std::string_view view() const { return {data, len}; }
    std::string str() const { return std::string(data, len); }
    constexpr bool empty() const { return len == 0; }
    void clear() { len = 0; std::memset(data, 0, N); }
    // Stores as much of s as fits.
    void assign(std::string_view s) {
        std::size_t n = std::min(s.size(), N);
        if (n > 0) std::memcpy(data, s.data(), n);
        if (n < N) std::memset(data + n, 0, N - n);
        len = static_cast<std::uint8_t>(n);
    }
    // Appends one byte when there is room; returns whether it was stored.
    bool push(char c) {
        if (len >= N) return false;
        data[len++] = c;
        return true;
    }
    bool operator==(std::string_view s) const { return view() == s; }
};

// Whether two texts are equal when ASCII letters are compared without regard to case
// (profile keys, resource names, option words).
inline bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// s without the characters of front at its start and those of back at its end (blanks and
// tabs unless told).
inline std::string_view Trim(std::string_view s, std::string_view front = " \t", std::string_view back = " \t") {
    const std::size_t b = s.find_first_not_of(front);
    if (b == std::string_view::npos) return {};
    s.remove_prefix(b);
    const std::size_t e = s.find_last_not_of(back);
    return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

// A text line's or field's text: Trim, and a line end's carriage return.
inline std::string_view TrimLine(std::string_view s) { return Trim(s, " \t", " \t\r"); }

// Text of a zero-terminated-for-the-host kind: the view up to the first zero byte.
inline std::string_view UpToZero(std::string_view s) {
    auto z = s.find('\0');
    return z == std::string_view::npos ? s : s.substr(0, z);
}

// Cuts a UTF-8 text to at most max characters without splitting a character.
inline std::string CutChars(std::string_view s, std::size_t max) {
    std::size_t chars = 0, i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t step = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (chars == max) break;
        i = std::min(s.size(), i + step);
        ++chars;
    }
    return std::string(s.substr(0, i));
}

// Number of UTF-8 characters in s.
inline std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace wxr
