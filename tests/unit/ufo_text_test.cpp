// The UFO writer's text pieces: glyph file names by the user-name-to-file-name convention,
// XML-safe UTF-8 from the exchange file's 8-bit texts, unicode values of uniXXXX and uXXXX
// names, and the SHA-512 of the long hint ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/ufo/glyph_file_names.h"
#include "tools/ufo/plist_writer.h"
#include "tools/ufo/sha512.h"
#include "tools/ufo/unicode_values.h"

namespace wxr::ufo {
namespace {

TEST(UfoFileNames, FollowTheConventionAndNeverCollide) {
    GlyphFileNames names;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a", "a.glif"},
        {"A", "A_.glif"},
        {"AE", "A_E_.glif"},
        {"ae", "ae.glif"},
        {"A.sc", "A_.sc.glif"},
        {".notdef", "_notdef.glif"},
        {"con", "_con.glif"},
        {"a.con", "a._con.glif"},
        {"T_h", "T__h.glif"},
        {"a*b|c", "a_b_c.glif"},
        {"com1", "_com1.glif"},
        {"x:", "x_.glif"},
        {"A_", "A__.glif"},
        // Taken already, compared without case: a number follows.
        {"a", "a000000000000001.glif"},
        {"CON", "C_O_N_.glif"},    // marked letters are no longer the reserved name
    };
    for (const auto& [glyph, file] : cases) EXPECT_EQ(names.take(glyph), file) << glyph;
    // A name too long for a file is cut, and the cut names still differ.
    const std::string longName(300, 'x');
    const std::string first = names.take(longName), second = names.take(longName + "y");
    EXPECT_LE(first.size(), 255u);
    EXPECT_LE(second.size(), 255u);
    EXPECT_NE(first, second);
}

TEST(UfoText, EightBitTextsBecomeXmlSafeUtf8) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xC2\xA9 2026", "\xC2\xA9 2026"},               // strict UTF-8 stays
        {"\xA9 2026", "\xC2\xA9 2026"},                   // Latin-1 byte: its character
        {"a\x01" "b\tc\n", "ab\tc\n"},                    // controls left out, tab and line feed kept
        {"\xEF\xBF\xBE!", "!"},                           // U+FFFE is no XML character
        {"\xE0\x80\x80", "\xC3\xA0\xC2\x80\xC2\x80"},     // an overlong form is not UTF-8
        {"caf\xE9\x7F", "caf\xC3\xA9\x7F"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(XmlSafeText(in), want) << in;
    std::string escaped;
    AppendEscaped(escaped, "a<b>&\"c\"");
    EXPECT_EQ(escaped, "a&lt;b&gt;&amp;&quot;c&quot;");
}

TEST(UfoText, UnicodeValuesOfNames) {
    const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> cases = {
        {"uni0041", {0x41}},
        {"uni20AC", {0x20AC}},
        {"uni20ac", {}},          // lower-case digits state nothing
        {"uniD800", {}},          // a surrogate half
        {"uni00410042", {}},      // a sequence, not one character
        {"u1F600", {0x1F600}},
        {"u0041", {0x41}},
        {"u110000", {}},
        {"uni0041.sc", {}},       // a variant keeps no value of its own
        {"A", {}},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(UnicodeValuesOfName(name), want) << name;
}

TEST(UfoText, Sha512KnownValues) {
    EXPECT_EQ(Sha512Hex("abc"),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    EXPECT_EQ(Sha512Hex(""),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
              "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
    // 112 bytes: the padding needs a second block.
    EXPECT_EQ(Sha512Hex("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
              "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
              "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
}

}  // namespace
}  // namespace wxr::ufo
