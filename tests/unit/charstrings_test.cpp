// Reading Subrs and CharStrings from whole fonts built in the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "model/font_header.h"
#include "app/import_driver.h"
#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "charstring/outline_builder.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_writer.h"
#include "exchange/tags.h"
#include "fontprog/private_entries.h"
#include "platform/profile.h"
#include "resources/strings.h"
#include "support/fonts.h"
#include "support/recording_screens.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/watched_builder.h"
#include "tools/dump/exchange_file.h"
#include "tools/t1asm/t1asm.h"

namespace wxr {
namespace {

// Builds Type 1 fonts from text, runs them through the import job, and checks what came out. The
// path of nearly all tests is Basic(), a few changes to the builder or its source text, then
// ImportSource, which writes the font, runs RunImportJob and gathers a Result. Glyphs are captured
// during the run by a callback on the outline builder, because the conversion reuses its scratch
// memory; codes, messages, record tags and leftover files are collected after the run. One test
// calls DecryptCharstring directly, and the last feeds random charstring bytes and checks that
// each round ends in a full file or one named error.
struct Glyph {
    std::vector<OutlinePoint> points;
    std::int16_t width = 0;
    bool pasteSubrs = false;       // PasteSubrs while the glyph was converted
    std::size_t subrTable = 0;     // SubrTable entries
    std::int16_t subrsCount = 0;
};

// A code of 0 is a finished import and a positive one is also copied to errorCode. Glyphs are
// keyed by name, so a second glyph of the same name replaces the first. Tags stay empty when the
// job gives no result path.
struct Result {
    std::int16_t code = -1;
    std::int16_t errorCode = 0;
    std::string errorText;
    std::map<std::string, Glyph> glyphs;
    std::vector<std::uint16_t> tags;   // the exchange file's records in order
    std::map<int, std::uint16_t> subrFlags;  // at the first glyph, for subroutines 0..15
    int messages = 0;                  // messages shown
    int filesLeft = 0;                 // files left in the job's TMPDIR (the font and gxw.ini aside)
};

Result ImportSource(const std::string& source, bool paste = false, int strict = 0) {
    test::TempDir tmp;
    const std::string font = test::BuildFont(tmp, "t.pfb", source);
    // Points the job's temporary files into the test's own directory, where the count at the end
    // can find them. It is declared after tmp and so is destroyed before it.
    test::ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    {
        // The inner block closes the stream, so the settings are on disk before Profile is given
        // the file.
        std::ofstream ini(tmp.file("gxw.ini"));
        ini << "[Type1Import]\nStrictLevel=" << strict << "\n";
    }
    ImportOptions options = ImportOptions::Defaults();
    options.set(opt::PasteSubrs, paste);
    FontHeader header;
    Profile profile(tmp.file("gxw.ini"));
    ImportJob job;
    job.setup.options = &options;
    job.setup.header = &header;
    job.setup.profile = &profile;
    Result r;
    // Called while the job runs, with r and job captured by reference, so both must outlive
    // RunImportJob. Conversions outside glyph mode are passed over.
    const BuilderWrap watch = test::Watch([&](OutlineBuilder& b) {
        const CharstringScratch& scratch = *b.Context().scratch;
        if (!scratch.cs.glyphMode) return;
        Glyph& g = r.glyphs[std::string(UpToZero(scratch.cs.glyphName.view()))];
        // Element 0 of the scratch points is left out, so points.size() equals pointCount: the
        // rmoveto, hlineto and vlineto of "A" give 3. The copy is needed since the scratch belongs
        // to the builder's context.
        g.points.assign(scratch.points.begin() + 1, scratch.points.begin() + 1 + b.d.pointCount);
        g.width = b.d.width;
        g.pasteSubrs = job.policy.pasteSubrs;
        g.subrTable = job.font.subrs.size();
        g.subrsCount = job.program.subrsCount;
        // Filled while still empty, so once flags are stored later glyphs don't overwrite them.
        // The loop stops at 16 or at the end of a shorter table.
        if (r.subrFlags.empty())
            for (int i = 0; i < 16 && i < static_cast<int>(job.font.subrs.size()); ++i) r.subrFlags[i] = job.font.subrs[i].flags;
    });
    test::RecordingMessages messages;
    job.setup.messages = &messages;
    r.code = RunImportJob(job, font, watch);
    r.errorCode = job.status.ErrorCode;
    // A positive return value takes precedence over the status, so tests can read errorCode
    // whichever way the failure was reported.
    if (r.code > 0) r.errorCode = r.code;
    if (!messages.messages.empty()) r.errorText = messages.messages.back();
    r.messages = static_cast<int>(messages.messages.size());
    const std::string path = job.outcome.resultPath();
    if (!path.empty()) {
        // The tags up to the end record, as far as the file can be read.
        dump::ExchangeFile file;
        // The loader's outcome is not checked here: a file that can't be read to its end shows as
        // missing tags, which the tests look at.
        std::string error;
        dump::LoadExchangeFile(path, file, error);
        for (const dump::Record& rec : file.records) r.tags.push_back(rec.tag);
        ::unlink(path.c_str());
    }
    // Must come after the result file is unlinked, or a successful import would count its own
    // output as a leftover.
    for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
        if (e.path().filename() != "t.pfb" && e.path().filename() != "gxw.ini") ++r.filesLeft;
    return r;
}

// The smallest font the tests share: the standard subroutines, .notdef and one drawn glyph. Tests
// add their own subroutines from number 4 or 5 on, leaving the standard ones as they are.
t1asm::FontBuilder Basic() {
    t1asm::FontBuilder f;
    f.standardSubrs();
    f.glyph(".notdef", "0 0 hsbw endchar");
    f.glyph("A", "10 500 hsbw 0 0 rmoveto 100 hlineto 100 vlineto endchar");
    return f;
}

// Returns tags.size() when the tag is absent, which would compare as later than any found one;
// callers must check the index against the size before comparing order.
std::size_t IndexOf(const std::vector<std::uint16_t>& tags, std::uint16_t t) {
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i] == t) return i;
    return tags.size();
}

TEST(CharStrings, GlyphsAreConvertedInOrder) {
    t1asm::FontBuilder f = Basic();
    f.glyph("B", "0 300 hsbw 5 5 rmoveto 10 20 rlineto endchar");
    Result r = ImportSource(f.source());
    ASSERT_EQ(r.code, 0) << r.errorText;
    ASSERT_TRUE(r.glyphs.count("A"));
    EXPECT_EQ(r.glyphs["A"].width, 500);
    EXPECT_EQ(r.glyphs["A"].points.size(), 3u);
    // The line starts at the moveto's (5, 5) and adds (10, 20), which gives (15, 25).
    EXPECT_EQ(r.glyphs["B"].points.back().x, 15);
    EXPECT_EQ(r.glyphs["B"].points.back().y, 25);
}

// The count is held in an int16, so 40000 becomes 32767 while 1500 stays. The table has 16 entries
// more than the count: 1500 + 16 = 1516 and 32767 + 16 = 32783. The font holds far fewer
// subroutines than announced, so reading must also stop at the array's real end and still reach
// the glyphs.
TEST(CharStrings, SubrsCountIsCutAtTheInt16RangeAndTheFirstDupWithoutANumberEndsTheArray) {
    struct Case { int announced; int count; std::size_t table; };
    for (Case c : {Case{1500, 1500, 1516u}, Case{40000, 32767, 32783u}}) {
        t1asm::FontBuilder f = Basic();
        f.subrsCount(c.announced);
        f.subr(4, "50 hlineto return");
        f.glyph("C", "0 300 hsbw 0 0 rmoveto 4 callsubr endchar");
        Result r = ImportSource(f.source(), true);
        ASSERT_EQ(r.code, 0) << r.errorText;
        ASSERT_TRUE(r.glyphs.count("C"));
        EXPECT_EQ(r.glyphs["C"].subrsCount, c.count);
        EXPECT_EQ(r.glyphs["C"].subrTable, c.table);
        EXPECT_EQ(r.glyphs["C"].points.back().x, 50);   // pasted
    }
}

// The paste option stays off, so a true pasteSubrs comes from the job's own scan. The glyph leaves
// 0 40 on the stack before calling subroutine 5: the first body brings its own operands, the
// second consumes the caller's, and the third calls subroutine 1, the start of flex. One such
// subroutine turns pasting on for the font.
TEST(CharStrings, ScanDecidesWhetherSubroutinesArePasted) {
    struct Case { const char* what; const char* subr; bool pasted; };
    const Case cases[] = {
        {"balanced subroutine is kept", "0 50 rlineto return", false},
        {"subroutine taking an operand", "rlineto return", true},
        {"subroutine calling flex", "1 callsubr return", true},
    };
    for (const Case& c : cases) {
        t1asm::FontBuilder f = Basic();
        f.subr(5, c.subr);
        f.glyph("C", "0 300 hsbw 0 0 rmoveto 0 40 5 callsubr 10 hlineto endchar");
        Result r = ImportSource(f.source());
        ASSERT_EQ(r.code, 0) << c.what << ": " << r.errorText;
        ASSERT_TRUE(r.glyphs.count("C")) << c.what;
        const Glyph& g = r.glyphs["C"];
        EXPECT_EQ(g.pasteSubrs, c.pasted) << c.what;
        bool marker = false;
        // A call that is kept leaves a point of type Call in the outline; a pasted one leaves the
        // subroutine's own points instead. So the marker is expected in the first case alone.
        for (const OutlinePoint& p : g.points) marker |= p.type == pt::Call;
        EXPECT_EQ(marker, !c.pasted && std::string(c.what) == "balanced subroutine is kept") << c.what;
    }
}

// No glyph here calls a subroutine, so the flags can't come from use. Subroutine 4 has the hint
// replacement body, which takes the number of the subroutine to call from its caller, and gets a
// flag of its own instead of StdSubr.
TEST(CharStrings, FirstFiveEntriesAreMarkedStandard) {
    t1asm::FontBuilder f = Basic();
    f.subr(4, "1 3 callothersubr pop callsubr return");
    Result r = ImportSource(f.source(), true);
    ASSERT_EQ(r.code, 0) << r.errorText;
    EXPECT_TRUE(r.subrFlags[0] & sf::StdSubr);
    EXPECT_TRUE(r.subrFlags[1] & sf::StdSubr);
    EXPECT_TRUE(r.subrFlags[2] & sf::StdSubr);
    EXPECT_TRUE(r.subrFlags[3] & sf::StdSubr);
    EXPECT_TRUE(r.subrFlags[4] & sf::StdHintSubr);
    EXPECT_FALSE(r.subrFlags[4] & sf::StdSubr);
}

// Each fault is imported twice: at level 0 glyph "D", placed after it, must still arrive, and at
// level 1 the import must stop with the exact code and text. The numbers in the texts follow from
// the entries already read: the four standard subroutines give 4, and subroutine 5 before the bad
// number 9 makes it 5.
TEST(CharStrings, MalformedEntriesStrictAndTolerant) {
    struct Case { const char* what; std::function<void(t1asm::FontBuilder&)> add; std::int16_t strictCode; std::string text; };
    const std::vector<Case> cases = {
        // The entry counter counts the entries read before this one.
        {"subroutine number out of range", [](t1asm::FontBuilder& f) { f.subrsCount(6); f.subr(5, "return"); f.subr(9, "return"); },
         err::SubrRange, "Нарушение диапазона в п/п 5"},
        {"subroutine of length 0", [](t1asm::FontBuilder& f) { f.subr(5, "return", "length=0"); }, err::SubrZeroLength,
         "Нулевая длина в п/п 4"},
        {"glyph of length 0", [](t1asm::FontBuilder& f) { f.glyph("Z", "", "length=0"); }, err::ZeroLengthGlyph,
         "Zero lengts in symbolZ"},
    };
    for (const Case& c : cases) {
        t1asm::FontBuilder f = Basic();
        c.add(f);
        f.glyph("D", "0 300 hsbw 0 0 rmoveto 7 hlineto endchar");
        Result tolerant = ImportSource(f.source(), true, 0);
        EXPECT_EQ(tolerant.code, 0) << c.what << ": " << tolerant.errorText;
        EXPECT_TRUE(tolerant.glyphs.count("D")) << c.what;
        Result strict = ImportSource(f.source(), true, 1);
        EXPECT_EQ(strict.errorCode, c.strictCode) << c.what;
        EXPECT_EQ(strict.errorText, c.text) << c.what;
    }
}

// With a count of 2, .notdef and "A" use it up, and "E" and "F" are dropped without an error. With
// a count of 40, the end of the dictionary ends the reading after the two glyphs present.
TEST(CharStrings, MoreAndFewerEntriesThanAnnounced) {
    t1asm::FontBuilder more = Basic();
    more.glyph("E", "0 300 hsbw 0 0 rmoveto 1 hlineto endchar");
    more.glyph("F", "0 300 hsbw 0 0 rmoveto 2 hlineto endchar");
    more.glyphCount(2);
    Result r = ImportSource(more.source());
    ASSERT_EQ(r.code, 0) << r.errorText;
    EXPECT_TRUE(r.glyphs.count("A"));
    EXPECT_FALSE(r.glyphs.count("E"));
    EXPECT_FALSE(r.glyphs.count("F"));

    t1asm::FontBuilder fewer = Basic();
    fewer.glyphCount(40);
    Result s = ImportSource(fewer.source());
    ASSERT_EQ(s.code, 0) << s.errorText;
    EXPECT_TRUE(s.glyphs.count("A"));
}

TEST(CharStrings, DictionaryWithoutCountStops) {
    std::string src = Basic().source();
    const std::string key = "/CharStrings ";
    auto at = src.find(key);
    ASSERT_NE(at, std::string::npos);
    auto end = src.find(" dict", at);
    // Erases just the digits between the key and " dict"; the length is the distance from the
    // key's start to " dict" less the key itself.
    src.erase(at + key.size(), end - at - key.size());   // "/CharStrings  dict dup begin"
    Result r = ImportSource(src);
    EXPECT_EQ(r.errorCode, err::NoCharStringsSize);
}

// Had the padding been converted, the import would have failed, so code 0 shows the bytes were
// skipped. "G" arriving shows that reading resumed at the right place after them.
TEST(CharStrings, VeryLongGlyphIsDroppedUnread) {
    t1asm::FontBuilder f = Basic();
    f.glyph("Huge", "0 300 hsbw", "length=49152");   // zero padding would be unknown operators
    f.glyph("G", "0 300 hsbw 0 0 rmoveto 3 hlineto endchar");
    Result r = ImportSource(f.source());
    ASSERT_EQ(r.code, 0) << r.errorText;
    EXPECT_FALSE(r.glyphs.count("Huge"));
    EXPECT_TRUE(r.glyphs.count("G"));
}

TEST(CharStrings, SecondSubrsArrayIsReadAndDropped) {
    t1asm::FontBuilder f = Basic();
    f.subr(5, "0 50 rlineto return");
    f.glyph("H", "0 300 hsbw 0 0 rmoveto 5 callsubr endchar");
    std::string src = f.source();
    // A second array after a FontDirectory test, with another subroutine 5.
    const std::string mark = "@text\n";
    auto at = src.find(mark);
    ASSERT_NE(at, std::string::npos);
    // The inserted ND closes the first array before the second begins. Both define subroutine 5,
    // with heights 50 and 99, so the last point's y tells which one was used; pasting is on to
    // bring that point into the glyph.
    src.insert(at, "@text\nND\nFontDirectory /WxrTest known\n/Subrs 6 array\n@subr 5\n0 99 rlineto return\n");
    Result r = ImportSource(src, true);
    ASSERT_EQ(r.code, 0) << r.errorText;
    ASSERT_TRUE(r.glyphs.count("H"));
    EXPECT_EQ(r.glyphs["H"].points.back().y, 50);
}

// With lenIV -1 the bytes are stored plain and without leading bytes, so decrypting or skipping
// four would spoil them. The moveto, the pasted line up 50 and the line across 20 make three
// points ending at (20, 50).
TEST(CharStrings, UnencryptedCharstrings) {
    t1asm::FontBuilder f = Basic();
    f.lenIV(-1);
    f.subr(5, "0 50 rlineto return");
    f.glyph("I", "0 300 hsbw 0 0 rmoveto 5 callsubr 20 hlineto endchar");
    Result r = ImportSource(f.source(), true);
    ASSERT_EQ(r.code, 0) << r.errorText;
    ASSERT_TRUE(r.glyphs.count("I"));
    EXPECT_EQ(r.glyphs["I"].points.size(), 3u);
    EXPECT_EQ(r.glyphs["I"].points.back().x, 20);
    EXPECT_EQ(r.glyphs["I"].points.back().y, 50);
}

// The subroutine is balanced and pasting is off, so it is kept and a subroutine group is written
// in both runs. Its place changes: after the glyphs with the standard encoding, before them with
// an encoding vector.
TEST(CharStrings, SubroutineGroupFollowsTheGlyphsOnlyForTheStandardEncoding) {
    for (bool standard : {true, false}) {
        t1asm::FontBuilder f = Basic();
        if (!standard) f.encodingVector({{65, "A"}});
        f.subr(5, "0 50 rlineto return");
        f.glyph("J", "0 300 hsbw 0 0 rmoveto 5 callsubr endchar");
        Result r = ImportSource(f.source());
        ASSERT_EQ(r.code, 0) << r.errorText;
        const std::size_t subrs = IndexOf(r.tags, tag::GroupBegin(tag::SubrGroup));
        const std::size_t glyphs = IndexOf(r.tags, tag::GroupBegin(tag::GlyphGroup));
        ASSERT_LT(subrs, r.tags.size()) << standard;
        ASSERT_LT(glyphs, r.tags.size()) << standard;
        EXPECT_EQ(subrs > glyphs, standard) << standard;
    }
}

TEST(CharStrings, DecryptionUndoesTheCharstringEncryption) {
    std::vector<std::uint8_t> plain = {1, 2, 3, 4, 139, 139, 13, 14, 0, 255, 128};
    std::vector<std::uint8_t> cipher = t1asm::EncryptCharstring(plain, 4);
    ASSERT_EQ(cipher.size(), plain.size() + 4);
    // Works in place and from the first byte, since each key depends on the cipher bytes before
    // it. The four leading bytes stay in the buffer, so the comparison starts behind them.
    DecryptCharstring(cipher.data(), cipher.size());
    EXPECT_EQ(std::vector<std::uint8_t>(cipher.begin() + 4, cipher.end()), plain);
    std::uint8_t one[1] = {0x10};   // the first key byte is 4330 >> 8 = 16
    DecryptCharstring(one, 1);
    EXPECT_EQ(one[0], 0);
}

}  // namespace
}  // namespace wxr

namespace wxr {
namespace {

TEST(CharStringsFuzz, RandomCharstringBytesEndInAResultOrANamedError) {
    // The fixed seed repeats the same fonts from run to run with the same standard library.
    // Changing the seed, the order of draws or the number of rounds changes the fonts, and with
    // them the failure counts checked at the end.
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 60);
    // Gives 0 to 60 items. With calls on, a byte below 30 becomes a call to one of the subroutines
    // 0 to 8, for instance 13 gives "4 callsubr"; plain random bytes would seldom form a valid
    // call. Subroutine bodies are made with calls off.
    auto randomText = [&](bool calls) {
        std::string t;
        for (int i = len(rng); i > 0; --i) {
            int b = byte(rng);
            if (calls && b < 30) t += std::to_string(b % 9) + " callsubr ";
            else t += "#byte " + std::to_string(b) + " ";
        }
        return t;
    };
    int failures = 0;
    std::map<int, int> codes;
    for (int round = 0; round < 60; ++round) {
        t1asm::FontBuilder f;
        // Even rounds leave out the standard subroutines, so calls to 0 to 3 meet numbers the font
        // never defines. Pasting is asked for in every third round, so both settings occur with
        // and without them.
        if (round % 2) f.standardSubrs();
        for (int s = 4; s < 9; ++s) f.subr(s, randomText(false) + "return");
        f.glyph(".notdef", "0 0 hsbw endchar");
        for (const char* g : {"A", "B", "C"}) f.glyph(g, "0 500 hsbw " + randomText(true) + " endchar");
        Result r = ImportSource(f.source(), round % 3 == 0);
        EXPECT_EQ(r.filesLeft, 0) << round;
        if (r.code == 0) {
            // A finished exchange file, read to its closing record, and no message.
            ASSERT_FALSE(r.tags.empty()) << round;
            EXPECT_EQ(r.tags.back(), 2) << round;
            EXPECT_EQ(r.messages, 0) << round << " " << r.errorText;
            continue;
        }
        // A failure: a code of the string table, its message shown once, no file.
        ++failures;
        ASSERT_GT(r.code, 0) << round;
        codes[r.code]++;
        EXPECT_TRUE(r.tags.empty()) << round;
        EXPECT_EQ(r.messages, 1) << round;
        const std::string_view text = LoadString(r.code);
        EXPECT_FALSE(text.empty()) << round << " code " << r.code;
        // Compares just the start, because a message may carry a glyph name or number after the
        // table's text.
        EXPECT_EQ(r.errorText.substr(0, text.size()), text) << round << " code " << r.code;
    }
    // Random bytes hold unknown operators and short stacks: most fonts fail, by name.
    EXPECT_GT(failures, 10);
    // At least one round must succeed, or the checks on a finished file above would never have
    // run.
    EXPECT_LT(failures, 60);
    EXPECT_TRUE(codes.count(err::UnexpectedCommand)) << "no unknown operator in 60 rounds";
    EXPECT_TRUE(codes.count(err::StackEmpty)) << "no short stack in 60 rounds";
}

}  // namespace
}  // namespace wxr
