// PostScript-like tokens over the FontStream.
#include "fontprog/tokenizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/job.h"
#include "fontprog/font_stream.h"
#include "fontprog/values.h"

namespace wxr {

namespace {

// Delimiters above 32 that end a word or a name: "%", "(", "/", "<", "[", "]", "{", "}".
struct DelimiterTable {
    bool v[256] = {};
    constexpr DelimiterTable() {
        for (unsigned char c : {'%', '(', '/', '<', '[', ']', '{', '}'}) v[c] = true;
    }
};
constexpr DelimiterTable kDelim{};

// Bytes that go on a word or a name: above 32 and no delimiter.
struct WordByteTable {
    bool v[256] = {};
    constexpr WordByteTable() {
        for (int c = 33; c < 256; ++c) v[c] = !kDelim.v[c];
    }
};
constexpr WordByteTable kWordByte{};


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

// The number test on a word: sets class 10 or 11 and the values when it is a number.
[[gnu::noinline]] void NumberTestFull(Tokenizer& t) {
    char buf[256];
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.token.len; ++i)
        if (t.token.data[i] != ' ') buf[n++] = t.token.data[i];
    std::string_view text(buf, n);
    if (text.empty()) return;
    // Every number form starts with a digit, a sign or a point: other words are no numbers.
    const char first = text.front();
    if (!((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.')) return;
    std::int32_t iv = 0;
    if (text.find('#') != std::string_view::npos) {
        if (!ParseIntegerText(text, iv)) return;
        t.tokenClass = tc::Integer;
        t.intValue = iv;
        t.realValue = static_cast<float>(iv);
        return;
    }
    if (ParseSignedDecimal(text, iv)) {
        t.tokenClass = tc::Integer;
        t.intValue = iv;
        t.realValue = static_cast<float>(iv);
        return;
    }
    double d = 0;
    if (ParseReal(text, d)) {
        t.tokenClass = tc::Real;
        t.realValue = static_cast<float>(d);
        t.intValue = RoundHalfEven(d);
    }
}

// The same test, with the common cases first: a word that cannot start a number (a
// letter leads it) and a plain decimal integer of a few digits are settled at once;
// every other form (spaces, '#', a point, more digits) takes the full test.
[[gnu::always_inline]] inline void NumberTest(Tokenizer& t) {
    const char* p = t.token.data;
    const std::size_t len = t.token.len;
    if (len == 0) return;
    const char first = p[0];
    if (!((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.' || first == ' ')) return;
    std::size_t i = (first == '-' || first == '+') ? 1 : 0;
    if (len - i >= 1 && len - i <= 9) {
        std::int32_t v = 0;
        for (; i < len && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
        if (i == len) {
            if (first == '-') v = -v;
            t.tokenClass = tc::Integer;
            t.intValue = v;
            t.realValue = static_cast<float>(v);
            return;
        }
    }
    NumberTestFull(t);
}

// The literal name just read becomes the last name (its bytes only: the text is its view).
[[gnu::noinline]] void KeepLastName(Tokenizer& t) {
    t.LastName.len = t.token.len;
    std::memcpy(t.LastName.data, t.token.data, t.token.len);
}

// The token on standard output, one a line (the token trace option).
[[gnu::cold, gnu::noinline]] void TraceToken(const Tokenizer& t) {
    std::fwrite(t.token.data, 1, t.token.len, stdout);
    std::fputc('\n', stdout);
}

// The common token, a word that lies wholly in the run of plain bytes, read straight from
// the buffer: the blanks before it are passed over, its bytes copied (cut to the token's
// room), the byte that ends it taken and a delimiter among those kept for the next token.
// Gives false, with only the blanks taken, when the next token is anything else or its
// word reaches the run's end: the byte-by-byte reading goes on from there. The bytes are
// taken exactly as NextByte would take them one by one.
inline bool ReadPlainWord(Tokenizer& t, FontStream& s) {
    const std::uint8_t* bytes = s.file.data();
    const std::size_t end = s.plainEnd;
    const std::size_t start = s.filePos;
    std::size_t i = start;
    while (i < end && bytes[i] <= 32) ++i;
    std::size_t j = i + 1;
    bool word = i < end && kWordByte.v[bytes[i]];
    if (word) {
        while (j < end && kWordByte.v[bytes[j]]) ++j;
        word = j < end;
    }
    if (!word) {
        // Not a word wholly in the run: the blanks are taken.
        s.position += static_cast<std::int32_t>(i - start);
        s.filePos = i;
        return false;
    }
    const std::size_t n = std::min(j - i, t.token.capacity());
    // A short word is copied sixteen bytes at once when the run has them: the bytes past
    // the word's end are no part of the token (its length says where it ends).
    if (n <= 16 && i + 16 <= end) std::memcpy(t.token.data, bytes + i, 16);
    else std::memcpy(t.token.data, bytes + i, n);
    t.token.len = static_cast<std::uint8_t>(n);
    if (bytes[j] > 32) t.pushed = static_cast<char>(bytes[j]);
    s.position += static_cast<std::int32_t>(j + 1 - start);
    s.filePos = j + 1;
    t.tokenClass = tc::Word;
    NumberTest(t);
    return true;
}

// A literal name that lies wholly in the run of plain bytes, its slash at the stream's
// position: read as ReadPlainWord reads a word, with the class of a name. Gives false,
// taking nothing, for anything else (a slash alone included).
bool ReadPlainName(Tokenizer& t, FontStream& s) {
    const std::uint8_t* bytes = s.file.data();
    const std::size_t end = s.plainEnd;
    const std::size_t i = s.filePos;
    if (i + 1 >= end || bytes[i] != '/' || !kWordByte.v[bytes[i + 1]]) return false;
    std::size_t j = i + 2;
    while (j < end && kWordByte.v[bytes[j]]) ++j;
    if (j >= end) return false;
    const std::size_t n = std::min(j - i - 1, t.token.capacity());
    std::memcpy(t.token.data, bytes + i + 1, n);
    t.token.len = static_cast<std::uint8_t>(n);
    if (bytes[j] > 32) t.pushed = static_cast<char>(bytes[j]);
    s.position += static_cast<std::int32_t>(j + 1 - i);
    s.filePos = j + 1;
    t.tokenClass = tc::Name;
    return true;
}

}  // namespace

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

void ClearTokenizer(ImportJob& job) {
    Tokenizer& t = job.reading.tok;
    t.token.clear();
    t.tokenClass = 0;
    t.LastName.clear();
    t.intValue = 0;
    t.realValue = 0;
    t.pushed = 0;
    t.boolValue = false;
    t.held = false;
}

void HoldToken(ImportJob& job) { job.reading.tok.held = true; }

namespace {

// The token byte by byte, for every case the plain word does not cover; the token is
// already emptied.
[[gnu::noinline]] std::string_view ReadTokenBytewise(ImportJob& job) {
    Tokenizer& t = job.reading.tok;
    FontStream& s = job.reading.stream;
    if (t.pushed == 0 && job.status.ErrorCode <= 0 && ReadPlainName(t, s)) {
        if (job.setup.options != nullptr && job.setup.options->tokenTrace()) TraceToken(t);
        return t.token.view();
    }
    std::uint8_t c;
    if (t.pushed != 0) {
        c = static_cast<std::uint8_t>(t.pushed);
        t.pushed = 0;
    } else {
        do {
            c = NextByte(job, s);
            if (job.status.ErrorCode > 0) return t.token.view();
        } while (c <= 32);
    }

    // Characters of a word or name, up to a byte of 32 or less or a delimiter (pushed
    // back). At the end of the data the token simply ends.
    auto collect = [&]() __attribute__((always_inline)) {
        for (;;) {
            // Runs of plain bytes (binary eexec runs are decrypted whole when they start) are
            // taken in one loop, without the checks every other byte goes through.
            const bool clean = job.status.ErrorCode <= 0;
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
            if (s.filePos >= s.plainEnd && StreamDone(job)) return;
            std::uint8_t d = NextByte(job, s);
            if (job.status.ErrorCode > 0) return;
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
            if (s.filePos >= s.plainEnd && StreamDone(job)) break;
            std::uint8_t d = NextByte(job, s);
            if (job.status.ErrorCode > 0) break;
            if (d == '\r' || d == '\n' || d == 0) break;
            t.token.push(static_cast<char>(d));
        }
        if (t.token.len >= 255) t.tokenClass = tc::LongComment;
        break;
    }
    case '<':
        t.tokenClass = tc::String;
        for (;;) {
            std::uint8_t d = NextByte(job, s);
            if (job.status.ErrorCode > 0 || d == '>') break;
        }
        break;
    case '(': {
        // The text between the outer parentheses; escapes stay as written.
        t.tokenClass = tc::String;
        int depth = 1;
        for (;;) {
            std::uint8_t d = NextByte(job, s);
            if (job.status.ErrorCode > 0) break;
            if (d == '\\') {
                t.token.push('\\');
                d = NextByte(job, s);
                if (job.status.ErrorCode > 0) break;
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
        NumberTest(t);
        break;
    }

    if (job.setup.options != nullptr && job.setup.options->tokenTrace()) TraceToken(t);
    return t.token.view();
}

}  // namespace

std::string_view ReadToken(ImportJob& job) {
    Tokenizer& t = job.reading.tok;
    if (t.held) {
        t.held = false;
        return t.token.view();
    }
    if (t.tokenClass == tc::Name) KeepLastName(t);
    t.token.len = 0;
    t.tokenClass = 0;
    if (t.pushed != 0 || job.status.ErrorCode > 0 || !ReadPlainWord(t, job.reading.stream)) return ReadTokenBytewise(job);
    if (job.setup.options != nullptr && job.setup.options->tokenTrace()) TraceToken(t);
    return t.token.view();
}

std::string_view ReadValueToken(ImportJob& job) {
    std::string_view t = ReadToken(job);
    while (job.reading.stream.DecodingOn && !job.failed() &&
           (job.reading.tok.tokenClass == tc::Comment || job.reading.tok.tokenClass == tc::LongComment))
        t = ReadToken(job);
    return t;
}

void UngetChar(ImportJob& job, char c) {
    Tokenizer& t = job.reading.tok;
    if (t.pushed != 0) Complain(job, false, "Can't unget symbol: /" + t.LastName.str());
    t.pushed = c;
}

bool TokenIsInteger(const ImportJob& job) { return job.reading.tok.tokenClass == tc::Integer; }
bool TokenIsReal(const ImportJob& job) { return job.reading.tok.tokenClass == tc::Real; }
bool TokenIsNumber(const ImportJob& job) {
    return job.reading.tok.tokenClass == tc::Integer || job.reading.tok.tokenClass == tc::Real;
}
bool TokenIsBoolean(ImportJob& job) {
    Tokenizer& t = job.reading.tok;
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
