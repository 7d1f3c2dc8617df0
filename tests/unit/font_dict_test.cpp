// The font dictionary reader on small fonts written in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/preferences.h"
#include "fontprog/header_read.h"
#include "fontprog/keywords.h"
#include "platform/profile.h"
#include "ui/progress.h"
#include "support/font_dict_fixture.h"
#include "support/recording_screens.h"

namespace wxr {
namespace {

using namespace fdtest;

const char* kInfo =
    "/version (001.002) readonly def\n/Notice (Made for a test) readonly def\n"
    "/FullName (Wxr Test Regular) readonly def\n/FamilyName (Wxr Test) readonly def\n"
    "/Weight (Regular) readonly def\n/ItalicAngle -12.5 def\n/isFixedPitch true def\n"
    "/UnderlinePosition -100.5 def\n/UnderlineThickness 50 def";

TEST(FontDict, ReadsTheDictionaryValues) {
    Rig rig;
    FontText f{Clear(kInfo, "/UniqueID 5012345 def\n/PaintType 2 def"), Private("/BlueFuzz 0 def")};
    EXPECT_TRUE(rig.Import(f));
    EXPECT_EQ(rig.job.status.ErrorCode, 0);
    const FontHeader& h = rig.header;
    EXPECT_EQ(h.version.view(), "001.002");
    EXPECT_EQ(h.Notice.view(), "Made for a test");
    EXPECT_EQ(h.FullName.view(), "Wxr Test Regular");
    EXPECT_EQ(h.FamilyName.view(), "Wxr Test");
    EXPECT_EQ(h.Weight.view(), "Regular");
    EXPECT_FLOAT_EQ(h.ItalicAngle, -12.5f);
    EXPECT_EQ(h.isFixedPitch, 1);
    EXPECT_FLOAT_EQ(h.UnderlinePosition, -100.5f);
    EXPECT_FLOAT_EQ(h.UnderlineThickness, 50.0f);
    // A literal name without its slash, followed by a zero character.
    EXPECT_EQ(h.FontName.view(), std::string_view("WxrTest-Regular\0", 16));
    EXPECT_EQ(h.PaintType, 2);
    const float m[6] = {0.001f, 0, 0, 0.001f, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(h.FontMatrix[i], m[i]) << i;
    const std::int16_t box[4] = {-10, -250, 1000, 900};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.FontBBox[i], box[i]) << i;
    EXPECT_EQ(h.UniqueID, 5012345);
    EXPECT_EQ(h.UniqueID2, 5012345);
    // Defaults set when the font program is opened, kept where the font does not set them.
    EXPECT_FLOAT_EQ(h.BlueScale, 0.039625f);
    EXPECT_FLOAT_EQ(h.BlueShift, 7.0f);
    EXPECT_EQ(h.BlueFuzz, 0);
    // The per-font tables are gone again.
    EXPECT_EQ(rig.job.font.glyphs, nullptr);
    EXPECT_TRUE(rig.job.font.subrCalls.empty());
    EXPECT_TRUE(rig.job.font.subrs.empty());
    // The header groups went out once, before the subroutines, with these values.
    EXPECT_TRUE(rig.job.program.headerWritten);
    EXPECT_EQ(CountTag(rig.records, 257), 1);
    auto info = Group(rig.records, tag::FontInfoGroup);
    ASSERT_NE(Find(info, 1026), nullptr);
    EXPECT_EQ(Text(*Find(info, 1026)), "WxrTest-Regular");
    EXPECT_EQ(I16(*Find(info, 1030)), -100);
    EXPECT_EQ(I16(*Find(info, 1034)), 255);
}

// A comment between a key and its value, or between the elements of an array, is no value.
TEST(FontDict, CommentsAreNeverValues) {
    Rig rig;
    FontText f{Clear("/Weight % the weight\n(Bold) readonly def\n/ItalicAngle %\n-7 def",
                     "/UniqueID % number\n 77 def\n/PaintType %\n 2 def"),
               Private("/BlueValues [-20 % base\n 0 450 % x height\n 470] def\n/BlueScale %\n 0.05 def")};
    f.clear = f.clear.replace(f.clear.find("/FontBBox {-10 "), 15, "/FontBBox % box\n{-10 % xmin\n");
    EXPECT_TRUE(rig.Import(f));
    EXPECT_EQ(rig.header.Weight.view(), "Bold");
    EXPECT_FLOAT_EQ(rig.header.ItalicAngle, -7.0f);
    EXPECT_EQ(rig.header.UniqueID, 77);
    EXPECT_EQ(rig.header.PaintType, 2);
    EXPECT_EQ(rig.header.FontBBox[0], -10);
    EXPECT_EQ(rig.header.FontBBox[3], 900);
    EXPECT_EQ(rig.header.BlueValuesCount, 4);
    EXPECT_EQ(rig.header.BlueValues[3], 470);
    EXPECT_FLOAT_EQ(rig.header.BlueScale, 0.05f);
}

TEST(FontDict, MultipleMasterFontsAreRefused) {
    struct Case { const char* info; const char* extra; };
    for (Case c : {Case{"/BlendDesignPositions [[0] [1]] def", ""}, Case{"/BlendAxisTypes [/Weight] def", ""},
                   Case{"/BlendDesignMap [[[0 0][1000 1]]] def", ""}, Case{"", "/$Blend {} def"},
                   Case{"", "/Blend 3 dict dup begin end def"}}) {
        Rig rig;
        FontText f{Clear(std::string(kInfo) + "\n" + c.info, c.extra), Private("")};
        EXPECT_FALSE(rig.Import(f)) << c.info << c.extra;
        EXPECT_EQ(rig.job.status.ErrorCode, err::NotSupported);
        EXPECT_EQ(Find(rig.records, 257), nullptr);   // stopped before any header group or glyph
        EXPECT_EQ(Find(rig.records, 259), nullptr);
        EXPECT_EQ(rig.job.font.glyphs, nullptr);
    }
}

TEST(FontDict, FontInfoStopsAtItsDeclaredSize) {
    Rig rig;
    // Nine entries declared, twelve present: the last three are read by the top level,
    // which ignores Weight and Notice but acts on FontName.
    std::string clear =
        "11 dict begin\n/FontInfo 9 dict dup begin\n/version (1) def\n/A1 1 def\n/A2 2 def\n/A3 3 def\n/A4 4 def\n"
        "/A5 5 def\n/A6 6 def\n/FullName (Full) def\n/FamilyName (Fam) def\n/Weight (Bold) def\n"
        "/Notice (late) def\n/FontName /Inner def\nend readonly def\n/Encoding StandardEncoding def\ncurrentdict end\n";
    EXPECT_TRUE(rig.Import(FontText{clear, Private("")}));
    EXPECT_EQ(rig.header.version.view(), "1");
    EXPECT_EQ(rig.header.FullName.view(), "Full");
    EXPECT_EQ(rig.header.FamilyName.view(), "Fam");
    EXPECT_TRUE(rig.header.Weight.empty());
    EXPECT_TRUE(rig.header.Notice.empty());
    EXPECT_EQ(rig.header.FontName.view(), std::string_view("Inner\0", 6));
}

TEST(FontDict, FontInfoWithoutItsEndStopsAtEexecOrPrivate) {
    // FontInfo declares more entries than it holds and has no "end": the word eexec (or
    // the Private key) that stops it is still acted on, so the font reads on.
    for (bool pfb : {false, true}) {
        Rig rig;
        std::string clear = "11 dict begin\n/FontInfo 30 dict dup begin\n/version (7) def\n/FullName (No End) def\n"
                            "/FontName /NoEnd def\n/Encoding StandardEncoding def\n";
        FontText f{clear, Private("/BlueFuzz 3 def")};
        std::string bytes = pfb ? BuildPfb(f) : BuildPfa(f);
        // BuildPfa/BuildPfb end the cleartext with "currentfile eexec": FontInfo meets eexec.
        EXPECT_TRUE(rig.Import(bytes, pfb ? "e.pfb" : "e.pfa")) << pfb;
        EXPECT_EQ(rig.header.FullName.view(), "No End");
        EXPECT_EQ(rig.header.BlueFuzz, 3) << pfb;
        EXPECT_EQ(rig.job.program.glyphCounter, 1) << pfb;   // the CharStrings were read
    }
}

TEST(FontDict, NoticeOfOneBlankIsEmpty) {
    struct Case { const char* notice; const char* stored; bool record; };
    for (Case c : {Case{"( )", "", false}, Case{"(  )", "  ", true}, Case{"(x)", "x", true}}) {
        Rig rig;
        EXPECT_TRUE(rig.Import(FontText{Clear(std::string("/Notice ") + c.notice + " def"), Private("")}));
        EXPECT_EQ(rig.header.Notice.view(), c.stored);
        EXPECT_EQ(Find(Group(rig.records, tag::FontInfoGroup), 1038) != nullptr, c.record) << c.notice;
    }
}

TEST(FontDict, FontWithoutMatrixKeepsZeros) {
    Rig rig;
    std::string clear = "5 dict begin\n/FontName /NoMatrix def\n/Encoding StandardEncoding def\ncurrentdict end\n";
    EXPECT_TRUE(rig.Import(FontText{clear, Private("")}));
    for (float v : rig.header.FontMatrix) EXPECT_EQ(v, 0.0f);
    auto info = Group(rig.records, tag::FontInfoGroup);
    ASSERT_NE(Find(info, 1032), nullptr);
    EXPECT_EQ(Find(info, 1032)->data, std::string(24, '\0'));
}

// A font program whose data ends before its CharStrings dictionary was read to its end is
// cut short, wherever that happens: nothing of it reaches the host.
TEST(FontDict, AFontProgramEndingBeforeItsGlyphsIsCutShort) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string pfa = BuildPfa(FontText{Clear(kInfo), Private("")});
    const Case cases[] = {
        {"only the start of the cleartext", pfa.substr(0, pfa.find("/FontName"))},
        {"cleartext without eexec", pfa.substr(0, pfa.find("currentfile eexec"))},
        {"no Private dictionary", BuildPfb(FontText{Clear(kInfo), "/Nothing 1 def\nmark currentfile closefile\n"})},
        {"Private without CharStrings", BuildPfb(FontText{Clear(kInfo), "dup /Private 3 dict dup begin\n/BlueFuzz 2 def\nend\n"})},
        {"binary eexec cut after the first glyph's ND",
         BuildPfa(FontText{Clear(kInfo),
                           "dup /Private 3 dict dup begin\n/CharStrings 2 dict dup begin\n/.notdef " +
                               CharstringEntry(NotdefCommands()) + " ND\n",
                           std::string("\x11\x22\x33\x44", 4), false})},
        {"PFB whose binary segment, its length fixed up, ends after the first glyph",
         BuildPfb(FontText{Clear(kInfo), "dup /Private 3 dict dup begin\n/CharStrings 2 dict dup begin\n/.notdef " +
                                             CharstringEntry(NotdefCommands()) + " ND\n"})},
    };
    for (const Case& c : cases) {
        Rig rig;
        EXPECT_FALSE(rig.Import(c.bytes, c.bytes.rfind("\x80\x01", 0) == 0 ? "cut.pfb" : "cut.pfa")) << c.what;
        EXPECT_EQ(rig.job.status.ErrorCode, err::UnexpectedEof) << c.what;
        EXPECT_EQ(rig.job.font.glyphs, nullptr) << c.what;
    }
}

TEST(FontDict, ACharStringsDictionaryOfNoGlyphsIsRefused) {
    Rig rig;
    FontText f{Clear(kInfo), "dup /Private 3 dict dup begin\n/CharStrings 0 dict dup begin\nend\nend\n"
                             "mark currentfile closefile\n"};
    EXPECT_FALSE(rig.Import(f));
    EXPECT_EQ(rig.job.status.ErrorCode, err::NoCharStringsSize);
}

TEST(FontDict, NotAFontProgram) {
    Rig rig;
    EXPECT_FALSE(rig.Import(std::string("%!FontType1-1.0: Wrong\n") + std::string(100, ' ')));
    EXPECT_EQ(rig.job.status.ErrorCode, err::NotPfb);
    EXPECT_EQ(rig.job.font.glyphs, nullptr);
}

TEST(FontDict, MakerSignatureSwitchesPasteSubrsOnForThatFont) {
    struct Case { const char* random; bool before; const char* profile; bool during; };
    const Case cases[] = {
        {"TSLN", false, nullptr, true},
        {"TSLX", false, nullptr, false},
        {"TSLN", true, nullptr, true},
        {"TSLN", false, "[Type1Import]\nTessellon=no\n", false},
        {"TSLN", false, "[Type1Import]\nTessellon=yes\n", true},
    };
    for (const Case& c : cases) {
        Rig rig;
        TempDir pdir;
        std::unique_ptr<Profile> profile;
        if (c.profile) {
            profile = std::make_unique<Profile>(pdir.write("gxw.ini", c.profile));
            rig.job.setup.settings = ReadJobSettings(profile.get());
        }
        // The font's pasteSubrs choice each time the Private dictionary reader polls.
        std::vector<bool> seen;
        test::RecordingProgress watcher;
        watcher.onPoll = [&] {
            seen.push_back(rig.job.policy.pasteSubrs);
            return false;
        };
        rig.job.setup.progress = &watcher;
        OpenProgressWindow(rig.job.setup);
        rig.options.set(opt::PollPrivate, true);
        rig.options.set(opt::PasteSubrs, c.before);
        FontText f{Clear(kInfo), Private("/BlueFuzz 0 def\n/Erode {9.5} def")};
        f.random = c.random;
        rig.Import(f);
        std::string label = std::string(c.random) + (c.profile ? c.profile : "");
        ASSERT_FALSE(seen.empty()) << label;
        EXPECT_FALSE(seen.front() && !c.before) << label;   // off in the cleartext part
        bool anyOn = std::find(seen.begin(), seen.end(), true) != seen.end();
        EXPECT_EQ(anyOn, c.during) << label;
        EXPECT_EQ(rig.job.policy.pasteSubrs, c.before) << label;   // restored afterwards
        EXPECT_EQ(rig.options.pasteSubrs(), c.before) << label;    // the option block is never written
        CloseProgressWindow(rig.job.setup);
    }
}

TEST(FontDict, KeywordsComeFromTheStringTable) {
    EXPECT_EQ(Keyword(8550), "Private");
    EXPECT_EQ(Keyword(8576), "Erode");
    EXPECT_EQ(Keyword(8580), "-|");
    EXPECT_EQ(Keyword(8597), "def");
    EXPECT_EQ(Keyword(8549), "");
    EXPECT_EQ(Keyword(8598), "");
    int found = 0;
    for (int n = 8550; n <= 8597; ++n) {
        EXPECT_FALSE(Keyword(n).empty()) << n;
        found += KeywordNumber(Keyword(n)) == n;
    }
    EXPECT_EQ(found, 48);
    EXPECT_EQ(KeywordNumber("private"), 0);   // exact, case-sensitive
}

TEST(FontDict, HeaderOnlyReadsBothDictionaries) {
    TempDir dir;
    std::string priv =
        "dup /Private 12 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
        "/BlueValues [-20 0 450 470] def\n/OtherBlues [-250 -240] def\n/BlueScale 0.05 def\n/BlueShift 6 def\n"
        "/StdHW [31] def\n/StdVW [69] def\n/StemSnapH [22 31] def\n/ForceBold true def\n"
        "/OtherSubrs [ {} {} { /x def } ] noaccess def\n/lenIV 4 def\n/Subrs 1 array\n/UniqueID 999 def\n";
    std::string path = dir.write("h.pfa", BuildPfa(FontText{Clear(kInfo, "/UniqueID 77 def"), priv}));
    ImportJob job;
    job.status.ErrorCode = 8401;
    job.status.ErrorText = "old";
    FontHeader h;
    h.BlueFuzz = 5;
    EXPECT_TRUE(ReadFontHeaderOnly(ReadingSettings{}, job.status, path, h));
    EXPECT_EQ(job.status.ErrorCode, 0);
    EXPECT_TRUE(job.status.ErrorText.empty());
    EXPECT_EQ(h.FullName.view(), "Wxr Test Regular");
    EXPECT_EQ(h.FontName.view(), std::string_view("WxrTest-Regular\0", 16));
    EXPECT_EQ(h.BlueValuesCount, 4);
    EXPECT_EQ(h.BlueValues[2], 450);
    EXPECT_EQ(h.OtherBluesCount, 2);
    EXPECT_FLOAT_EQ(h.BlueScale, 0.05f);
    EXPECT_FLOAT_EQ(h.BlueShift, 6.0f);
    EXPECT_EQ(h.BlueFuzz, kNotGiven);   // not set by the font
    EXPECT_FLOAT_EQ(h.StdHW, 31.0f);
    EXPECT_FLOAT_EQ(h.StdVW, 69.0f);
    EXPECT_EQ(h.StemSnapHCount, 2);
    EXPECT_EQ(h.ForceBold, 1);
    EXPECT_EQ(h.standardEncodingMark, 1);
    EXPECT_EQ(h.UniqueID, 77);   // the read stopped at Subrs, before the Private UniqueID

    FontHeader mm;
    std::string mmPath = dir.write("mm.pfa", BuildPfa(FontText{Clear("/BlendAxisTypes [/Weight] def"), priv}));
    EXPECT_FALSE(ReadFontHeaderOnly(ReadingSettings{}, job.status, mmPath, mm));
    EXPECT_EQ(job.status.ErrorCode, err::NotSupported);
    // Each header-only read starts clean: the failure seen is the bad file's own.
    EXPECT_FALSE(ReadFontHeaderOnly(ReadingSettings{}, job.status, dir.write("bad.pfa", std::string(30, 'x')), mm));
    EXPECT_EQ(job.status.ErrorCode, err::NotPfb);
    EXPECT_EQ(job.status.ErrorText, "Bad file - tag missing - 8001");
}

}  // namespace
}  // namespace wxr

namespace wxr {
namespace {

using namespace fdtest;

// A font cut short inside its structure fails with 8402 and gives the per-font tables back;
// a cut after the CharStrings dictionary's end leaves every glyph and reads as the whole font.
TEST(FontDict, ACutFontFailsUntilItsGlyphsAreWhole) {
    FontText base{Clear(kInfo, "/UniqueID 5 def"),
                  Private("/BlueValues [-20 0 450 470] def\n/OtherSubrs [ {} {} ] ND\n/Erode {9.5} def\n/StemSnapH [1 2] ND"),
                  std::string("\x11\x22\x33\x44", 4), false};
    const std::string whole = BuildPfa(base);
    // Binary eexec: the encrypted part starts right after "eexec\n", four random bytes first.
    const std::size_t glyphsEnd = whole.find("currentfile eexec\n") + 18 + 4 + base.priv.find("ND\nend\nend") + 6;
    int failed = 0, read = 0;
    for (std::size_t cut = 40; cut < whole.size(); cut += 53) {
        for (std::size_t at : {cut, glyphsEnd - 1, glyphsEnd}) {
            Rig rig;
            const bool ok = rig.Import(whole.substr(0, at));
            EXPECT_EQ(rig.job.font.glyphs, nullptr) << at;
            if (at < glyphsEnd) {
                EXPECT_FALSE(ok) << at;
                EXPECT_EQ(rig.job.status.ErrorCode, err::UnexpectedEof) << at;
                ++failed;
            } else {
                EXPECT_TRUE(ok) << at;
                EXPECT_EQ(rig.job.status.ErrorCode, 0) << at;
                EXPECT_EQ(rig.header.BlueValuesCount, 4) << at;
                ++read;
            }
        }
    }
    EXPECT_GT(failed, 20);
    EXPECT_GT(read, 5);
}

// Characters of the Private dictionary's text replaced: a stray closing brace is a token the
// reader passes over, so the font reads; a "(" before the glyphs are read opens a string that
// swallows the rest of the encrypted part and runs into the cleartext after it. Brackets,
// braces and slashes elsewhere end the job cleanly either way, the tables given back.
TEST(FontDict, ReplacedCharactersInThePrivateDictionary) {
    FontText base{Clear(kInfo, "/UniqueID 5 def"),
                  Private("/BlueValues [-20 0 450 470] def\n/OtherSubrs [ {} {} ] ND\n/Erode {9.5} def\n/StemSnapH [1 2] ND")};
    const std::size_t glyphsEnd = base.priv.find("ND\nend\nend") + 6;
    // The encrypted bytes of the entries, which a replaced character would only garble.
    auto inCharstring = [&](std::size_t at) {
        for (std::size_t p = base.priv.find(" RD "); p != std::string::npos; p = base.priv.find(" RD ", p + 1)) {
            std::size_t digits = base.priv.rfind(' ', p - 1) + 1;
            std::size_t n = std::stoul(base.priv.substr(digits, p - digits));
            if (at >= p + 4 && at < p + 4 + n) return true;
        }
        return false;
    };
    int runs = 0;
    for (char bad : {'}', '(', '[', '{', '/'}) {
        for (std::size_t at = 0; at < base.priv.size(); at += 29) {
            if (inCharstring(at)) continue;
            FontText f = base;
            f.priv[at] = bad;
            Rig rig;
            const bool ok = rig.Import(f);
            EXPECT_EQ(rig.job.font.glyphs, nullptr);
            EXPECT_EQ(ok, rig.job.status.ErrorCode == 0) << bad << " at " << at;
            if (bad == '}' || (bad == '(' && at >= glyphsEnd)) {
                EXPECT_TRUE(ok) << bad << " at " << at << ": " << rig.job.status.ErrorCode;
            } else if (bad == '(') {
                EXPECT_EQ(rig.job.status.ErrorCode, err::BadHex) << at;
                EXPECT_EQ(rig.job.status.ErrorText, "invalid expression $cl") << at;
            }
            ++runs;
        }
    }
    EXPECT_GT(runs, 50);
}

}  // namespace
}  // namespace wxr
