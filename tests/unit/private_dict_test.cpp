// The Private dictionary reader on small fonts written in the test.
#include <gtest/gtest.h>

#include "fontprog/private_dict.h"
#include "support/font_dict_fixture.h"

namespace wxr {
namespace {

using namespace fdtest;

// Builds small fonts from text, imports them and checks where each entry of the Private dictionary
// ends up: in the font header, in the program state, in the written records, or nowhere. Tests put
// their entries into a font with the fixture's helpers and kInfo, run the import on a fresh Rig,
// and then read its header, job and records, so no state passes from one case to the next. Many
// entry lists place a BlueFuzz entry after the difficult part. Its value reaching the header shows
// that the reader picked up again at the right token.
const char* kInfo = "/FullName (Wxr Private Test) def\n/FamilyName (Wxr) def";

TEST(PrivateDict, KeysAndWhereTheirValuesGo) {
    Rig rig;
    std::string entries =
        "/BlueValues [-20 0 450 470 680 700 1 2 3 4 5 6 7 8 9 10] def\n"   // 16 values, 14 kept
        "/OtherBlues [-250 -240] def\n/FamilyBlues {-21 0} def\n/FamilyOtherBlues [-251 -241 -300 -290] def\n"
        "/BlueScale 0.04379 def\n/BlueShift 6.5 def\n/BlueFuzz 0 def\n/StdHW [31.5] def\n/StdVW [69] def\n"
        "/StemSnapH [22 23.5 25] def\n/StemSnapV [25 66 69 75] def\n/ForceBold true def\n"
        "/UniqueID 5099 def\n/LanguageGroup 0 def\n/RndStemUp false def\n/MinFeature {16 16} ND\n"
        "/password 5839 def\n/ExpansionFactor 0.06 def\n/lenIV 4 def";
    // The font dictionary carries UniqueID 77 and the Private one 5099, so the checks below can
    // tell which of the two was kept.
    EXPECT_TRUE(rig.Import(FontText{Clear(kInfo, "/UniqueID 77 def"), Private(entries)}));
    EXPECT_EQ(rig.job.status.ErrorCode, 0);
    const FontHeader& h = rig.header;
    ASSERT_EQ(h.BlueValuesCount, 14);
    EXPECT_EQ(h.BlueValues[0], -20);
    EXPECT_EQ(h.BlueValues[5], 700);
    // Six real values come first, then the fillers 1, 2, 3 and so on: index 6 holds 1, index 13
    // holds 8, and the fillers 9 and 10 are dropped.
    EXPECT_EQ(h.BlueValues[13], 8);
    ASSERT_EQ(h.OtherBluesCount, 2);
    EXPECT_EQ(h.OtherBlues[1], -240);
    ASSERT_EQ(h.FamilyBluesCount, 2);   // written with braces
    EXPECT_EQ(h.FamilyBlues[0], -21);
    ASSERT_EQ(h.FamilyOtherBluesCount, 4);
    EXPECT_EQ(h.FamilyOtherBlues[3], -290);
    EXPECT_FLOAT_EQ(h.BlueScale, 0.04379f);
    EXPECT_FLOAT_EQ(h.BlueShift, 6.5f);
    EXPECT_EQ(h.BlueFuzz, 0);
    EXPECT_FLOAT_EQ(h.StdHW, 31.5f);
    EXPECT_FLOAT_EQ(h.StdVW, 69.0f);
    ASSERT_EQ(h.StemSnapHCount, 3);
    EXPECT_FLOAT_EQ(h.StemSnapH[1], 23.5f);
    ASSERT_EQ(h.StemSnapVCount, 4);
    EXPECT_FLOAT_EQ(h.StemSnapV[3], 75.0f);
    EXPECT_EQ(h.ForceBold, 1);
    EXPECT_EQ(h.UniqueID, 5099);   // the Private value replaces the font dictionary's
    EXPECT_EQ(h.UniqueID2, 5099);
    EXPECT_EQ(rig.job.program.lenIV, 4);
    EXPECT_TRUE(rig.job.program.passThroughText.empty());   // every key here is known or ignored

    // The private group holds them as written before the subroutines.
    auto priv = Group(rig.records, tag::PrivateGroup);
    EXPECT_EQ(I16(*Find(priv, 1105)), 6);   // 6.5 rounds to the even 6
    // The 14 kept values take two bytes each, which gives 28. The two dropped values must not be
    // counted in the record either.
    EXPECT_EQ(Find(priv, 1100)->data.size(), 28u);
    // Record 1115 carries the pass-through text, and it is left out altogether when that text is
    // empty.
    EXPECT_EQ(Find(priv, 1115), nullptr);
}

TEST(PrivateDict, LenIV) {
    struct Case { const char* entry; int want; };
    // Both -1 and 0 must arrive as written; treating either as "no value given" would turn it into
    // 4.
    for (Case c : {Case{"", 4}, Case{"/lenIV -1 def", -1}, Case{"/lenIV 0 def", 0}, Case{"/lenIV 2 def", 2}}) {
        Rig rig;
        // One glyph without bytes: only the dictionary value matters here.
        std::string priv = std::string("dup /Private 4 dict dup begin\n") + c.entry +
                           "\n/BlueFuzz 1 def\n/CharStrings 1 dict dup begin\n/.notdef 0 RD  ND\nend\nend\n";
        rig.Import(BuildPfb(FontText{Clear(kInfo), priv}), "l.pfb");
        EXPECT_EQ(rig.job.program.lenIV, c.want) << c.entry;
        EXPECT_EQ(rig.job.status.ErrorCode, 0) << c.entry;
    }
}

TEST(PrivateDict, StemSnapFollowedByCodeIsSkippedToItsDef) {
    Rig rig;
    std::string entries =
        "/StemSnapH [25 29 33 38 41 44 48 54 58 62 66 105 110]\n systemdict /internaldict known\n"
        " {1183615869 systemdict /internaldict get exec\n /StemSnapLength 2 copy known { get 12 lt } "
        "{ pop pop true } ifelse }\n { true } ifelse { pop [38 41] } if def\n"
        "/StemSnapV [39 43] def\n/BlueFuzz 2 def";
    EXPECT_TRUE(rig.Import(FontText{Clear(kInfo), Private(entries)}));
    // Thirteen values are written and twelve kept, so index 11 holds 105 and 110 is dropped. The
    // [38 41] inside the skipped procedure must not replace them, which would show as a count of
    // 2.
    EXPECT_EQ(rig.header.StemSnapHCount, 12);
    EXPECT_FLOAT_EQ(rig.header.StemSnapH[11], 105.0f);
    // StemSnapV stands right behind the def that ends the skipped code. A skip running on to the
    // next def would swallow it.
    EXPECT_EQ(rig.header.StemSnapVCount, 2);
    EXPECT_FLOAT_EQ(rig.header.StemSnapV[1], 43.0f);
    EXPECT_EQ(rig.header.BlueFuzz, 2);
    EXPECT_TRUE(rig.job.program.passThroughText.empty());   // no key of the skipped code leaks out
}

TEST(PrivateDict, StemSnapEndedByTheFontsNdWord) {
    struct Case { const char* nd; const char* ndDef; };
    for (Case c : {Case{"ND", "/ND{noaccess def}executeonly def"}, Case{"|-", "/|-{noaccess def}executeonly def"}}) {
        Rig rig;
        // Neither stem array is closed by a literal def. A reader waiting for one after StemSnapH
        // would run on to the def of BlueScale and lose both StemSnapV and BlueScale, so the word
        // defined just before has to count as an end too.
        std::string entries = std::string(c.ndDef) + "\n/StemSnapH [40 47] " + c.nd + "\n/StemSnapV [108 142] " + c.nd +
                              "\n/BlueScale 0.04379 def\n/StdVW [108] " + c.nd;
        EXPECT_TRUE(rig.Import(FontText{Clear(kInfo), Private(entries)})) << c.nd;
        EXPECT_EQ(rig.header.StemSnapHCount, 2) << c.nd;
        EXPECT_EQ(rig.header.StemSnapVCount, 2) << c.nd;
        EXPECT_FLOAT_EQ(rig.header.StemSnapV[1], 142.0f) << c.nd;
        EXPECT_FLOAT_EQ(rig.header.BlueScale, 0.04379f) << c.nd;
        EXPECT_FLOAT_EQ(rig.header.StdVW, 108.0f) << c.nd;
    }
}

TEST(PrivateDict, UnknownEntriesBecomePassThroughLines) {
    Rig rig;
    std::string entries =
        "/Erode { 9.5 } def\n/Foo (bar baz) def\n/Arr [1 [2] 3] def\n/Nm /Other def\n/Num 12 def\n"
        "/Proc {dup {1 2} if} bind def\n/Commented % the value follows\n{1 % inside\n 2} def\n/BlueFuzz 3 def";
    EXPECT_TRUE(rig.Import(FontText{Clear(kInfo), Private(entries)}));
    // Comments are left out: on the entry's one line they would hide the rest of it.
    const std::string want =
        "/Erode { 9.5 } def\r\n/Foo bar baz def\r\n/Arr [ 1 [ 2 ] 3 ] def\r\n/Nm Other def\r\n/Num 12 def\r\n"
        "/Proc { dup { 1 2 } if } def\r\n/Commented { 1 2 } def\r\n";
    // The text is put together again from tokens, not copied: (bar baz) loses its parentheses,
    // /Other its slash, bind is dropped, and brackets and braces are set off by single blanks.
    // BlueFuzz is a known key and so adds no line.
    EXPECT_EQ(rig.job.program.passThroughText, want);
    EXPECT_EQ(rig.header.BlueFuzz, 3);
    auto priv = Group(rig.records, tag::PrivateGroup);
    ASSERT_NE(Find(priv, 1115), nullptr);
    EXPECT_EQ(Find(priv, 1115)->data, want);
}

TEST(PrivateDict, PassThroughStaysWithinOneRecord) {
    Rig rig;
    std::string entries;
    // Numbering from 10000 keeps every name at five digits, so all lines have the same length; the
    // 21 bytes include the CR LF that ends a stored line. 4000 of them make 84000 bytes, well over
    // one record.
    for (int i = 0; i < 4000; ++i) entries += "/K" + std::to_string(10000 + i) + " 1234567 def\n";   // 21 bytes each
    entries += "/BlueFuzz 4 def";
    EXPECT_TRUE(rig.Import(FontText{Clear(kInfo), Private(entries)}));
    // Running out of room for pass-through text is not an error.
    EXPECT_EQ(rig.job.status.ErrorCode, 0);
    const std::string& t = rig.job.program.passThroughText;
    // 3120 whole lines fill the 65520 bytes of one record; the rest are left out.
    EXPECT_EQ(t.size(), 65520u);
    // 3120 lines counted from 10000 end at 13119, so the earliest entries are the ones kept and
    // the last one is not cut.
    EXPECT_EQ(t.substr(t.size() - 21), "/K13119 1234567 def\r\n");
    EXPECT_EQ(rig.header.BlueFuzz, 4);   // reading went on past the full block
    auto priv = Group(rig.records, tag::PrivateGroup);
    ASSERT_NE(Find(priv, 1115), nullptr);
    EXPECT_EQ(Find(priv, 1115)->data.size(), t.size());
}

TEST(PrivateDict, ProcedureWordsOfTheFont) {
    Rig rig;
    std::string priv =
        "dup /Private 8 dict dup begin\n/-|{string currentfile exch readstring pop}executeonly def\n"
        "/|-{noaccess def}executeonly def\n/|{noaccess put}executeonly def\n/BlueFuzz 0 |-\n"
        "/Subrs 1 array\ndup 0 " + CharstringEntry("return", "-|") + " |\n|-\n"
        "2 index /CharStrings 1 dict dup begin\n/.notdef " + CharstringEntry(NotdefCommands(), "-|") +
        " |-\nend\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
    EXPECT_TRUE(rig.Import(FontText{Clear(kInfo), priv}));
    EXPECT_EQ(rig.job.status.ErrorCode, 0);
    // The definitions of -|, |- and | look like unknown entries with a procedure as value, yet
    // they must not be passed through as such.
    EXPECT_TRUE(rig.job.program.passThroughText.empty());
    EXPECT_EQ(rig.job.program.glyphCounter, 1);
    // The reading's own words, by the font program read alone.
    ReadOnly alone;
    // The same font text is read a second time, now from a PFA file, because the words are looked
    // at on the reader itself.
    EXPECT_TRUE(alone.Read(rig.dir.write("words.pfa", BuildPfa(FontText{Clear(kInfo), priv}))));
    EXPECT_EQ(alone.reader.words.rdWord.view(), "-|");
    EXPECT_EQ(alone.reader.words.ndWord.view(), "|-");
    EXPECT_EQ(alone.reader.words.npWord.view(), "|");
    EXPECT_TRUE(alone.reader.charStringsDone);
    EXPECT_EQ(alone.glyphs, std::vector<std::string>{".notdef"});
}

TEST(PrivateDict, OtherSubrsAreSkipped) {
    struct Case { const char* otherSubrs; };
    // The cases nest braces and brackets, and the second has def inside a procedure. Stopping at
    // the first def there would leave the reader in the middle of the array, with /y next in line
    // as a key.
    for (Case c : {Case{"[ {} {} {} {systemdict /internaldict known not {pop 3} {1183615869} ifelse} executeonly ] noaccess def"},
                   Case{"[ {} { /x exch def /y 1 def } [ /a /b ] ] ND"},
                   Case{"[ ] ND"}}) {
        Rig rig;
        std::string entries = std::string("/OtherSubrs ") + c.otherSubrs + "\n/BlueFuzz 3 def\n/Kept 1 def";
        EXPECT_TRUE(rig.Import(FontText{Clear(kInfo), Private(entries)})) << c.otherSubrs;
        EXPECT_EQ(rig.header.BlueFuzz, 3) << c.otherSubrs;
        // An exact match shows two things: OtherSubrs itself is not passed through, and no name
        // from inside it, such as /x or /a, is taken for an entry.
        EXPECT_EQ(rig.job.program.passThroughText, "/Kept 1 def\r\n") << c.otherSubrs;
    }
}

TEST(PrivateDict, HeaderGroupsComeBeforeSubroutinesAndGlyphs) {
    for (bool withSubrs : {true, false}) {
        Rig rig;
        EXPECT_TRUE(rig.Import(FontText{Clear(kInfo), Private("/BlueFuzz 0 def", withSubrs)}));
        EXPECT_EQ(CountTag(rig.records, 257), 1);
        EXPECT_EQ(CountTag(rig.records, 266), 1);
        // The record count stands for "not found yet" in firstLater, since no index can reach it.
        std::size_t codeNamesEnd = 0, firstLater = rig.records.size();
        for (std::size_t i = 0; i < rig.records.size(); ++i) {
            std::uint16_t t = rig.records[i].tag;
            // Overwritten at each match, so it ends at the last 522 record, while firstLater below
            // keeps its first match.
            if (t == 522) codeNamesEnd = i;
            if ((t == 259 || t == 261) && firstLater == rig.records.size()) firstLater = i;
        }
        EXPECT_GT(codeNamesEnd, 0u);
        EXPECT_LT(codeNamesEnd, firstLater) << "withSubrs " << withSubrs;
        // This also gives the order check its weight: with neither 259 nor 261 present, firstLater
        // would stay at the record count and the comparison above would hold for nothing.
        EXPECT_EQ(CountTag(rig.records, 259), 1);   // the glyph group follows
    }
}

TEST(PrivateDict, StrictComplaintEndsTheRead) {
    Rig rig;
    rig.job.status.StrictLevel = 1;
    // The x among the numbers draws the complaint. With StrictLevel at 1 it makes the import
    // return false.
    EXPECT_FALSE(rig.Import(FontText{Clear(kInfo), Private("/BlueValues [-20 x 450 470] def")}));
    EXPECT_EQ(rig.job.status.ErrorCode, err::Complaint);
    // The message has to name the key, so that the bad entry can be found in the font.
    EXPECT_NE(rig.job.status.ErrorText.find("BlueValues"), std::string::npos) << rig.job.status.ErrorText;
}

}  // namespace
}  // namespace wxr
