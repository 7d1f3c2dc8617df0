// PostScript-like tokens over the FontStream.
#include "fontprog/tokenizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/status.h"
#include "fontprog/font_stream.h"
#include "fontprog/values.h"
#include "fontprog/word_window.h"

namespace wxr {

namespace {

inline int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 99;
}

bool ParseSignedDecimal(std::string_view t, std::int32_t& out) {
    if (t.empty()) return false;
    std::size_t i = 0;
    bool neg = false;
    if (t[0] == '+' || t[0] == '-') {
        neg = t[0] == '-';
        i = 1;
    }
    if (i >= t.size()) return false;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        v = v * 10 + (t[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// PostScript real syntax: sign, digits with an optional point, optional exponent.
bool ParseReal(std::string_view t, double& out) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    if (i != t.size()) return false;
    std::string_view body = t;
    bool neg = false;
    if (body[0] == '+' || body[0] == '-') {
        neg = body[0] == '-';
        body.remove_prefix(1);
    }
    double v = 0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond a double: a real all the same, either huge or zero.
        std::size_t e = body.find_first_of("eE");
        bool negExp = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        v = negExp ? 0.0 : HUGE_VAL;
    } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
        return false;
    }
    out = neg ? -v : v;
    return true;
}

// The integer nearest to v, halves to the even neighbour, kept within 32 bits.
std::int32_t RoundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    double r = std::nearbyint(v);
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(r);
}

}  // namespace

// The number test on a word: class 10 or 11 and the values when it is a number, else 0.
std::uint8_t plain_token::NumberOf(std::string_view word, std::int32_t& intValue, float& realValue) {
    char buf[256];
    std::size_t n = 0;
    for (std::size_t i = 0; i < word.size() && i < sizeof buf; ++i)
        if (word[i] != ' ') buf[n++] = word[i];
    std::string_view text(buf, n);
    if (text.empty()) return 0;
    // Every number form starts with a digit, a sign or a point: other words are no numbers.
    const char first = text.front();
    if (!((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.')) return 0;
    std::int32_t iv = 0;
    if (text.find('#') != std::string_view::npos) {
        if (!ParseIntegerText(text, iv)) return 0;
        intValue = iv;
        realValue = static_cast<float>(iv);
        return tc::Integer;
    }
    if (ParseSignedDecimal(text, iv)) {
        intValue = iv;
        realValue = static_cast<float>(iv);
        return tc::Integer;
    }
    double d = 0;
    if (ParseReal(text, d)) {
        realValue = static_cast<float>(d);
        intValue = RoundHalfEven(d);
        return tc::Real;
    }
    return 0;
}

void plain_token::NumberTestFull(Tokenizer& t) {
    const std::uint8_t c = NumberOf(t.token.view(), t.intValue, t.realValue);
    if (c != 0) t.tokenClass = c;
}

// The literal name just read becomes the last name (its bytes only: the text is its view).
void plain_token::KeepLastName(Tokenizer& t) {
    t.lastName.len = t.token.len;
    std::memcpy(t.lastName.data, t.token.data, t.token.len);
}

[[gnu::cold]] void plain_token::TraceToken(const Tokenizer& t) {
    std::fwrite(t.token.data, 1, t.token.len, stdout);
    std::fputc('\n', stdout);
}

bool ParseIntegerText(std::string_view text, std::int32_t& value) {
    std::size_t hash = text.find('#');
    if (hash == std::string_view::npos) return ParseSignedDecimal(text, value);
    std::int32_t base = 0;
    if (!ParseSignedDecimal(text.substr(0, hash), base)) return false;
    if (base != 8 && base != 10 && base != 16) return false;
    std::string_view digits = text.substr(hash + 1);
    if (digits.empty()) return false;
    std::uint64_t v = 0;
    for (char c : digits) {
        int d = DigitValue(c);
        if (d >= base) return false;
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        if (v > 0xFFFFFFFFULL) return false;
    }
    // A radix number is a 32-bit pattern: 16#FFFFFFFF is -1.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
}

void ClearTokenizer(FontReader& reading) {
    Tokenizer& t = reading.tok;
    t.token.clear();
    t.tokenClass = 0;
    t.lastName.clear();
    t.intValue = 0;
    t.realValue = 0;
    t.pushed = 0;
    t.boolValue = false;
    t.held = false;
}

void HoldToken(FontReader& reading) { reading.tok.held = true; }

namespace {

using plain_token::kDelim;
using plain_token::kWordByte;

// The token byte by byte, for every case the plain word does not cover; the token is
// already emptied.
[[gnu::noinline]] std::string_view ReadTokenBytewise(FontReader& reading, Diagnostics& diag) {
    Tokenizer& t = reading.tok;
    FontStream& s = reading.stream;
    std::uint8_t c;
    if (t.pushed != 0) {
        c = static_cast<std::uint8_t>(t.pushed);
        t.pushed = 0;
    } else {
        do {
            c = NextByte(reading, diag);
            if (diag.ErrorCode > 0) return t.token.view();
        } while (c <= 32);
    }

    // Characters of a word or name, up to a byte of 32 or less or a delimiter (pushed
    // back). At the end of the data the token simply ends.
    auto collect = [&]() __attribute__((always_inline)) {
        for (;;) {
            // Runs of plain bytes (binary eexec runs are decrypted whole when they start) are
            // taken in one loop, without the checks every other byte goes through.
            const bool clean = diag.ErrorCode <= 0;
            if (clean && s.filePos < s.plainEnd) {
                // The word's bytes up to the first that ends it, copied as far as the token
                // has room; the byte that ends the word is taken (a delimiter is pushed back).
                const std::uint8_t* bytes = s.file.data();
                const std::size_t from = s.filePos, end = s.plainEnd;
                std::size_t i = from;
                while (i < end && kWordByte.v[bytes[i]]) ++i;
                const std::size_t room = t.token.capacity() - t.token.len;
                const std::size_t n = std::min(i - from, room);
                char* to = t.token.data + t.token.len;
                for (std::size_t k = 0; k < n; ++k) to[k] = static_cast<char>(bytes[from + k]);   // words are short
                t.token.len = static_cast<std::uint8_t>(t.token.len + n);
                const bool ended = i < end;
                if (ended) {
                    if (bytes[i] > 32) t.pushed = static_cast<char>(bytes[i]);
                    ++i;
                }
                s.position += static_cast<std::int32_t>(i - from);
                s.filePos = i;
                if (ended) return;
                continue;
            }
            if (s.filePos >= s.plainEnd && StreamDone(reading)) return;
            std::uint8_t d = NextByte(reading, diag);
            if (diag.ErrorCode > 0) return;
            if (d <= 32) return;
            if (kDelim.v[d]) {
                t.pushed = static_cast<char>(d);
                return;
            }
            t.token.push(static_cast<char>(d));
        }
    };

    switch (c) {
    case '/':
        t.tokenClass = tc::Name;
        collect();
        if (t.token.len == 0) t.token.assign("EMPTYPSNAME");
        break;
    case '{': t.tokenClass = tc::LBrace; t.token.push('{'); break;
    case '}': t.tokenClass = tc::RBrace; t.token.push('}'); break;
    case '[': t.tokenClass = tc::LBracket; t.token.push('['); break;
    case ']': t.tokenClass = tc::RBracket; t.token.push(']'); break;
    case '%': {
        t.tokenClass = tc::Comment;
        t.token.push('%');
        for (;;) {
            if (s.filePos >= s.plainEnd && StreamDone(reading)) break;
            std::uint8_t d = NextByte(reading, diag);
            if (diag.ErrorCode > 0) break;
            if (d == '\r' || d == '\n' || d == 0) break;
            t.token.push(static_cast<char>(d));
        }
        if (t.token.len >= 255) t.tokenClass = tc::LongComment;
        break;
    }
    case '<':
        t.tokenClass = tc::String;
        for (;;) {
            std::uint8_t d = NextByte(reading, diag);
            if (diag.ErrorCode > 0 || d == '>') break;
        }
        break;
    case '(': {
        // The text between the outer parentheses; escapes stay as written.
        t.tokenClass = tc::String;
        int depth = 1;
        for (;;) {
            std::uint8_t d = NextByte(reading, diag);
            if (diag.ErrorCode > 0) break;
            if (d == '\\') {
                t.token.push('\\');
                d = NextByte(reading, diag);
                if (diag.ErrorCode > 0) break;
                t.token.push(static_cast<char>(d));
                continue;
            }
            if (d == '(') ++depth;
            else if (d == ')' && --depth == 0) break;
            t.token.push(static_cast<char>(d));
        }
        break;
    }
    default:
        t.tokenClass = tc::Word;
        t.token.push(static_cast<char>(c));
        collect();
        plain_token::NumberTestFull(t);
        break;
    }

    if (TokenTraceOn(reading)) plain_token::TraceToken(t);
    return t.token.view();
}

}  // namespace

std::string_view ReadToken(FontReader& reading, Diagnostics& diag) {
    Tokenizer& t = reading.tok;
    if (t.held) {
        t.held = false;
        return t.token.view();
    }
    if (t.tokenClass == tc::Name) plain_token::KeepLastName(t);
    t.token.len = 0;
    t.tokenClass = 0;
    if (t.pushed != 0 || diag.ErrorCode > 0 || !plain_token::Read(t, reading.stream)) return ReadTokenBytewise(reading, diag);
    if (TokenTraceOn(reading)) plain_token::TraceToken(t);
    return t.token.view();
}

std::string_view ReadValueToken(FontReader& reading, Diagnostics& diag) { return ReadValueTokenInline(reading, diag, TokenTraceOn(reading)); }

namespace {


}  // namespace

int LookFurther(const FontReader& reading, const Diagnostics& diag, PlainWords& words, int want, bool trace) {
    if (words.available() >= want || words.last) return words.available();
    const Tokenizer& t = reading.tok;
    if (trace || t.held || t.pushed != 0 || diag.ErrorCode > 0) return words.available();
    // The words not taken go to the front.
    if (words.first > 0) {
        const int n = words.available();
        for (int k = 0; k < n; ++k) words.word[k] = words.word[words.first + k];
        words.first = 0;
        words.count = n;
    }
    const FontStream& s = reading.stream;
    const std::uint8_t* bytes = s.file.data();
    const std::size_t end = s.plainEnd;
    std::size_t i = s.filePos;
    if (words.count > 0) {
        const std::string_view w = words.word[words.count - 1];
        i = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(w.data()) - bytes) + w.size() + 1;
    }
    int count = words.count;
    bool last = false;
    auto add = [&](std::size_t from, std::size_t to) {
        words.word[count] = std::string_view(reinterpret_cast<const char*>(bytes + from), to - from);
        ++count;
    };
    while (count < PlainWords::kMax && !last) {
#if defined(__SSE2__)
        // A window of 64 bytes of the run at once. Its words are the runs of word bytes (the
        // byte before the window ends a token, so a run at its first byte starts a word): the
        // n-th start pairs with the n-th end, the blank or delimiter after the run. The look
        // ahead stops at the first delimiter.
        if (i < end && end - i >= 64) {
            const WindowMasks m = ClassifyWindow(bytes + i);
            const std::uint64_t delimiters = ~(m.blank | m.word);
            const unsigned stop = delimiters != 0 ? static_cast<unsigned>(__builtin_ctzll(delimiters)) : 64;
            std::uint64_t starts = m.word & ~(m.word << 1);
            std::uint64_t ends = ~m.word & (m.word << 1);
            if (stop < 64) starts &= (1ull << stop) - 1;
            unsigned resume = 64;   // where the next window starts, from i
            while (starts != 0 && count < PlainWords::kMax) {
                const unsigned from = static_cast<unsigned>(__builtin_ctzll(starts));
                if (ends == 0) {
                    resume = from;   // the word goes on past the window: looked at again from its start
                    break;
                }
                const unsigned to = static_cast<unsigned>(__builtin_ctzll(ends));
                add(i + from, i + to);
                starts &= starts - 1;
                ends &= ends - 1;
                if (to == stop) {
                    last = true;   // a delimiter ends it and starts the next token
                    break;
                }
            }
            if (last || count >= PlainWords::kMax) break;
            if (resume == 64 && stop < 64) {
                last = true;   // the delimiter starts the token after the words
                break;
            }
            if (resume > 0) {
                i += resume;
                continue;
            }
            // A word longer than the window from its first byte: read byte by byte.
        }
#endif
        while (i < end && bytes[i] <= 32) ++i;
        if (i >= end || !kWordByte.v[bytes[i]]) {
            last = true;
            break;
        }
        std::size_t j = i + 1;
        while (j < end && kWordByte.v[bytes[j]]) ++j;
        if (j >= end || j - i > decltype(t.token)::capacity()) {
            last = true;
            break;
        }
        add(i, j);
        if (bytes[j] > 32) last = true;   // the delimiter starts the next token
        i = j + 1;
    }
    words.count = count;
    words.last = last;
    return words.available();
}

void UngetChar(FontReader& reading, Diagnostics& diag, char c) {
    Tokenizer& t = reading.tok;
    if (t.pushed != 0) diag.complain(false, "Can't unget symbol: /" + t.lastName.str());
    t.pushed = c;
}

bool TokenIsBoolean(FontReader& reading) {
    Tokenizer& t = reading.tok;
    if (t.token == "true") {
        t.boolValue = true;
        return true;
    }
    if (t.token == "false") {
        t.boolValue = false;
        return true;
    }
    return false;
}

}  // namespace wxr
