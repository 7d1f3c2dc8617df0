// The strict UTF-8 check against a table of forms and against a decoder written
// independently here, over every sequence of up to three bytes and the four-byte leads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/font_header.h"
#include "model/utf8.h"
#include "ui/font_details.h"

namespace wxr {
namespace {

TEST(StrictUtf8, TableOfFormsEveryDecoderAgreesOn) {
    struct Case {
        const char* label;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII", "Wxr-Sample 1.0", true},
        {"e acute", "\xC3\xA9", true},
        {"euro sign", "\xE2\x82\xAC", true},
        {"U+10000", "\xF0\x90\x80\x80", true},
        {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", true},
        {"U+D7FF, just below the surrogates", "\xED\x9F\xBF", true},
        {"U+E000, just above them", "\xEE\x80\x80", true},
        {"U+FFFF", "\xEF\xBF\xBF", true},
        {"mixed", "a\xC3\xA9z\xF0\x9F\x98\x80.", true},
        {"overlong slash C0 AF", "\xC0\xAF", false},
        {"overlong C1 BF", "\xC1\xBF", false},
        {"overlong three bytes E0 80 AF", "\xE0\x80\xAF", false},
        {"overlong three bytes E0 9F BF", "\xE0\x9F\xBF", false},
        {"overlong four bytes F0 8F BF BF", "\xF0\x8F\xBF\xBF", false},
        {"high surrogate ED A0 80", "\xED\xA0\x80", false},
        {"low surrogate ED BF BF", "\xED\xBF\xBF", false},
        {"surrogate pair as two characters", "\xED\xA0\xBD\xED\xB8\x80", false},
        {"above U+10FFFF F4 90 80 80", "\xF4\x90\x80\x80", false},
        {"lead F5", "\xF5\x80\x80\x80", false},
        {"lead FF", "\xFF", false},
        {"lone continuation byte", "\x80", false},
        {"truncated two-byte at the end", "ab\xC3", false},
        {"truncated three-byte at the end", "\xE2\x82", false},
        {"truncated four-byte at the end", "\xF0\x9F\x98", false},
        {"truncated before an ASCII letter", "\xC3" "A", false},
        {"truncated three-byte before ASCII", "\xE2\x28\xA1", false},
        {"Latin-1 text", "caf\xE9", false},
        {"valid, then overlong", "\xC3\xA9\xC0\xAF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsStrictUtf8(c.bytes), c.valid) << c.label;
}

// The reference: decode the value bit by bit, then ask whether it was the shortest form of a
// scalar value. Returns the length of the character at s, or 0 when it is not one.
std::size_t ReferenceCharacter(const unsigned char* s, std::size_t n) {
    const unsigned char c = s[0];
    std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || length > n) return 0;
    std::uint32_t v = length == 1 ? c : c & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        v = v << 6 | (s[k] & 0x3Fu);
    }
    const std::uint32_t shortest = v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
    if (shortest != length || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    return length;
}

bool Reference(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = ReferenceCharacter(s + i, text.size() - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

TEST(StrictUtf8, AgreesWithAnIndependentDecoderOnEveryShortSequence) {
    std::string s;
    std::size_t checked = 0, valid = 0;
    auto check = [&] {
        const bool want = Reference(s);
        ++checked;
        valid += want;
        if (IsStrictUtf8(s) != want) {
            std::string hex;
            for (unsigned char c : s) hex += " " + std::to_string(c);
            ADD_FAILURE() << "bytes" << hex << ": the reference says " << want;
            return false;
        }
        return true;
    };
    for (int a = 0; a < 256; ++a) {
        s.assign(1, static_cast<char>(a));
        if (!check()) return;
        for (int b = 0; b < 256; ++b) {
            s.assign({static_cast<char>(a), static_cast<char>(b)});
            if (!check()) return;
            for (int c = 0; c < 256; ++c) {
                s.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
                if (!check()) return;
            }
        }
    }
    // Four bytes: every lead from F0 up with every second byte, and a few of the rest.
    for (int a = 0xF0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            for (int c : {0x00, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0})
                for (int d : {0x41, 0x80, 0xBF, 0xC2}) {
                    s.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
                    if (!check()) return;
                }
    // Every scalar value in its shortest form passes; the counts tie the loops to the ranges.
    EXPECT_EQ(checked, 256u + 256u * 256u + 256u * 256u * 256u + 16u * 256u * 8u * 4u);
    EXPECT_GT(valid, 0u);
}

// The details panel shows a font's text as it is when it is strict UTF-8 and as Latin-1
// otherwise; a form the old loose check let through must come out as Latin-1 characters.
TEST(StrictUtf8, DetailsPanelShowsTextThatIsNotStrictUtf8AsLatin1) {
    struct Case {
        const char* label;
        std::string name;
        std::string shown;
    } cases[] = {
        {"UTF-8 as it is", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"Latin-1", "Caf\xE9", "Caf\xC3\xA9"},
        {"overlong", "a\xC0\xAF", "a\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"truncated", "x\xE2\x82", "x\xC3\xA2\xC2\x82"},
    };
    for (const auto& c : cases) {
        FontHeader h;
        h.FontName.assign(std::string_view(c.name));
        EXPECT_EQ(FormatFontDetails(h).fontName, c.shown) << c.label;
        EXPECT_TRUE(IsStrictUtf8(FormatFontDetails(h).fontName)) << c.label;
    }
}

}  // namespace
}  // namespace wxr
