// Plain words read straight from a text's bytes, the way the tokenizer reads them: runs of
// bytes above 32 that are no delimiter, each ended by a blank. The bytes are classified 64
// at a time, so that a word costs a few bit operations instead of a loop over its bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fontprog/plain_token.h"
#include "fontprog/word_window.h"

namespace wxr {

class PlainRun {
public:
    static constexpr std::size_t kMaxWord = 255;   // the tokenizer's room for a token

    // The text: its words and the blank after each lie before end.
    void start(const char* bytes, std::size_t end) {
        bytes_ = reinterpret_cast<const std::uint8_t*>(bytes);
        end_ = end;
        base_ = kNoWindow;
        next_ = kNoWindow;
        first_ = count_ = 0;
    }

    // The next n words from at (n at most 32), each a plain word ended by a blank: at moves
    // past the last one's blank. False, at left as it was, when the next tokens are
    // anything else (a delimiter, a word a delimiter ends, the end of the text).
    [[gnu::always_inline]] bool words(std::size_t& at, std::string_view* out, int n) {
        if (at != next_ || count_ - first_ < n) {
            fill(at);
            if (count_ - first_ < n) return wordsByBytes(at, out, n);
        }
        for (int k = 0; k < n; ++k) {
            const Found& f = found_[first_ + k];
            out[k] = std::string_view(reinterpret_cast<const char*>(bytes_ + base_ + f.from), f.size);
        }
        first_ += n;
        const Found& last = found_[first_ - 1];
        at = next_ = base_ + last.from + last.size + 1;
        return true;
    }

private:
    static constexpr std::size_t kWindow = 64;
    static constexpr std::size_t kNoWindow = ~std::size_t{0};

    // The words of the window from at, up to the first that is not a plain word ended by
    // a blank within the window: the n-th word starts at the n-th start of a run of word
    // bytes and ends at the n-th end.
    void fill(std::size_t at) {
        first_ = count_ = 0;
        next_ = at;
        if (!load(at)) return;
        const std::uint64_t word = word_, blank = blank_;
        // The byte before at ended a token: a word byte at at starts a word.
        std::uint64_t starts = word & ~(word << 1);
        std::uint64_t ends = ~word & (word << 1);
        // A word counts when its end lies before the first delimiter and within the window.
        const std::uint64_t delimiters = ~(word | blank);
        const unsigned limit = delimiters != 0 ? static_cast<unsigned>(__builtin_ctzll(delimiters)) : 64;
        int n = 0;
        while (starts != 0 && ends != 0) {
            const unsigned from = static_cast<unsigned>(__builtin_ctzll(starts));
            const unsigned to = static_cast<unsigned>(__builtin_ctzll(ends));
            if (to >= limit) break;
            found_[n++] = Found{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to - from)};
            starts &= starts - 1;
            ends &= ends - 1;
        }
        count_ = n;
    }

    bool wordsByBytes(std::size_t& at, std::string_view* out, int n) const {
        std::size_t i = at;
        for (int k = 0; k < n; ++k)
            if (!wordByBytes(i, out[k])) return false;
        at = i;
        return true;
    }

    // The blanks and the word bytes of the 64 bytes from `from`, when they lie before the end.
    bool load(std::size_t from) {
        if (from > end_ || end_ - from < kWindow) return false;
        base_ = from;
        const std::uint8_t* p = bytes_ + from;
        const WindowMasks m = ClassifyWindow(p);
        blank_ = m.blank;
        word_ = m.word;
        return true;
    }

    // The same near the end of the text or for a word longer than a window.
    bool wordByBytes(std::size_t& at, std::string_view& w) const {
        std::size_t i = at;
        while (i < end_ && bytes_[i] <= 32) ++i;
        if (i >= end_ || !plain_token::kWordByte.v[bytes_[i]]) return false;
        std::size_t j = i + 1;
        while (j < end_ && plain_token::kWordByte.v[bytes_[j]]) ++j;
        if (j >= end_ || bytes_[j] > 32 || j - i > kMaxWord) return false;
        w = std::string_view(reinterpret_cast<const char*>(bytes_ + i), j - i);
        at = j + 1;
        return true;
    }

    const std::uint8_t* bytes_ = nullptr;
    std::size_t end_ = 0;
    std::size_t base_ = kNoWindow;   // the window's first byte
    std::uint64_t blank_ = 0;        // bit k: byte base_ + k is a blank
    std::uint64_t word_ = 0;         // bit k: byte base_ + k goes on a word
    // The window's words found from next_ on, first_ the first not taken.
    struct Found {
        std::uint8_t from, size;     // from the window's first byte
    };
    std::array<Found, 32> found_{};
    int first_ = 0, count_ = 0;
    std::size_t next_ = kNoWindow;   // where the words not taken start
};

}  // namespace wxr
