// The glyph programs reach the sink decrypted and whole whichever way their bytes come: in
// the run of plain bytes (straight from the file's buffer), after an RD word ended by a
// delimiter that is their first byte, across the boundaries of a PFB's binary segments,
// and from a hexadecimal PFA; in a font without the charstring encryption (lenIV -1) too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_stream_fixture.h"
#include "support/font_dict_fixture.h"

namespace wxr {
namespace {

using fdtest::FontText;
using fdtest::ReadOnly;

std::vector<std::uint8_t> Plain(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_TRUE(t1asm::EncodeCharstring(text, out, error)) << error;
    return out;
}

// An entry "/name n RD<bytes>": the four leading bytes chosen so that the first encrypted
// byte is '[', a delimiter that ends the RD word.
std::string EntryAfterDelimiter(std::string_view name, const std::vector<std::uint8_t>& plain) {
    const std::string lead = {static_cast<char>('[' ^ (kCharstringKey >> 8)), 1, 2, 3};
    const std::string bytes = fixture::Encrypt(lead + std::string(plain.begin(), plain.end()), kCharstringKey);
    EXPECT_EQ(bytes[0], '[');
    return "/" + std::string(name) + " " + std::to_string(bytes.size()) + " RD" + bytes + " ND\n";
}

std::string Entry(std::string_view name, const std::vector<std::uint8_t>& plain, bool encrypted) {
    const std::vector<std::uint8_t> bytes = encrypted ? t1asm::EncryptCharstring(plain, 4) : plain;
    return "/" + std::string(name) + " " + std::to_string(bytes.size()) + " RD " + std::string(bytes.begin(), bytes.end()) +
           " ND\n";
}

// A PFB's binary segment cut into pieces of `piece` bytes (a font in more than two parts).
std::string SplitBinary(const std::string& pfb, std::size_t piece) {
    std::string out;
    std::size_t at = 0;
    while (at + 6 <= pfb.size() && static_cast<unsigned char>(pfb[at]) == 0x80 && pfb[at + 1] != 3) {
        const auto* h = reinterpret_cast<const std::uint8_t*>(pfb.data() + at + 2);
        const std::size_t len = h[0] | (h[1] << 8) | (h[2] << 16) | (static_cast<std::size_t>(h[3]) << 24);
        const std::string data = pfb.substr(at + 6, len);
        if (pfb[at + 1] == 2)
            for (std::size_t k = 0; k < data.size(); k += piece) out += fixture::Segment(2, data.substr(k, piece));
        else
            out += fixture::Segment(1, data);
        at += 6 + len;
    }
    return out + fixture::EofSegment();
}

TEST(CharstringBytes, EveryPathHandsOnTheSameBytes) {
    const std::vector<std::uint8_t> notdef = Plain("0 500 hsbw endchar");
    const std::vector<std::uint8_t> a = Plain("20 600 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar");
    const std::vector<std::uint8_t> b = Plain("30 700 hsbw 10 10 rmoveto 50 0 rlineto closepath endchar");
    for (bool encrypted : {true, false}) {
        const std::string priv =
            "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
            "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n" +
            std::string(encrypted ? "" : "/lenIV -1 def\n") + "2 index /CharStrings 3 dict dup begin\n" +
            Entry(".notdef", notdef, encrypted) + (encrypted ? EntryAfterDelimiter("a", a) : Entry("a", a, false)) +
            Entry("b", b, encrypted) +
            "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
        const FontText f{fdtest::Clear("/FullName (Bytes) readonly def"), priv};
        struct Form {
            const char* what;
            std::string file;
        };
        const std::vector<Form> forms = {
            {"binary PFA", fdtest::BuildFont(f, t1asm::Form::PfaBinary)},
            {"hexadecimal PFA", fdtest::BuildFont(f, t1asm::Form::PfaHex)},
            {"PFB", fdtest::BuildPfb(f)},
            {"PFB in pieces of 7", SplitBinary(fdtest::BuildPfb(f), 7)},
            {"PFB in pieces of 64", SplitBinary(fdtest::BuildPfb(f), 64)},
        };
        fixture::TempDir dir;
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(form.what) + (encrypted ? "" : ", lenIV -1"));
            ReadOnly alone;
            ASSERT_TRUE(alone.Read(dir.write("f.font", form.file))) << alone.diag.ErrorCode << " " << alone.diag.ErrorText;
            EXPECT_EQ(alone.glyphs, (std::vector<std::string>{".notdef", "a", "b"}));
            ASSERT_EQ(alone.charstrings.size(), 3u);
            const std::size_t lead = encrypted ? 4 : 0;
            const std::vector<std::vector<std::uint8_t>> want = {notdef, a, b};
            for (std::size_t g = 0; g < 3; ++g) {
                ASSERT_GE(alone.charstrings[g].size(), lead) << g;
                EXPECT_EQ(std::vector<std::uint8_t>(alone.charstrings[g].begin() + static_cast<std::ptrdiff_t>(lead),
                                                    alone.charstrings[g].end()),
                          want[g])
                    << alone.glyphs[g];
            }
        }
    }
}

// The font at path read twice with the strict level given: as the import reads it, and with
// the token trace on, which reads every token by itself (its output is swallowed).
struct TwoReadings {
    ReadOnly atOnce, tokenByToken;
    bool ok = false, ok2 = false;
    TwoReadings(const std::string& path, int strict) {
        atOnce.diag.StrictLevel = tokenByToken.diag.StrictLevel = static_cast<std::int16_t>(strict);
        tokenByToken.reader.settings.tokenTrace = true;
        ok = atOnce.Read(path);
        testing::internal::CaptureStdout();
        ok2 = tokenByToken.Read(path);
        testing::internal::GetCapturedStdout();
    }
};

// The head of a CharStrings entry ("/name length RD ") read at once in its common form reads
// as token by token (the token trace reads every token by itself): the same glyphs, bytes,
// failure and tokenizer state, for heads of the common form and of every other.
TEST(CharstringBytes, EntryHeadsReadAtOnceAsTokenByToken) {
    const std::vector<std::uint8_t> plain = Plain("0 500 hsbw endchar");
    const std::vector<std::uint8_t> enc = t1asm::EncryptCharstring(plain, 4);
    const std::string bytes(enc.begin(), enc.end());
    const std::string n = std::to_string(bytes.size());
    struct Case {
        const char* what;
        std::string entries;   // the CharStrings dictionary's entries after .notdef
        int strict = 0;
    };
    const std::string longName(255, 'x');
    const std::vector<Case> cases = {
        {"common form", "/a " + n + " RD " + bytes + " ND\n/b " + n + " RD " + bytes + " ND\n"},
        {"tabs and line ends", "/a\t" + n + "\r\nRD " + bytes + " ND\n"},
        {"-| and |-", "/a " + n + " -| " + bytes + " |-\n"},
        {"name of 255 bytes", "/" + longName + " " + n + " RD " + bytes + " ND\n"},
        {"name of 256 bytes", "/" + longName + "y " + n + " RD " + bytes + " ND\n"},
        {"length 0", "/a 0 RD ND\n/b " + n + " RD " + bytes + " ND\n"},
        {"length 0, strict", "/a 0 RD ND\n", 1},
        {"length with a sign", "/a +" + n + " RD " + bytes + " ND\n"},
        {"length with leading zeros", "/a 00" + n + " RD " + bytes + " ND\n"},
        {"comment after the name", "/a %c\n" + n + " RD " + bytes + " ND\n"},
        {"delimiter after the name", "/a[" + n + " RD " + bytes + " ND\n"},
        {"length not a number", "/a x RD " + bytes + " ND\n"},
        {"length not a number, strict", "/a x RD " + bytes + " ND\n", 1},
        {"another word before the bytes", "/a " + n + " pop RD " + bytes + " ND\n"},
        {"no ND word", "/a " + n + " RD " + bytes + " /b " + n + " RD " + bytes + " ND\n"},
    };
    fixture::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string priv =
            "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
            "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
            "2 index /CharStrings 3 dict dup begin\n/.notdef " + n + " RD " + bytes + " ND\n" + c.entries +
            "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
        const std::string path = dir.write("h.pfb", fdtest::BuildPfb(FontText{fdtest::Clear("/FullName (Heads) readonly def"), priv}));
        TwoReadings two(path, c.strict);
        const ReadOnly& atOnce = two.atOnce;
        const ReadOnly& tokenByToken = two.tokenByToken;
        const bool ok = two.ok, ok2 = two.ok2;
        EXPECT_EQ(ok, ok2);
        EXPECT_EQ(atOnce.diag.ErrorCode, tokenByToken.diag.ErrorCode);
        EXPECT_EQ(atOnce.diag.ErrorText, tokenByToken.diag.ErrorText);
        EXPECT_EQ(atOnce.glyphs, tokenByToken.glyphs);
        EXPECT_EQ(atOnce.charstrings, tokenByToken.charstrings);
        EXPECT_EQ(atOnce.readings, tokenByToken.readings);
        EXPECT_EQ(atOnce.info.glyphCounter, tokenByToken.info.glyphCounter);
        EXPECT_EQ(atOnce.reader.tok.token.view(), tokenByToken.reader.tok.token.view());
        EXPECT_EQ(atOnce.reader.tok.lastName.view(), tokenByToken.reader.tok.lastName.view());
        EXPECT_EQ(atOnce.reader.tok.intValue, tokenByToken.reader.tok.intValue);
        EXPECT_EQ(atOnce.reader.stream.position, tokenByToken.reader.stream.position);
    }
}

// The head of a Subrs entry ("dup number length RD ", after the NP word of the entry
// before) read at once in its common form reads as token by token (the token trace reads
// every token by itself): the same subroutines, bytes, failure and tokenizer state, for
// heads of the common form and of every other, and for the words that end the array.
TEST(CharstringBytes, SubrHeadsReadAtOnceAsTokenByToken) {
    const std::vector<std::uint8_t> plain = Plain("return");
    const std::vector<std::uint8_t> enc = t1asm::EncryptCharstring(plain, 4);
    const std::string bytes(enc.begin(), enc.end());
    const std::string n = std::to_string(bytes.size());
    // Bytes whose first byte is '[', a delimiter that ends the RD word before it.
    const std::string lead = {static_cast<char>('[' ^ (kCharstringKey >> 8)), 1, 2, 3};
    const std::string delimited = fixture::Encrypt(lead + std::string(plain.begin(), plain.end()), kCharstringKey);
    const std::string big(70000, 'x');
    const std::string e0 = "dup 0 " + n + " RD " + bytes + " NP\n";
    const std::string e1 = "dup 1 " + n + " RD " + bytes + " NP\n";
    struct Case {
        const char* what;
        std::string array;   // the Subrs array from its count to its ND word
        int strict = 0;
    };
    const std::vector<Case> cases = {
        {"common form", "3 array\n" + e0 + e1 + "dup 2 " + n + " RD " + bytes + " NP\nND\n"},
        {"noaccess put and readonly def", "2 array\ndup 0 " + n + " RD " + bytes + " noaccess put\ndup 1 " + n + " RD " +
                                              bytes + " noaccess put\nreadonly def\n"},
        {"-| and |", "2 array\ndup 0 " + n + " -| " + bytes + " |\ndup 1 " + n + " -| " + bytes + " |\n|-\n"},
        {"tabs and line ends", "2 array\r\ndup\t0\r\n" + n + "\tRD " + bytes + "\tNP\r\n" + e1 + "ND\n"},
        {"fewer entries than declared", "4 array\n" + e0 + e1 + "ND\n"},
        {"more entries than declared", "1 array\n" + e0 + e1 + "ND\n"},
        {"number outside the array", "2 array\n" + e0 + "dup 7 " + n + " RD " + bytes + " NP\n" + e1 + "ND\n"},
        {"number outside the array, strict", "2 array\n" + e0 + "dup 7 " + n + " RD " + bytes + " NP\n" + e1 + "ND\n", 1},
        {"number with a sign", "2 array\n" + e0 + "dup -1 " + n + " RD " + bytes + " NP\n" + e1 + "ND\n"},
        {"number of ten digits", "2 array\n" + e0 + "dup 0000000001 " + n + " RD " + bytes + " NP\nND\n"},
        {"number not a number", "2 array\n" + e0 + "dup x " + n + " RD " + bytes + " NP\nND\n"},
        {"number a real", "2 array\n" + e0 + "dup 1.0 " + n + " RD " + bytes + " NP\nND\n"},
        {"length 0", "2 array\ndup 0 0 RD NP\n" + e1 + "ND\n"},
        {"length 0, strict", "2 array\ndup 0 0 RD NP\n" + e1 + "ND\n", 1},
        {"length with leading zeros", "2 array\ndup 0 00" + n + " RD " + bytes + " NP\n" + e1 + "ND\n"},
        {"length with a sign", "2 array\ndup 0 +" + n + " RD " + bytes + " NP\n" + e1 + "ND\n"},
        {"length beyond 65535", "2 array\ndup 0 70000 RD " + big + " NP\n" + e1 + "ND\n"},
        {"another word before the bytes", "2 array\ndup 0 " + n + " pop RD " + bytes + " NP\n" + e1 + "ND\n"},
        {"RD ended by a delimiter", "2 array\ndup 0 " + std::to_string(delimited.size()) + " RD" + delimited + " NP\n" + e1 + "ND\n"},
        {"three words before dup", "2 array\n" + e0 + "pop pop pop " + e1 + "ND\n"},
        {"a number before dup", "2 array\n" + e0 + "5 " + e1 + "ND\n"},
        {"a comment before dup", "2 array\n" + e0 + "%c\n" + e1 + "ND\n"},
        {"a delimiter after dup", "2 array\n" + e0 + "dup[1 " + n + " RD " + bytes + " NP\nND\n"},
        {"ND ends the array", "2 array\n" + e0 + "ND dup 1 " + n + " RD " + bytes + " NP\n"},
        {"def ends the array", "2 array\n" + e0 + "def dup 1 " + n + " RD " + bytes + " NP\n"},
        {"a name ends the array", "2 array\n" + e0 + "/x dup 1 " + n + " RD " + bytes + " NP\n"},
    };
    fixture::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string priv =
            "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
            "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/Subrs " + c.array +
            "2 index /CharStrings 1 dict dup begin\n/.notdef " + n + " RD " + bytes + " ND\n"
            "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
        const std::string path = dir.write("s.pfb", fdtest::BuildPfb(FontText{fdtest::Clear("/FullName (Subrs) readonly def"), priv}));
        TwoReadings two(path, c.strict);
        const ReadOnly& atOnce = two.atOnce;
        const ReadOnly& tokenByToken = two.tokenByToken;
        const bool ok = two.ok, ok2 = two.ok2;
        EXPECT_EQ(ok, ok2);
        EXPECT_EQ(atOnce.diag.ErrorCode, tokenByToken.diag.ErrorCode);
        EXPECT_EQ(atOnce.diag.ErrorText, tokenByToken.diag.ErrorText);
        EXPECT_EQ(atOnce.subrs, tokenByToken.subrs);
        EXPECT_EQ(atOnce.info.subrCounter, tokenByToken.info.subrCounter);
        EXPECT_EQ(atOnce.glyphs, tokenByToken.glyphs);
        EXPECT_EQ(atOnce.readings, tokenByToken.readings);
        EXPECT_EQ(atOnce.reader.tok.token.view(), tokenByToken.reader.tok.token.view());
        EXPECT_EQ(atOnce.reader.stream.position, tokenByToken.reader.stream.position);
    }
}

// The common form is the one read at once: its subroutines reach the sink with their
// numbers and bytes (the case above compares two readings; this one pins what they read).
TEST(CharstringBytes, SubrHeadsInTheCommonFormGiveTheirSubroutines) {
    const std::vector<std::uint8_t> plain = Plain("return");
    const std::vector<std::uint8_t> enc = t1asm::EncryptCharstring(plain, 4);
    const std::string bytes(enc.begin(), enc.end());
    const std::string n = std::to_string(bytes.size());
    const std::string priv =
        "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
        "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/Subrs 2 array\ndup 1 " + n + " RD " +
        bytes + " NP\ndup 0 " + n + " RD " + bytes + " NP\nND\n2 index /CharStrings 1 dict dup begin\n/.notdef " + n +
        " RD " + bytes + " ND\nend\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
        "mark currentfile closefile\n";
    fixture::TempDir dir;
    const std::string path = dir.write("s.pfb", fdtest::BuildPfb(FontText{fdtest::Clear("/FullName (Subrs) readonly def"), priv}));
    ReadOnly r;
    ASSERT_TRUE(r.Read(path)) << r.diag.ErrorText;
    ASSERT_EQ(r.subrs.size(), 2u);
    // Decrypted, the four leading bytes kept (the fixture's are zero).
    const std::string body = std::string(4, '\0') + std::string(plain.begin(), plain.end());
    EXPECT_EQ(r.subrs[0].substr(0, 4 + body.size()), "1 [" + body + "]");
    EXPECT_EQ(r.subrs[1].substr(0, 4 + body.size()), "0 [" + body + "]");
    EXPECT_EQ(r.info.subrCounter, 2);
    EXPECT_EQ(r.glyphs, std::vector<std::string>{".notdef"});
}

}  // namespace
}  // namespace wxr
