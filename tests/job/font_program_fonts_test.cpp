// Font programs in the shapes that font tools write, made with the assembler and edited by
// hand where the assembler writes only the usual shape: each imports with subroutines kept
// and pasted, every glyph equal to FreeType's reading of the same file. Broken files of the
// same shapes keep their messages.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "model/import_options.h"
#include "support/font_source.h"
#include "support/fonts.h"
#include "support/freetype_compare.h"
#include "support/freetype_oracle.h"
#include "support/import_runner.h"
#include "support/temp_dir.h"
#include "tools/t1asm/t1asm.h"

namespace wxr {
namespace {

constexpr const char* kProcedures =
    "/RD{string currentfile exch readstring pop}executeonly def\n"
    "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n";

// The parts of a font that the cases change.
struct Parts {
    std::string fontInfo = "/FullName (WXR Read) readonly def /Weight (Medium) readonly def";
    std::string procedures = kProcedures;   // the RD, ND and NP definitions
    std::string words;                      // @rd/@nd/@np directives for the entries
    std::string privateEntries;             // inserted before the Subrs
    std::string subrs;                      // "/Subrs ..." with its entries, up to before the ND
    std::string afterSubrs = "@text\nND\n";
    std::string glyphA = "20 600 hsbw 100 100 rmoveto 5 callsubr 0 300 rlineto -200 0 rlineto closepath endchar";
};

std::string SubrLines(int from, int to, const char* text = "return") {
    std::string s;
    for (int n = from; n <= to; ++n) s += "@subr " + std::to_string(n) + "\n" + text + "\n";
    return s;
}

Parts WithSubrs(int count, const std::string& entries) {
    Parts p;
    p.subrs = "/Subrs " + std::to_string(count) + " array\n" + entries;
    return p;
}

Parts Usual() { return WithSubrs(6, SubrLines(0, 4) + "@subr 5\n200 0 rlineto return\n"); }

std::string Source(const Parts& p) {
    test::FontSource f;
    f.name = "WxrRead";
    f.fontInfoSize = 4;
    f.fontInfo = p.fontInfo;
    f.clearEnd = "currentdict end";
    f.beforeEexec = "@lenIV 4\n" + p.words;
    f.privateSize = 10;
    f.procedures = p.procedures;
    f.privateEntries += p.privateEntries;
    f.subrCount = -1;   // the entries say it
    f.subrs = p.subrs + "\n";
    f.afterSubrs = p.afterSubrs;
    f.glyphCount = 3;
    f.glyphs = test::Glyph("A", p.glyphA) +
               test::Glyph("B", "30 500 hsbw 50 0 rmoveto 300 0 rlineto 0 200 rlineto closepath endchar");
    return f.text();
}

std::string Assemble(const Parts& p, t1asm::Form form = t1asm::Form::PfaHex) {
    t1asm::Options o;
    o.form = form;
    o.hexLineLength = 0;   // the hexadecimal part as one line, for the edits below
    std::string error;
    std::string bytes = t1asm::Assemble(Source(p), o, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// The hexadecimal encrypted part of a font assembled with one hex line: [start, end).
void HexPart(const std::string& font, std::size_t& start, std::size_t& end) {
    start = font.find("eexec\n") + 6;
    end = font.find('\n', start);
}

// The hexadecimal part rewritten: lines of `line` digits, and `blanks` after every third digit
// from the ninth on (FreeType takes the part for hexadecimal by its first digits).
std::string Reflow(const std::string& font, std::size_t line, const std::string& blanks = "") {
    std::size_t start = 0, end = 0;
    HexPart(font, start, end);
    std::string out = font.substr(0, start);
    for (std::size_t i = start, col = 0; i < end; ++i) {
        out += font[i];
        ++col;
        if (!blanks.empty() && i - start >= 8 && (i - start) % 3 == 2) out += blanks;
        if (col == line) {
            out += '\n';
            col = 0;
        }
    }
    return out + font.substr(end);
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

std::string Write(const test::TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(test::WriteFile(path, bytes));
    return path;
}

struct ValidCase {
    const char* what;
    std::string font;   // the file's bytes
    std::function<void(const test::ImportRun&)> check = {};   // further checks of the result
    // Where FreeType refuses the shape itself: the same glyphs in the usual shape, for
    // FreeType to read instead.
    std::string reference = {};
};

void ExpectEqualToFreeType(const ValidCase& c, const test::TempDir& dir) {
    SCOPED_TRACE(c.what);
    const std::string path = Write(dir, "f.pfa", c.font);
    const std::string ftPath = c.reference.empty() ? path : Write(dir, "reference.pfa", c.reference);
    std::string ftError;
    auto ft = test::FtFont::Open(ftPath, &ftError);
    ASSERT_TRUE(ft) << ftError;
    ASSERT_EQ(ft->glyphCount(), 3);
    for (bool paste : {false, true}) {
        test::FontComparison r = test::CompareWithFreeType(path, *ft, [&](ImportOptions& o) { o.set(opt::PasteSubrs, paste); });
        ASSERT_EQ(r.result, 0) << "paste " << paste << ": " << r.message;
        EXPECT_EQ(r.glyphs, 2) << "paste " << paste;
        EXPECT_EQ(r.equal, 2) << "paste " << paste << ": " << (r.differences.empty() ? "" : r.differences.front());
    }
    if (c.check) c.check(*test::RunImport(path));
}

TEST(FontProgramFonts, SubrsArraysOfAnyLengthAndEntriesOutsideThem) {
    std::vector<ValidCase> cases;
    {   // More entries than the old capacity of 1244; the glyph calls two of the last ones.
        Parts p = WithSubrs(1500, SubrLines(0, 1299) + "@subr 1300\n200 0 rlineto return\n" + SubrLines(1301, 1497) +
                                      "@subr 1498\n30 40 rmoveto 0 100 rlineto 100 0 rlineto closepath return\n"
                                      "@subr 1499\n0 300 rlineto return\n");
        p.glyphA = "20 600 hsbw 100 100 rmoveto 1300 callsubr 1499 callsubr -200 0 rlineto closepath 1498 callsubr endchar";
        cases.push_back({"1500 entries", Assemble(p)});
    }
    {   // Declared beyond the int16 range: entries from 32767 on are skipped with their bytes.
        Parts p = WithSubrs(40000, SubrLines(0, 4) + "@subr 32766\n200 0 rlineto return\n@subr 39000\n0 999 rlineto return\n");
        p.glyphA = "20 600 hsbw 100 100 rmoveto 32766 callsubr 0 300 rlineto -200 0 rlineto closepath endchar";
        cases.push_back({"declared 40000", Assemble(p)});
    }
    // An entry numbered outside its array of 8 does not use up one of its entries: the real
    // entries after it are read. (FreeType refuses the file; it reads the one without it.)
    cases.push_back({"dup 9 in an array of 8",
                     Assemble(WithSubrs(8, SubrLines(0, 4) + "@subr 9\n0 999 rlineto return\n@subr 6\nreturn\n@subr 7\nreturn\n"
                                                              "@subr 5\n200 0 rlineto return\n")),
                     {},
                     Assemble(WithSubrs(8, SubrLines(0, 4) + "@subr 6\nreturn\n@subr 7\nreturn\n@subr 5\n200 0 rlineto return\n"))});
    {   // Fewer entries than announced, and no ND before the CharStrings key: the key is
        // where the array ends, and it is still read as the key.
        Parts p = WithSubrs(10, SubrLines(0, 4) + "@subr 5\n200 0 rlineto return\n");
        p.afterSubrs = "@text\n";
        cases.push_back({"fewer entries, no ND", Assemble(p)});
    }
    test::TempDir dir;
    {   // A second Subrs array in the same Private dictionary: the first one is the font's,
        // as FreeType takes it, and the second leaves the file as it is without it.
        Parts p = Usual();
        p.afterSubrs = "@text\nND\n/Subrs 6 array\n" + SubrLines(0, 4) + "@subr 5\n0 999 rlineto return\n@text\nND\n";
        const std::string single = Write(dir, "single.pfa", Assemble(Usual()));
        cases.push_back({"a second array", Assemble(p), [single](const test::ImportRun& run) {
                             auto alone = test::RunImport(single);
                             ASSERT_EQ(alone->result, 0) << alone->why();
                             ASSERT_EQ(run.file.records.size(), alone->file.records.size());
                             for (std::size_t i = 0; i < run.file.records.size(); ++i) {
                                 EXPECT_EQ(run.file.records[i].tag, alone->file.records[i].tag) << "record " << i;
                                 EXPECT_EQ(run.file.records[i].payload, alone->file.records[i].payload) << "record " << i;
                             }
                         }});
    }
    for (const ValidCase& c : cases) ExpectEqualToFreeType(c, dir);
}

constexpr const char* kOtherSubrsCode =
    "{} {} {}\n{systemdict /internaldict known not {pop 3}\n"
    "{1183615869 systemdict /internaldict get exec dup /startlock known\n"
    "{/startlock get exec} {dup /strtlck known {/strtlck get exec} {pop 3} ifelse} ifelse} ifelse} executeonly\n";

TEST(FontProgramFonts, OtherSubrsAndCommentsInTheFormsFontToolsWrite) {
    auto with = [](const std::string& entries, const std::string& subrsTail = "@text\nND\n") {
        Parts p = Usual();
        p.privateEntries = entries;
        p.afterSubrs = subrsTail;
        return Assemble(p);
    };
    const std::string comments = "% Copyright (c) 1987-1990 Adobe Systems Incorporated.\n% All Rights Reserved.\n"
                                 "% This code to be used for Flex and hint replacement.\n% Version 1.1 [ { \n";
    std::vector<ValidCase> cases = {
        {"comment lines before the bracket", with("/OtherSubrs\n" + comments + "[" + kOtherSubrsCode + "] noaccess def\n")},
        {"array built with puts, noaccess def",
         with("/OtherSubrs 4 array dup 0 {} put dup 1 {} put dup 2 {} put dup 3 {3} executeonly put noaccess def\n")},
        {"array built with puts, comments inside, ND",
         with("/OtherSubrs 4 array\n" + comments + "dup 0 {end} put\n% dup 1 } def\ndup 1 {} put dup 2 {} put\n"
              "dup 3 {3} put ND\n")},
        {"array built with puts, readonly def", with("/OtherSubrs 4 array dup 0 {} put dup 1 {} put dup 2 {def} put dup 3 {3} put readonly def\n")},
        {"comments between keys and values, in an array, before the Subrs' ND",
         with("/BlueValues % the zones\n[-10 0 % the base line\n 500 510] def\n/OtherBlues [] def\n",
              "@text\n% the end of the Subrs\nND\n"),
         [](const test::ImportRun& run) {
             EXPECT_EQ(run.header.BlueValuesCount, 4);
             EXPECT_EQ(run.header.BlueValues[2], 500);
             EXPECT_EQ(run.header.OtherBluesCount, 0);
         }},
    };
    {   // "2 index%" written straight against a comment, as some converters do.
        Parts p = Usual();
        p.afterSubrs = "@text\nND\n% the glyphs follow\n";
        t1asm::Options o;
        o.form = t1asm::Form::PfaHex;
        cases.push_back({"2 index followed by a comment",
                         t1asm::Assemble(Replace(Source(p), "2 index /CharStrings", "2 index% the CharStrings\n/CharStrings"), o)});
    }
    test::TempDir dir;
    for (const ValidCase& c : cases) ExpectEqualToFreeType(c, dir);
}

TEST(FontProgramFonts, EexecWhiteSpaceHexLinesAndProcedureWords) {
    const std::string hex = Assemble(Usual());
    const std::string binary = Assemble(Usual(), t1asm::Form::PfaBinary);
    Parts noRd = Usual();
    noRd.procedures = "";
    Parts noRdBars = noRd;
    noRdBars.words = "@rd -|\n@nd |-\n@np |\n";
    Parts fontInfoProcs = Usual();
    fontInfoProcs.fontInfo = "/Foo {currentdict end pop} bind def /Bar {/Weight (Bad)} def "
                             "/FullName (WXR Read) readonly def /Weight (Medium) readonly def";
    Parts bareNumbers = Usual();
    bareNumbers.privateEntries = "/StdHW 50 def\n/StdVW [60] def\n/StemSnapH 45 def\n/BlueFuzz 0 def\n";
    const std::vector<ValidCase> cases = {
        {"eexec and two blanks", Replace(hex, "eexec\n", "eexec  \n")},
        {"eexec, tab, CR, LF, blank", Replace(hex, "eexec\n", "eexec\t\r\n ")},
        {"binary eexec, blanks, tab, CR, LF", Replace(binary, "eexec\n", "eexec  \t\r\n")},
        {"hex lines of 63 digits", Reflow(hex, 63)},
        {"hex lines of 7 digits, CR LF", Replace(Reflow(hex, 7), "\n", "\r\n")},
        {"blanks between hex digits", Reflow(hex, 61, " ")},
        {"tabs and CR between hex digits", Reflow(hex, 0, "\t\r")},
        {"no RD definition, RD ND NP", Assemble(noRd)},
        {"no RD definition, -| |- |", Assemble(noRdBars)},
        {"procedures inside FontInfo", Assemble(fontInfoProcs),
         [](const test::ImportRun& run) {
             EXPECT_EQ(run.header.Weight.view(), "Medium");
             EXPECT_EQ(run.header.FullName.view(), "WXR Read");
         },
         hex},   // FreeType refuses procedures in FontInfo
        {"bare numbers where arrays belong", Assemble(bareNumbers),
         [](const test::ImportRun& run) {
             EXPECT_FLOAT_EQ(run.header.StdHW, 50.0f);
             EXPECT_FLOAT_EQ(run.header.StdVW, 60.0f);
             EXPECT_EQ(run.header.StemSnapHCount, 1);
             EXPECT_FLOAT_EQ(run.header.StemSnapH[0], 45.0f);
             EXPECT_EQ(run.header.BlueFuzz, 0);
         }},
    };
    test::TempDir dir;
    for (const ValidCase& c : cases) ExpectEqualToFreeType(c, dir);
}

TEST(FontProgramFonts, BrokenFilesOfTheseShapesKeepTheirMessages) {
    const std::string hex = Assemble(Usual());
    std::size_t start = 0, end = 0;
    HexPart(hex, start, end);
    // A digit of the middle replaced by "G", at the first digit of a pair.
    const std::size_t bad = start + ((end - start) / 2 & ~static_cast<std::size_t>(1));
    std::string badPair = hex;
    badPair[bad] = 'G';
    const std::string badText = std::string("invalid expression $G") + hex[bad + 1];
    // The same with white space after every third digit: the pair is still the two digits.
    const std::string spacedBad = Reflow(badPair, 0, "\n ");

    struct BrokenCase {
        const char* what;
        std::string font;
        std::int16_t code;
        std::string message;
        const char* profile;
    };
    const std::vector<BrokenCase> cases = {
        {"a hex pair with a non-hex digit", badPair, 8888, badText, nullptr},
        {"the same across white space", spacedBad, 8888, badText, nullptr},
        {"cut inside the hex part", hex.substr(0, start + (end - start) / 2), 8402, "Неожиданный конец файла.", nullptr},
        {"cut inside the hex part, lines of 63", Reflow(hex, 63).substr(0, start + (end - start) / 3), 8402,
         "Неожиданный конец файла.", nullptr},
        {"dup 9 in an array of 8, strict",
         Assemble(WithSubrs(8, SubrLines(0, 4) + "@subr 9\nreturn\n@subr 6\nreturn\n@subr 7\nreturn\n@subr 5\n200 0 rlineto return\n")),
         8412, "Нарушение диапазона в п/п 5", "[Type1Import]\nStrictLevel=1\n"},
    };
    test::TempDir dir;
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = test::RunImport(Write(dir, "broken.pfa", c.font), {}, c.profile ? c.profile : "");
        EXPECT_EQ(run->result, c.code);
        EXPECT_EQ(run->messages.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(run->exchangePath.empty());
        EXPECT_TRUE(run->leftovers.empty());
    }
}

}  // namespace
}  // namespace wxr
