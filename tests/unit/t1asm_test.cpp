// The font assembler, checked against the Type 1 encodings and against two independent
// readers: t1disasm (t1utils) must give back the charstrings, FreeType must load the fonts.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "support/fonts.h"
#include "support/freetype_oracle.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/type1_cipher.h"
#include "tools/t1asm/t1asm.h"

namespace wxr {
namespace {

using t1asm::Form;
using test::FtFont;
using test::FtOutline;
using test::FtPoint;

// Checks the assembler on single charstrings, on whole font files and through its command-line
// program, then checks the disassembler by assembling its output again. Expected results come from
// literal bytes, the tests' own cipher, t1disasm and FreeType. Font tests start from SampleSource
// or a small FontBuilder source and pass it to the assembler with the options of one file form.
// SourceEntries and DisasmEntries reduce a source and a t1disasm listing to the same kind of map,
// so the two can be compared directly. Bytes serves the charstring tests; an encoding error there
// is recorded without stopping the test.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_TRUE(t1asm::EncodeCharstring(text, out, error)) << error;
    return out;
}

TEST(T1asmCharstring, NumbersAndOperatorsUseTheType1Encoding) {
    // The numbers sit on both sides of each change of length: 107 is the last positive one-byte
    // value, 108 to 1131 take two bytes, and 1132 needs the five-byte form. For 1131 the bytes FA
    // FF give (250 - 247) * 256 + 255 + 108.
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"0", {0x8B}},
        {"-107", {32}},
        {"107", {246}},
        {"108", {0xF7, 0x00}},
        {"1131", {0xFA, 0xFF}},
        {"-108", {0xFB, 0x00}},
        {"-1131", {0xFE, 0xFF}},
        {"1132", {0xFF, 0x00, 0x00, 0x04, 0x6C}},
        {"-1132", {0xFF, 0xFF, 0xFF, 0xFB, 0x94}},
        {"100000", {0xFF, 0x00, 0x01, 0x86, 0xA0}},
        {"#long 5", {0xFF, 0x00, 0x00, 0x00, 0x05}},
        {"hsbw endchar seac sbw div", {13, 14, 12, 6, 12, 7, 12, 12}},
        {"#op 2 #esc 40 #byte 200", {2, 12, 40, 200}},
        {"3 0 callothersubr pop pop setcurrentpoint return % standard subroutine 0\n",
         {0x8E, 0x8B, 0x0C, 0x10, 0x0C, 0x11, 0x0C, 0x11, 0x0C, 0x21, 0x0B}},
        {"1 3 callothersubr pop callsubr return", {0x8C, 0x8E, 0x0C, 0x10, 0x0C, 0x11, 0x0A, 0x0B}},
    };
    // The way back is compared as bytes because the text may differ, for instance by a dropped
    // comment. "#long 5" shows what decoding must preserve: a plain 5 would encode as the single
    // byte 0x90 instead of the five bytes given.
    for (const auto& c : cases) {
        EXPECT_EQ(Bytes(c.text), c.bytes) << c.text;
        // Decoding gives back the same bytes when encoded again.
        EXPECT_EQ(Bytes(t1asm::DecodeCharstring(c.bytes)), c.bytes) << c.text;
    }
}

TEST(T1asmCharstring, BadTokensAreRefusedWithAMessage) {
    // One case for each kind of refusal: a fraction, a word that is no Type 1 operator, 32 as an
    // operator although that byte begins a number, a missing operand, byte values just outside 0
    // to 255, and 2 to the power 32, which does not fit in 32 bits.
    for (const char* text : {"1.5 hsbw", "moveto", "#op 32", "#op", "#esc 256", "#byte -1", "4294967296"}) {
        std::vector<std::uint8_t> out;
        std::string error;
        EXPECT_FALSE(t1asm::EncodeCharstring(text, out, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(T1asmCrypt, CharstringEncryptionKeepsLenIVLeadingBytes) {
    std::vector<std::uint8_t> plain = Bytes("0 250 hsbw endchar");
    // -1 means no encryption at all, while 0 still encrypts but puts no extra bytes in front.
    for (int lenIV : {-1, 0, 4}) {
        std::vector<std::uint8_t> cipher = t1asm::EncryptCharstring(plain, lenIV);
        // Must hold before going on, because the last check steps lenIV bytes into the decrypted
        // data. The max makes -1 count as no extra bytes.
        ASSERT_EQ(cipher.size(), plain.size() + static_cast<std::size_t>(std::max(lenIV, 0)));
        if (lenIV < 0) {
            EXPECT_EQ(cipher, plain);
            continue;
        }
        // Decryption from the start key 4330 with the tests' own cipher.
        const std::string plainBack = test::Decrypt(std::string(cipher.begin(), cipher.end()), test::kCharstringKey);
        const std::vector<std::uint8_t> back(plainBack.begin(), plainBack.end());
        // Skips the leading bytes without looking at their values; just the charstring behind them
        // has to match.
        EXPECT_EQ(std::vector<std::uint8_t>(back.begin() + lenIV, back.end()), plain);
    }
}

// ---------------------------------------------------------------------------------------
// The sample font source, read once.

std::string SampleSource() {
    // A failed read is recorded with the path but does not end the test; the caller goes on with
    // whatever ReadFile returned.
    bool ok = false;
    std::string s = test::ReadFile(test::SampleSourcePath(), &ok);
    EXPECT_TRUE(ok) << test::SampleSourcePath();
    return s;
}

// Entry text of the source ("@subr 5" / "@glyph A" -> tokens), comments dropped.
std::map<std::string, std::string> SourceEntries(const std::string& src) {
    std::map<std::string, std::string> out;
    std::istringstream in(src);
    std::string line, key;
    while (std::getline(in, line)) {
        // rfind with position 0 can match just at the start of the line, which makes it a prefix
        // test.
        if (line.rfind("@subr ", 0) == 0 || line.rfind("@glyph ", 0) == 0) {
            // Drops the "@" and takes two words, so "@glyph A" gives the key "glyph A" and
            // anything after the name, such as a length, is ignored.
            std::istringstream w(line.substr(1));
            std::string kind, name;
            w >> kind >> name;
            key = kind + " " + name;
            // Creates the entry even if no text follows, so an empty charstring still counts in
            // the comparison.
            out[key];
            continue;
        }
        // Any other directive ends the entry; otherwise the lines after it would be added to the
        // last glyph.
        if (!line.empty() && line[0] == '@') { key.clear(); continue; }
        if (key.empty()) continue;
        // Without a "%" find returns npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('%'));
        // Tokens are joined by single blanks, so line breaks and indentation in the source do not
        // affect the comparison.
        std::istringstream w(line);
        std::string tok;
        while (w >> tok) out[key] += (out[key].empty() ? "" : " ") + tok;
    }
    return out;
}

// Entries of a t1disasm listing: "dup N {" / "/name {" up to the closing brace.
std::map<std::string, std::string> DisasmEntries(const std::string& listing) {
    // Builds the same keys and the same blank-separated text as SourceEntries; a change to the
    // format of one has to be made in the other.
    std::map<std::string, std::string> out;
    std::istringstream in(listing);
    std::string line, key;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::vector<std::string> t;
        std::string tok;
        while (w >> tok) t.push_back(tok);
        // "dup 5 {" becomes the key "subr 5". Requiring exactly three tokens with the brace last
        // keeps other lines that begin with dup from opening an entry.
        if (t.size() == 3 && t[0] == "dup" && t[2] == "{") { key = "subr " + t[1]; out[key]; continue; }
        if (t.size() == 2 && t[0].size() > 1 && t[0][0] == '/' && t[1] == "{") {
            key = "glyph " + t[0].substr(1);
            out[key];
            continue;
        }
        // A closing brace ends the entry, and whatever follows it on the line, such as the word
        // that stores the charstring, is dropped.
        if (!t.empty() && t[0] == "}") { key.clear(); continue; }
        if (key.empty()) continue;
        for (const auto& x : t) out[key] += (out[key].empty() ? "" : " ") + x;
    }
    return out;
}

using test::HaveProgram;

// Lists the font into a file inside dir and returns the text. The quotes keep paths with blanks in
// one piece. The file name is fixed, so a second call with the same dir replaces the first
// listing.
std::string RunT1Disasm(const std::string& fontPath, const test::TempDir& dir) {
    std::string out = dir.file("listing.txt");
    std::string cmd = "t1disasm '" + fontPath + "' '" + out + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return test::ReadFile(out);
}

struct FormCase {
    const char* label;
    t1asm::Options options;
};

// Starts each entry from default options, so an entry differs from the plain PFB just in the
// fields set here. A form added to this list is picked up by both the t1disasm and the FreeType
// test.
std::vector<FormCase> AllForms() {
    std::vector<FormCase> v;
    v.push_back({"pfb", {}});
    t1asm::Options split;
    split.binarySegmentSize = 500;
    split.splitCleartext = true;
    v.push_back({"pfb multi-segment", split});
    // The cleartext stays in one segment here. The FreeType test skips the entry with split
    // cleartext, so this is the one that shows it several binary segments.
    t1asm::Options splitBinary;
    splitBinary.binarySegmentSize = 300;
    v.push_back({"pfb split binary", splitBinary});
    t1asm::Options hex;
    hex.form = Form::PfaHex;
    v.push_back({"pfa hex", hex});
    t1asm::Options hexOneLine;
    hexOneLine.form = Form::PfaHex;
    hexOneLine.hexLineLength = 0;
    v.push_back({"pfa hex one line", hexOneLine});
    t1asm::Options bin;
    bin.form = Form::PfaBinary;
    v.push_back({"pfa binary", bin});
    return v;
}

TEST(T1asmOracle, T1DisasmGivesBackEveryCharstringInEveryForm) {
    if (!HaveProgram("t1disasm")) GTEST_SKIP() << "t1disasm not installed";
    std::string src = SampleSource();
    auto want = SourceEntries(src);
    // Guards the comparison below: if the parsing of the source broke and found nothing, two empty
    // maps could still agree.
    ASSERT_EQ(want.size(), 8u + 9u);  // 8 subroutines, 9 glyphs
    for (const auto& f : AllForms()) {
        // A new directory for each form, so no listing from an earlier pass can be taken for the
        // current one.
        test::TempDir dir;
        std::string path = test::BuildFont(dir, "s.font", src, f.options);
        ASSERT_FALSE(path.empty());
        auto got = DisasmEntries(RunT1Disasm(path, dir));
        // Comparing whole maps catches missing and surplus entries as well as changed text.
        EXPECT_EQ(got, want) << f.label;
    }
}

TEST(T1asmOracle, T1DisasmReadsOtherLenIVAndProcedureWords) {
    if (!HaveProgram("t1disasm")) GTEST_SKIP() << "t1disasm not installed";
    // rd, nd and np are the procedure names the font uses for reading a charstring and for storing
    // a glyph or a subroutine. Each set is paired with a different number of leading bytes.
    struct Case {
        int lenIV;
        const char *rd, *nd, *np;
    } cases[] = {{0, "RD", "ND", "NP"}, {4, "-|", "|-", "|"}, {7, "-|", "|-", "|"}};
    for (const auto& c : cases) {
        t1asm::FontBuilder b("WxrWords");
        b.lenIV(c.lenIV).words(c.rd, c.nd, c.np).standardSubrs();
        // The standard subroutines take 0 to 3, so a test's own start at 4.
        b.subr(4, "100 hlineto return");
        b.glyph("a", "0 500 hsbw 50 50 rmoveto 4 callsubr 100 vlineto closepath endchar");
        test::TempDir dir;
        std::string path = test::BuildFont(dir, "w.pfb", b.source());
        std::string listing = RunT1Disasm(path, dir);
        auto got = DisasmEntries(listing);
        // operator[] yields an empty string for a missing entry, so a lost subroutine shows up as
        // a plain mismatch.
        EXPECT_EQ(got["subr 4"], "100 hlineto return") << c.lenIV << c.rd;
        EXPECT_EQ(got["glyph a"], "0 500 hsbw 50 50 rmoveto 4 callsubr 100 vlineto closepath endchar");
        EXPECT_NE(listing.find(std::string("/a {\n")), std::string::npos);
        // DisasmEntries drops what follows the brace, so the storing word is looked up in the raw
        // listing.
        EXPECT_NE(listing.find(std::string("} ") + c.nd), std::string::npos) << listing;
    }
}

// ---------------------------------------------------------------------------------------
// FreeType loads the fonts and sees the outlines the charstrings draw.

std::vector<FtPoint> On(std::initializer_list<std::pair<long, long>> pts) {
    // Builds a contour of straight lines, where each point lies on the outline; curves have to
    // list their off-curve points by hand.
    std::vector<FtPoint> v;
    for (auto [x, y] : pts) v.push_back({x, y, true});
    return v;
}

TEST(T1asmOracle, FreeTypeLoadsTheSampleInEveryFormWithItsOutlines) {
    std::string src = SampleSource();
    for (const auto& f : AllForms()) {
        // FreeType takes only one text segment in front of the binary ones.
        if (f.options.splitCleartext) continue;
        SCOPED_TRACE(f.label);
        std::string error;
        // A failed assembly gives an empty string and leaves the reason in error.
        std::string bytes = t1asm::Assemble(src, f.options, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        auto font = FtFont::FromMemory(bytes, &error);
        ASSERT_TRUE(font) << error;
        EXPECT_EQ(font->postscriptName(), "WxrSample");
        EXPECT_EQ(font->glyphNames(), (std::vector<std::string>{".notdef", "space", "A", "V", "T", "o",
                                                                "period", "acute", "Aacute"}));
        // Kept until the end of the pass, because the first contour of Aacute is compared with it.
        FtOutline a;
        ASSERT_TRUE(font->outline("A", a));
        EXPECT_EQ(a.advance, 660);
        ASSERT_EQ(a.contourEnds.size(), 2u);
        EXPECT_EQ(a.contour(0),
                  On({{10, 0}, {100, 0}, {165, 170}, {495, 170}, {560, 0}, {650, 0}, {370, 700}, {290, 700}}));
        EXPECT_EQ(a.contour(1), On({{195, 250}, {330, 600}, {465, 250}}));

        // period: a drawing subroutine of four curves.
        FtOutline p;
        ASSERT_TRUE(font->outline("period", p));
        EXPECT_EQ(p.advance, 250);
        // Four curves give 12 points, one on the outline and two off it for each curve. The last
        // two off-curve points lead back to (125, 0), which is not repeated at the end.
        std::vector<FtPoint> dot = {{125, 0, true},  {161, 0, false},  {190, 29, false}, {190, 65, true},
                                    {190, 101, false}, {161, 130, false}, {125, 130, true}, {89, 130, false},
                                    {60, 101, false},  {60, 65, true},    {60, 29, false},  {89, 0, false}};
        EXPECT_EQ(p.points, dot);

        // T: a flex along the top of the bar becomes two curves; the stem comes from a subroutine.
        FtOutline t;
        ASSERT_TRUE(font->outline("T", t));
        ASSERT_EQ(t.contourEnds.size(), 2u);
        // The flex rises from the bar's edge at y 700 to its joint at (320, 710). The joint has to
        // appear as an on-curve point between the two curves, with no trace of the points the flex
        // mechanism uses on the way.
        std::vector<FtPoint> bar = {{20, 650, true},  {620, 650, true},  {620, 700, true},
                                    {520, 700, false}, {420, 710, false}, {320, 710, true},
                                    {220, 710, false}, {120, 700, false}, {20, 700, true}};
        EXPECT_EQ(t.contour(0), bar);
        EXPECT_EQ(t.contour(1), On({{280, 0}, {360, 0}, {360, 650}, {280, 650}}));

        // o: two contours of four curves each, hint replacement between them.
        FtOutline o;
        ASSERT_TRUE(font->outline("o", o));
        // The values are the indexes of each contour's last point: two contours of 12 points end
        // at 11 and 23.
        EXPECT_EQ(o.contourEnds, (std::vector<int>{11, 23}));
        EXPECT_EQ(o.xMin, 40);
        EXPECT_EQ(o.xMax, 520);
        EXPECT_EQ(o.yMin, -15);
        EXPECT_EQ(o.yMax, 515);

        // Aacute: A, then acute moved by (sidebearing + adx - asb, ady) = (10 + 214 - 60, 200).
        FtOutline c;
        ASSERT_TRUE(font->outline("Aacute", c));
        EXPECT_EQ(c.advance, 660);
        // Two contours from A and one from the accent.
        ASSERT_EQ(c.contourEnds.size(), 3u);
        EXPECT_EQ(c.contour(0), a.contour(0));
        // The shift is 164 across and 200 up, so this first point, (224, 720), stands at (60, 520)
        // in the accent's own glyph.
        EXPECT_EQ(c.contour(2), On({{224, 720}, {294, 720}, {437, 880}, {337, 880}}));

        FtOutline space;
        // A glyph without marks must still load and keep its advance width; an empty outline is
        // not an error.
        ASSERT_TRUE(font->outline("space", space));
        EXPECT_TRUE(space.points.empty());
        EXPECT_EQ(space.advance, 250);

        PS_FontInfoRec info;
        ASSERT_TRUE(font->fontInfo(info));
        EXPECT_STREQ(info.full_name, "WXR Sample");
        EXPECT_STREQ(info.weight, "Regular");
        EXPECT_EQ(info.underline_position, -100);
        // These values lie in the encrypted part of the font, so they also show that FreeType
        // decrypted this form properly.
        PS_PrivateRec priv;
        ASSERT_TRUE(font->privateDict(priv));
        EXPECT_EQ(priv.num_blue_values, 6);
        // The six values are three pairs, so index 4 is the lower edge of the third zone.
        EXPECT_EQ(priv.blue_values[4], 700);
        EXPECT_EQ(priv.standard_width[0], 50);
        EXPECT_EQ(priv.standard_height[0], 80);
        EXPECT_EQ(priv.lenIV, 4);
        EXPECT_EQ(priv.unique_id, 4380010);
    }
}

TEST(T1asmOracle, FreeTypeReadsUnencryptedCharstringsAndManySubroutines) {
    // lenIV -1: the charstrings are not encrypted at all; 401 drawing subroutines.
    t1asm::FontBuilder b("WxrMany");
    b.lenIV(-1).standardSubrs();
    // Subroutine n draws a line n units to the right, so the resulting outline reveals which one
    // was called.
    for (int n = 4; n < 405; ++n) b.subr(n, std::to_string(n) + " 0 rlineto return");
    // From (10, 10), subroutine 404 leads to x 414, the vertical line to y 60 and subroutine 4 to
    // x 418. Calling 404 reaches the last entry of the array.
    b.glyph("a", "0 900 hsbw 10 10 rmoveto 404 callsubr 50 vlineto 4 callsubr closepath endchar");
    std::string error;
    std::string bytes = t1asm::Assemble(b.source(), {}, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    // The array size counts the standard entries too: 4 of them and the 401 from the loop make
    // 405.
    EXPECT_NE(t1asm::EexecPlaintext(bytes).find("/Subrs 405 array"), std::string::npos);
    auto font = FtFont::FromMemory(bytes, &error);
    ASSERT_TRUE(font) << error;
    FtOutline a;
    ASSERT_TRUE(font->outline("a", a));
    EXPECT_EQ(a.points, On({{10, 10}, {414, 10}, {414, 60}, {418, 60}}));
    EXPECT_EQ(a.advance, 900);
}

TEST(T1asmForms, AFontFileFromItsPartsKeepsTheLeadingBytesGiven) {
    // The two parts are kept short and known, so the place and length of each segment in the file
    // can be worked out from their sizes.
    const std::string clear = "%!PS-AdobeFont-1.0: X 001.000\ncurrentfile eexec\n", plain = "/a 1 def\n";
    const std::string pfb = t1asm::WriteFontFile(clear, plain, "cleartomark\n", t1asm::Options{}, "TSLN");
    // Text, binary and text segments, then the end mark.
    auto length = [&](std::size_t at) {
        std::size_t n = 0;
        // The length follows the two marker bytes with its low byte first, so the loop runs from
        // the highest byte down.
        for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<std::uint8_t>(pfb[at + 2 + static_cast<std::size_t>(i)]);
        return n;
    };
    // The length at offset 0 reads bytes 2 to 5, so the file has to hold at least a whole segment
    // header.
    ASSERT_GE(pfb.size(), 6u);
    ASSERT_EQ(pfb.substr(0, 2), std::string("\x80\x01", 2));
    ASSERT_EQ(length(0), clear.size());
    EXPECT_EQ(pfb.substr(6, clear.size()), clear);
    // Six header bytes and the cleartext lie in front of the binary segment.
    const std::size_t bin = 6 + clear.size();
    ASSERT_EQ(pfb.substr(bin, 2), std::string("\x80\x02", 2));
    // Four leading bytes and the 9 of the plain text make 13. Encryption does not change the
    // length.
    ASSERT_EQ(length(bin), 4 + plain.size());
    EXPECT_EQ(test::Decrypt(pfb.substr(bin + 6, 4 + plain.size()), test::kEexecKey), "TSLN" + plain);
    EXPECT_EQ(pfb.substr(pfb.size() - 2), std::string("\x80\x03", 2));
    // Without leading bytes given, the assembler's own: not "TSLN", and the same text behind them.
    const std::string own = t1asm::WriteFontFile(clear, plain, "cleartomark\n", t1asm::Options{});
    // bin is right for this file as well, because the same cleartext comes first.
    EXPECT_NE(test::Decrypt(own.substr(bin + 6, 4), test::kEexecKey), "TSLN");
    EXPECT_EQ(t1asm::EexecPlaintext(own), plain);
}

TEST(T1asmForms, FileStructureOfEachForm) {
    std::string src = SampleSource();
    // Walks from one segment header to the next and lists the types. A wrong length lands the walk
    // on a byte that is no marker, so the list comes out short and the comparison fails.
    auto segmentTypes = [](const std::string& f) {
        std::vector<int> types;
        std::size_t at = 0;
        while (at + 2 <= f.size() && static_cast<unsigned char>(f[at]) == 0x80) {
            int type = f[at + 1];
            types.push_back(type);
            // The end mark has no length field, so the walk must stop before reading one; the size
            // check does the same for a header that is cut off.
            if (type == 3 || at + 6 > f.size()) break;
            std::uint32_t len = 0;
            for (int i = 0; i < 4; ++i) len |= static_cast<std::uint32_t>(static_cast<unsigned char>(f[at + 2 + i])) << (8 * i);
            at += 6 + len;
        }
        return types;
    };
    std::string pfb = t1asm::Assemble(src, {});
    EXPECT_EQ(segmentTypes(pfb), (std::vector<int>{1, 2, 1, 3}));
    // The last 0x80 byte in the file has to begin the two-byte end mark, so nothing may follow it.
    EXPECT_EQ(pfb.size(), static_cast<std::size_t>(pfb.rfind('\x80')) + 2);

    // Taken from the unsplit file, to work out how many binary segments the split one must have.
    std::uint32_t binaryLength = 0;
    // Uses just the two low bytes of the length, which is enough while the cleartext is shorter
    // than 65536 bytes.
    std::size_t seg2 = 6 + static_cast<unsigned char>(pfb[2]) + 256u * static_cast<unsigned char>(pfb[3]);
    for (int i = 0; i < 4; ++i)
        binaryLength |= static_cast<std::uint32_t>(static_cast<unsigned char>(pfb[seg2 + 2 + i])) << (8 * i);
    t1asm::Options split;
    split.binarySegmentSize = 500;
    split.splitCleartext = true;
    std::vector<int> types = segmentTypes(t1asm::Assemble(src, split));
    // Two text segments, at least two binary ones, the trailer and the end mark. The check also
    // covers the indexing from both ends below.
    ASSERT_GE(types.size(), 6u);
    EXPECT_EQ(types[0], 1);
    EXPECT_EQ(types[1], 1);
    // Rounds up, since a partly filled last segment counts too: 1000 bytes give 1499 / 500 = 2
    // segments, 1001 bytes give 1500 / 500 = 3.
    EXPECT_EQ(std::count(types.begin(), types.end(), 2), (binaryLength + 499) / 500);
    EXPECT_EQ(types[types.size() - 2], 1);
    EXPECT_EQ(types.back(), 3);

    t1asm::Options hex;
    hex.form = Form::PfaHex;
    std::string pfa = t1asm::Assemble(src, hex);
    ASSERT_EQ(pfa.rfind("%!PS-AdobeFont-1.0: WxrSample", 0), 0u);
    std::size_t start = pfa.find("currentfile eexec\n");
    ASSERT_NE(start, std::string::npos);
    // 18 is the length of "currentfile eexec\n", so reading begins with the first hexadecimal
    // line.
    std::istringstream lines(pfa.substr(start + 18));
    std::string line;
    std::getline(lines, line);
    // The default line holds 64 digits, which is 32 bytes.
    EXPECT_EQ(line.size(), 64u);
    EXPECT_EQ(line.find_first_not_of("0123456789abcdef"), std::string::npos);

    // Binary eexec: the first encrypted bytes are neither hexadecimal digits nor blanks, so
    // a reader can tell the two kinds apart.
    t1asm::Options bin;
    bin.form = Form::PfaBinary;
    std::string raw = t1asm::Assemble(src, bin);
    start = raw.find("currentfile eexec\n");
    ASSERT_NE(start, std::string::npos);
    // Each of the first four bytes has to pass. The cast matters because the character tests are
    // undefined for negative char values.
    for (std::size_t i = start + 18; i < start + 22; ++i)
        EXPECT_EQ(std::isxdigit(static_cast<unsigned char>(raw[i])) || std::isspace(static_cast<unsigned char>(raw[i])), 0) << i;

    t1asm::Options header;
    header.header = "%!FontType1-1.0: WxrSample 001.000";
    std::string other = t1asm::Assemble(src, header);
    // Skips the six-byte segment header. The 35 characters are the 34 of the given header and a
    // line end.
    EXPECT_EQ(other.substr(6, 35), "%!FontType1-1.0: WxrSample 001.000\n");
    // The given header has to replace the usual first line, not be added to it.
    EXPECT_EQ(other.find("PS-AdobeFont"), std::string::npos);
}

TEST(T1asmSource, MalformedEntriesAreWrittenAsAsked) {
    t1asm::FontBuilder b("WxrBad");
    // Without encryption the charstring bytes stand in the decrypted text as they are, so the
    // checks can search for them directly.
    b.lenIV(-1);
    // The declared length wins over the text: 0 drops the whole charstring, 4 cuts the next one
    // inside a number, and 3 fills the single endchar byte up with zeros.
    b.glyph("empty", "0 100 hsbw endchar", "length=0");
    b.glyph("cut", "0 100 hsbw 1000 vmoveto endchar", "length=4");
    b.glyph("pad", "endchar", "length=3");
    // Operator byte 2 goes in by number, in the middle of an ordinary charstring.
    b.glyph("op2", "0 100 hsbw #op 2 endchar");
    t1asm::Options bin;
    bin.form = Form::PfaBinary;
    std::string font = t1asm::EexecPlaintext(t1asm::Assemble(b.source(), bin));
    EXPECT_NE(font.find("/empty 0 RD  ND"), std::string::npos);
    // 0 100 hsbw = 8B EF 0D, then the first byte of 1000 (FA 7C).
    EXPECT_NE(font.find("/cut 4 RD \x8B\xEF\x0D\xFA ND"), std::string::npos);
    // The two zero bytes are added as a counted string, because a zero inside the literal would
    // end it there.
    EXPECT_NE(font.find(std::string("/pad 3 RD \x0E") + std::string(2, '\0') + " ND"), std::string::npos);
    EXPECT_NE(font.find("/op2 5 RD \x8B\xEF\x0D\x02\x0E ND"), std::string::npos);
}

TEST(T1asmSource, SourceErrorsNameTheLine) {
    struct Case {
        const char* source;
        const char* line;
    } cases[] = {
        {"@cleartext\n/a 1 def\n@eexec\n@glyph a\n0 0 hsbw bogus\n", "line 4:"},
        {"@cleartext\n/a 1 def\n@frobnicate\n", "line 3:"},
        {"@cleartext\n@subr 1\nreturn\n", "line 2:"},
        {"@cleartext\nx\n@eexec\n@glyph a length=-3\n", "line 4:"},
        {"@cleartext\nx\n@lenIV 99\n", "line 3:"},
        {"/FontName /a def\n", "line 1:"},
        {"# only a comment\n", "line 1:"},
    };
    for (const auto& c : cases) {
        t1asm::Output o = t1asm::AssembleFont(c.source);
        EXPECT_FALSE(o.ok) << c.source;
        EXPECT_EQ(o.error.rfind(c.line, 0), 0u) << c.source << " -> " << o.error;
    }
}

TEST(T1asmProgram, WritesTheFontAndReportsErrors) {
    test::TempDir dir;
    std::string prog = std::string(WXR_BINARY_DIR) + "/wxr-t1asm";
    std::string out = dir.file("o.pfa");
    std::string cmd = prog + " --pfa --hex-line 32 -o " + out + " " + test::SampleSourcePath();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string pfa = test::ReadFile(out);
    t1asm::Options hex;
    hex.form = Form::PfaHex;
    hex.hexLineLength = 32;
    EXPECT_EQ(pfa, t1asm::Assemble(SampleSource(), hex));

    ASSERT_TRUE(test::WriteFile(dir.file("bad.t1asm"), "@cleartext\nx\n@eexec\n@glyph a\nnope\n"));
    std::string bad = prog + " -o " + dir.file("bad.pfb") + " " + dir.file("bad.t1asm") + " 2>/dev/null";
    int rc = std::system(bad.c_str());
    // system returns a wait status, from which WEXITSTATUS takes the exit code: 1 for input that
    // cannot be processed, 2 for an unknown option.
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    // A failed run must not leave an output file behind, or a build step could take it for a
    // finished font.
    EXPECT_FALSE(test::FileExists(dir.file("bad.pfb")));
    EXPECT_EQ(WEXITSTATUS(std::system((prog + " --pfz x 2>/dev/null").c_str())), 2);

    // --disasm gives the source that assembles to the same font.
    std::string src = dir.file("back.t1asm");
    ASSERT_EQ(test::RunShell(prog + " --disasm -o " + src + " " + out), 0);
    EXPECT_EQ(t1asm::Assemble(test::ReadFile(src), hex), pfa);
    // The bad source serves here as input that is not a font at all.
    EXPECT_EQ(test::RunShell(prog + " --disasm " + dir.file("bad.t1asm") + " >/dev/null 2>&1"), 1);
}

TEST(T1asmSample, TheBuildAssembledTheSampleFont) {
    bool ok = false;
    std::string built = test::ReadFile(test::SampleFontPath(), &ok);
    ASSERT_TRUE(ok) << test::SampleFontPath();
    // Compares the font from the build tree with one assembled now using default options, so it
    // fails if the built file is out of date or was made with other options.
    EXPECT_EQ(built, t1asm::Assemble(SampleSource(), {}));
}

}  // namespace
}  // namespace wxr

namespace wxr {
namespace {

TEST(T1asmDisassembler, TheSampleComesBackByteForByte) {
    std::string font = t1asm::Assemble(SampleSource(), {});
    std::string source, error;
    ASSERT_TRUE(t1asm::Disassemble(font, source, error)) << error;
    // Equal bytes also require the assembler to repeat itself exactly, including the leading bytes
    // it picks for encryption.
    EXPECT_EQ(t1asm::Assemble(source, {}), font);
    // The same from the PFA forms (their trailer is the usual one, as the assembler writes it).
    for (Form form : {Form::PfaHex, Form::PfaBinary}) {
        t1asm::Options o;
        o.form = form;
        std::string pfa = t1asm::Assemble(SampleSource(), o);
        ASSERT_TRUE(t1asm::Disassemble(pfa, source, error)) << error;
        // The same options are used again, because the file form is chosen by the caller of
        // Assemble.
        EXPECT_EQ(t1asm::Assemble(source, o), pfa);
    }
}

TEST(T1asmDisassembler, RealFontsReassembleToTheSameCharstringsAndOutlines) {
    std::vector<std::string> fonts;
    auto urw = test::UrwFonts();
    auto lm = test::LmodernFonts();
    auto ams = test::AmsFonts();
    // Takes a sample of each collection to limit the running time. Each loop starts at index 0, so
    // a collection with any font at all contributes at least one.
    for (std::size_t i = 0; i < urw.size(); i += 3) fonts.push_back(urw[i]);
    for (std::size_t i = 0; i < lm.size(); i += 10) fonts.push_back(lm[i]);
    for (std::size_t i = 0; i < ams.size(); i += 20) fonts.push_back(ams[i]);
    WXR_NEED_FONTS(fonts, "urw-base35, lmodern or amsfonts");
    long glyphs = 0;
    for (const auto& path : fonts) {
        SCOPED_TRACE(path);
        bool ok = false;
        std::string original = test::ReadFile(path, &ok);
        ASSERT_TRUE(ok);
        std::string source, error;
        ASSERT_TRUE(t1asm::Disassemble(original, source, error)) << error;
        // Default options write a PFB whatever form the original had, so the files are not
        // compared as bytes; sources and outlines are compared instead.
        std::string rebuilt = t1asm::Assemble(source, {}, &error);
        ASSERT_FALSE(rebuilt.empty()) << error;
        // Disassembled again, the rebuilt font gives the same source (up to the trailer,
        // which a PFA does not delimit).
        std::string again;
        ASSERT_TRUE(t1asm::Disassemble(rebuilt, again, error)) << error;
        auto beforeTrailer = [](const std::string& s) {
            // The cut keeps the line end before "@trailer", so the shortened text still ends in a
            // whole line. A source without a trailer is returned complete.
            std::size_t cut = s.find("\n@trailer\n");
            return cut == std::string::npos ? s : s.substr(0, cut + 1);
        };
        EXPECT_EQ(beforeTrailer(again), beforeTrailer(source));

        auto a = FtFont::FromMemory(original, &error);
        ASSERT_TRUE(a) << error;
        auto b = FtFont::FromMemory(rebuilt, &error);
        ASSERT_TRUE(b) << error;
        auto names = a->glyphNames();
        EXPECT_EQ(b->glyphNames(), names);
        // Every glyph became charstring text (none was copied as bytes).
        std::size_t entries = 0;
        // Counts directives at the start of a line; searching on from at + 1 finds the next one.
        for (std::size_t at = source.find("\n@glyph "); at != std::string::npos; at = source.find("\n@glyph ", at + 1))
            ++entries;
        EXPECT_EQ(entries, names.size());
        // The line end right after the number means that the entry carries no further settings,
        // such as a length.
        EXPECT_NE(source.find("\n@subr 0\n"), std::string::npos);
        for (const auto& n : names) {
            FtOutline x, y;
            ASSERT_TRUE(a->outline(n, x)) << n;
            ASSERT_TRUE(b->outline(n, y)) << n;
            EXPECT_EQ(x.points, y.points) << n;
            EXPECT_EQ(x.contourEnds, y.contourEnds) << n;
            EXPECT_EQ(x.advance, y.advance) << n;
            ++glyphs;
        }
    }
    // Makes sure the comparison covered a substantial number of glyphs, since loops over few or
    // empty fonts would pass without proving much.
    EXPECT_GT(glyphs, 3000);
}

TEST(T1asmDisassembler, WhatIsNotAFontIsRefused) {
    std::string source, error;
    // Three broken inputs: text without an encrypted part, a segment that claims 65535 bytes but
    // has 3, and a PFB that goes from its text straight to the end mark. The explicit length 9 is
    // needed because the data contains zero bytes, and the literals are split so that "abc" and
    // "a" are not read as further digits of the hexadecimal escape.
    for (std::string_view bad : {std::string_view("%!PS-AdobeFont-1.0 no encrypted part\n"),
                                 std::string_view("\x80\x01\xFF\xFF\x00\x00" "abc", 9),
                                 std::string_view("\x80\x01\x01\x00\x00\x00" "a" "\x80\x03", 9)}) {
        EXPECT_FALSE(t1asm::Disassemble(bad, source, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace wxr
