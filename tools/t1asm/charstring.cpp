// Encryption of the Type 1 format and the charstring text encoding.
#include <charconv>
#include <cstdlib>

#include "tools/t1asm/t1asm.h"

namespace wxr::t1asm {

namespace {

// Converts charstrings between text and bytes and applies the Type 1 cipher. EncodeCharstring and
// DecodeCharstring share the operator table, so a name written by one is understood by the other.
// Bytes that have no name or plain number form are written with the escapes #op, #esc, #byte and
// #long, which let decoded text be encoded to the same bytes again. EncryptCharstring works on
// encoded bytes, after EncodeCharstring.
struct OpName {
    std::string_view name;
    int code;      // one-byte operator
    int escape;    // sub-code after 12, or -1
};

constexpr OpName kOps[] = {
    {"hstem", 1, -1},       {"vstem", 3, -1},     {"vmoveto", 4, -1},   {"rlineto", 5, -1},
    {"hlineto", 6, -1},     {"vlineto", 7, -1},   {"rrcurveto", 8, -1}, {"closepath", 9, -1},
    {"callsubr", 10, -1},   {"return", 11, -1},   {"hsbw", 13, -1},     {"endchar", 14, -1},
    {"rmoveto", 21, -1},    {"hmoveto", 22, -1},  {"vhcurveto", 30, -1}, {"hvcurveto", 31, -1},
    {"dotsection", 12, 0},  {"vstem3", 12, 1},    {"hstem3", 12, 2},    {"seac", 12, 6},
    {"sbw", 12, 7},         {"div", 12, 12},      {"callothersubr", 12, 16}, {"pop", 12, 17},
    {"setcurrentpoint", 12, 33},
};

// Returns false for anything that is not entirely a number, and EncodeCharstring then treats the
// token as a name or an escape.
bool ParseInt(std::string_view s, long long& v) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    return ec == std::errc() && p == e;
}

// Picks the shortest form for v unless longForm is set. One byte: 100 gives 239. Two bytes: 500
// has w = 392 and gives 248 136, while -500 gives 252 136. Anything else takes five: 2000 gives
// 255 0 0 7 208. Callers check first that v fits in 32 bits, since the last form would cut it.
void PushNumber(std::vector<std::uint8_t>& out, long long v, bool longForm) {
    if (!longForm && v >= -107 && v <= 107) {
        out.push_back(static_cast<std::uint8_t>(v + 139));
    } else if (!longForm && v >= 108 && v <= 1131) {
        long long w = v - 108;
        out.push_back(static_cast<std::uint8_t>(247 + w / 256));
        out.push_back(static_cast<std::uint8_t>(w % 256));
    } else if (!longForm && v >= -1131 && v <= -108) {
        long long w = -v - 108;
        out.push_back(static_cast<std::uint8_t>(251 + w / 256));
        out.push_back(static_cast<std::uint8_t>(w % 256));
    } else {
        auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
        out.push_back(255);
        out.push_back(static_cast<std::uint8_t>(u >> 24));
        out.push_back(static_cast<std::uint8_t>(u >> 16));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
        out.push_back(static_cast<std::uint8_t>(u));
    }
}

}  // namespace

// The running key r starts at key and changes with every byte, so a byte's result depends on those
// before it and data must be processed from its start. The result has the length of the input.
std::vector<std::uint8_t> Encrypt(const std::vector<std::uint8_t>& plain, std::uint16_t key) {
    std::vector<std::uint8_t> out(plain.size());
    std::uint16_t r = key;
    for (std::size_t i = 0; i < plain.size(); ++i) out[i] = EncryptByte(plain[i], r);
    return out;
}

std::vector<std::uint8_t> Decrypt(const std::vector<std::uint8_t>& cipher, std::uint16_t key) {
    std::vector<std::uint8_t> out(cipher.size());
    std::uint16_t r = key;
    for (std::size_t i = 0; i < cipher.size(); ++i) out[i] = DecryptByte(cipher[i], r);
    return out;
}

// Appends to out without clearing it, and on failure leaves there what was encoded before the bad
// token. Tokens are separated by white space, and '%' starts a comment that runs to the end of the
// line, even directly after a token.
bool EncodeCharstring(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    std::size_t i = 0;
    // The escape waiting for its number. It is kept from token to token, so white space, line
    // breaks and comments may stand between the two.
    enum class Pending { None, Op, Esc, Byte, Long } pending = Pending::None;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (i < text.size()) {
        char c = text[i];
        if (isSpace(c)) { ++i; continue; }
        if (c == '%') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        std::size_t start = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '%') ++i;
        std::string_view tok = text.substr(start, i - start);
        long long v = 0;
        bool isNum = ParseInt(tok, v);
        if (pending != Pending::None) {
            if (!isNum) {
                error = "a number must follow the escape before \"" + std::string(tok) + "\"";
                return false;
            }
            long long lo = pending == Pending::Long ? INT32_MIN : 0;
            // Op stops at 31 because bytes from 32 up start numbers; Byte takes any value from 0
            // to 255, and Long any signed 32-bit value.
            long long hi = pending == Pending::Op ? 31 : pending == Pending::Long ? INT32_MAX : 255;
            if (v < lo || v > hi) {
                error = "value out of range: " + std::string(tok);
                return false;
            }
            if (pending == Pending::Op || pending == Pending::Byte) {
                out.push_back(static_cast<std::uint8_t>(v));
            } else if (pending == Pending::Esc) {
                out.push_back(12);
                out.push_back(static_cast<std::uint8_t>(v));
            } else {
                // The five-byte form is forced even for small values: "#long 5" gives 255 0 0 0 5,
                // where a plain 5 gives the single byte 144.
                PushNumber(out, v, true);
            }
            pending = Pending::None;
            continue;
        }
        if (isNum) {
            if (v < INT32_MIN || v > INT32_MAX) {
                error = "number out of range: " + std::string(tok);
                return false;
            }
            PushNumber(out, v, false);
            continue;
        }
        if (tok == "#op") { pending = Pending::Op; continue; }
        if (tok == "#esc") { pending = Pending::Esc; continue; }
        if (tok == "#byte") { pending = Pending::Byte; continue; }
        if (tok == "#long") { pending = Pending::Long; continue; }
        bool found = false;
        for (const auto& op : kOps) {
            if (op.name == tok) {
                out.push_back(static_cast<std::uint8_t>(op.code));
                if (op.escape >= 0) out.push_back(static_cast<std::uint8_t>(op.escape));
                found = true;
                break;
            }
        }
        if (!found) {
            error = "unknown charstring token \"" + std::string(tok) + "\"";
            return false;
        }
    }
    // Reached when the text ends straight after an escape, for example "3 #op".
    if (pending != Pending::None) {
        error = "escape at the end of the charstring without its number";
        return false;
    }
    return true;
}

// Writes one token for each number or operator, separated by single spaces. It never fails: a
// number or escape cut off at the end comes out as #byte tokens.
std::string DecodeCharstring(const std::vector<std::uint8_t>& plain) {
    std::string out;
    auto add = [&out](std::string_view s) {
        if (!out.empty()) out += ' ';
        out += s;
    };
    std::size_t i = 0;
    const std::size_t n = plain.size();
    while (i < n) {
        int v = plain[i];
        if (v >= 32 && v <= 246) {
            add(std::to_string(v - 139));
            i += 1;
        } else if (v >= 247 && v <= 254) {
            if (i + 1 >= n) { add("#byte " + std::to_string(v)); break; }
            int w = plain[i + 1];
            // Reverses the two-byte forms: 248 136 gives 256 + 136 + 108 = 500, and 252 136 gives
            // -256 - 136 - 108 = -500.
            int value = v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108;
            add(std::to_string(value));
            i += 2;
        } else if (v == 255) {
            if (i + 4 >= n) {
                for (; i < n; ++i) add("#byte " + std::to_string(plain[i]));
                break;
            }
            auto u = static_cast<std::uint32_t>(plain[i + 1] << 24 | plain[i + 2] << 16 |
                                                plain[i + 3] << 8 | plain[i + 4]);
            // Marked as long whatever its size, because a plain small number would be encoded in
            // fewer bytes and change the charstring's length.
            add("#long " + std::to_string(static_cast<std::int32_t>(u)));
            i += 5;
        } else if (v == 12) {
            if (i + 1 >= n) { add("#byte 12"); break; }
            int sub = plain[i + 1];
            std::string_view name;
            for (const auto& op : kOps)
                if (op.code == 12 && op.escape == sub) name = op.name;
            add(name.empty() ? "#esc " + std::to_string(sub) : std::string(name));
            i += 2;
        } else {
            std::string_view name;
            for (const auto& op : kOps)
                if (op.code == v && op.escape < 0) name = op.name;
            add(name.empty() ? "#op " + std::to_string(v) : std::string(name));
            i += 1;
        }
    }
    return out;
}

// Puts lenIV zero bytes in front before encrypting, so 5 bytes with lenIV 4 become 9. A negative
// lenIV means no leading bytes and no encryption at all.
std::vector<std::uint8_t> EncryptCharstring(const std::vector<std::uint8_t>& plain, int lenIV) {
    if (lenIV < 0) return plain;
    std::vector<std::uint8_t> withLead(static_cast<std::size_t>(lenIV), 0);
    withLead.insert(withLead.end(), plain.begin(), plain.end());
    return Encrypt(withLead, kCharstringKey);
}

// Text for subroutines 0 to 4, in the form EncodeCharstring reads. The views refer to string
// literals, so they stay valid; other numbers give an empty view. In number 4 the popped value is
// the number of the subroutine that callsubr then runs.
std::string_view StandardSubrText(int n) {
    switch (n) {
        case 0: return "3 0 callothersubr pop pop setcurrentpoint return";
        case 1: return "0 1 callothersubr return";
        case 2: return "0 2 callothersubr return";
        case 3: return "return";
        case 4: return "1 3 callothersubr pop callsubr return";
        default: return {};
    }
}

}  // namespace wxr::t1asm
