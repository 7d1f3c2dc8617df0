// wxr-dump on a hand-written exchange file: listing, JSON, glyph outlines and SVG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/dump/exchange_file.h"
#include "model/version.h"
#include "tools/dump/listing.h"
#include "tools/dump/slot_names.h"
#include "tools/dump/summary.h"
#include "tools/dump/svg.h"

namespace wxr {
namespace {

// Little-endian bytes written by hand, independent of the record writer.
class Bytes {
public:
    // Keeps the low eight bits, so callers may pass negative numbers and get their two's
    // complement bytes.
    Bytes& u8(int v) { s_.push_back(static_cast<char>(v & 0xFF)); return *this; }
    // Low byte first: -50 is 0xFFCE and gives CE FF.
    Bytes& u16(int v) { return u8(v).u8(v >> 8); }
    // Copies the float's bit pattern and writes its low half first: -12.5 is 0xC1480000 and gives
    // 00 00 48 C1.
    Bytes& f32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return u16(static_cast<int>(v & 0xFFFF)).u16(static_cast<int>(v >> 16));
    }
    // The closing zero belongs to the payload and counts in its length, so "Sample" makes a record
    // of 7 bytes.
    Bytes& text(std::string_view t) { s_.append(t); return u8(0); }
    // Five bytes a point, two each for x and y and one for the type; the three points of glyph A
    // make 15.
    Bytes& pt(int x, int y, int type) { return u16(x).u16(y).u8(type); }
    // Adds raw bytes with no closing zero, for payloads joined from parts and for texts that carry
    // no terminator.
    Bytes& append(const std::string& b) { s_ += b; return *this; }
    const std::string& str() const { return s_; }
    std::size_t size() const { return s_.size(); }

private:
    std::string s_;
};

// Builds an exchange file in memory as a fixed header followed by records in the order of the
// calls. It checks no nesting, so a test has to write the opening and closing records of groups
// and glyphs itself and can also leave them out.
class File {
public:
    File() {
        // Sixteen bytes, so the first record stands at offset 16. Bytes 6 and 7 are read back as
        // format version 1 and file kind 5, and the error test changes bytes 4 to 6 to get a
        // header that is refused.
        const unsigned char header[16] = {0xFF, 0x4E, 0x56, 0x53, 0x0A, 0x0D, 1, 5, 16, 0, 0, 0, 0, 0, 0, 0};
        b_.append(std::string(reinterpret_cast<const char*>(header), 16));
    }
    // A record is a two-byte tag, a two-byte payload length and the payload. The length has 16
    // bits, so a payload must stay below 65536 bytes; without one the record is just its four-byte
    // header.
    File& rec(int tag, const Bytes& payload = Bytes()) {
        b_.u16(tag).u16(static_cast<int>(payload.size())).append(payload.str());
        return *this;
    }
    File& word(int tag, int v) { return rec(tag, Bytes().u16(v)); }
    const std::string& str() const { return b_.str(); }

private:
    Bytes b_;
};

// One half of a composite record, 26 bytes: the matrix 1 0 1 0, the shift and the slot. The base
// comes first and the accent second, 52 bytes together.
Bytes Component(float dx, float dy, int slot) {
    return Bytes().f32(1).f32(0).f32(1).f32(0).f32(dx).f32(dy).u16(slot);
}

// A small file: font info, three glyphs (one inlining a kept subroutine twice, one with a
// curve), a reference composite, the subroutine group, a kern pair and a code name.
std::string SampleFile() {
    // The tests below count on this exact content: 55 records, FontName at offset 28, four glyphs,
    // one subroutine and one kern pair. A record added or moved here changes those numbers.
    File f;
    f.rec(1).rec(4);
    f.rec(257).rec(1026, Bytes().text("Sample")).rec(1029, Bytes().f32(-12.5f));
    f.rec(1033, Bytes().u16(10).u16(-15).u16(650).u16(880)).rec(513);
    // Glyph records stand between 259 and 515, and one glyph between 1230 and 1231; the subroutine
    // group below is bracketed in the same way by 261 and 517.
    f.rec(259);
    // A: a triangle; font (10,0) (650,0) (330,700), top 700, written as y' = top - y.
    f.rec(1230).word(1200, 65).rec(1232, Bytes().text("A")).word(1217, 660).word(1210, 700);
    f.rec(1201, Bytes().pt(10, 700, 16).pt(650, 700, 0).pt(330, 0, 0)).rec(1231);
    // T: a move, then subroutine 1 twice (each call ends 300 further right, 50 higher).
    f.rec(1230).word(1200, 84).rec(1232, Bytes().text("T")).word(1217, 640).word(1210, 750);
    // In a point of type 80 the x is the number of the subroutine to call and not a coordinate, so
    // (1, 0, 80) calls subroutine 1.
    f.rec(1201, Bytes().pt(20, 100, 16).pt(1, 0, 80).pt(1, 0, 80)).rec(1231);
    // acute in slot 194: a curve (types 65 66 67, the end point marked smooth: 67 + 4).
    f.rec(1230).word(1200, 194).rec(1232, Bytes().text("acute")).word(1217, 333).word(1210, 680);
    f.rec(1201, Bytes().pt(60, 160, 16).pt(100, 100, 65).pt(200, 50, 66).pt(273, 0, 71)).rec(1231);
    // Aacute: a reference composite of slot 65 and slot 194 moved by (164, 200).
    f.rec(1230).word(1200, 300).rec(1232, Bytes().text("Aacute")).word(1217, 660).word(1210, 0);
    // The outline of a reference composite is empty; its shape comes from the glyphs in the two
    // slots that the next record names.
    f.rec(1201).rec(1224, Bytes().append(Component(0, 0, 65).str()).append(Component(164, 200, 194).str()));
    f.rec(1231);
    f.rec(515);
    // Subroutine 1: a step 300 right and 50 up, stored with y negated; it ends at (300,-50).
    f.rec(261).rec(1305).word(1300, 1).word(1302, 300).word(1303, -50);
    f.rec(1304, Bytes().u16(0).u16(-50).u16(300).u16(0));
    f.rec(1201, Bytes().pt(300, 0, 0).pt(300, -50, 0)).rec(1306).rec(517);
    // Slot 86 is left without a glyph on purpose, so that the listing has a pair with one name
    // missing.
    f.rec(263).rec(1400, Bytes().u16(65).u16(86).u16(-80)).rec(519);
    f.rec(266).rec(1500, Bytes().u16(65).text("A")).rec(522);
    f.rec(5).rec(2);
    return f.str();
}

dump::ExchangeFile Load(const std::string& bytes, test::TempDir& dir, bool* complete = nullptr) {
    // The bytes go through a real file, as LoadExchangeFile takes a path. A caller that passes
    // complete gets the result and judges it; otherwise a failed load is a test failure.
    std::string path = dir.file("x.ZEZ");
    EXPECT_TRUE(test::WriteFile(path, bytes));
    dump::ExchangeFile file;
    std::string error;
    bool ok = dump::LoadExchangeFile(path, file, error);
    if (complete) *complete = ok;
    else EXPECT_TRUE(ok) << error;
    return file;
}

// The listing line of a tag, split into its columns; the value is the rest of the line.
struct Line {
    std::string offset, tag, name, length, value;
};

// Finds the first line whose whole tag column equals tagColumn, so "2" does not match 257 or 1029.
// When the tag is absent the result has empty columns, and the comparison in the caller then
// fails.
Line LineOf(const std::string& listing, std::string_view tagColumn) {
    std::istringstream in(listing);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream w(text);
        Line l;
        w >> l.offset >> l.tag >> l.name >> l.length;
        if (l.tag != tagColumn) continue;
        std::getline(w, l.value);
        // Drops the padding before the value. A record without a value leaves nothing to find, and
        // erasing up to npos then gives an empty text, as wanted for End.
        l.value.erase(0, l.value.find_first_not_of(' '));
        return l;
    }
    return {};
}

TEST(Dump, ListingShowsOffsetTagNameLengthAndValue) {
    test::TempDir dir;
    auto file = Load(SampleFile(), dir);
    EXPECT_TRUE(file.endSeen);
    EXPECT_EQ(file.formatVersion, 1);
    EXPECT_EQ(file.fileKind, 5);
    ASSERT_EQ(file.records.size(), 55u);
    // The first record follows the 16 header bytes directly.
    EXPECT_EQ(file.records[0].offset, 16);
    EXPECT_EQ(file.records[3].tag, 1026);
    EXPECT_EQ(file.records[3].offset, 28);   // after 1, 4 and 257: three empty headers
    std::string listing = dump::TextListing(file);

    struct Case {
        const char *tag, *name, *length, *value;
    } cases[] = {
        {"1026", "FontName", "7", "\"Sample\""},
        {"1029", "ItalicAngle", "4", "-12.5"},
        {"1033", "FontBBox", "8", "[10 -15 650 880]"},
        {"1201", "Points", "15", "[[10 700 16] [650 700 0] [330 0 0]]"},
        {"1224", "Composite", "52",
         "{base={matrix=[1 0 1 0] dx=0 dy=0 slot=65} accent={matrix=[1 0 1 0] dx=164 dy=200 slot=194}}"},
        {"1302", "SubrDx", "2", "300"},
        {"1303", "SubrDy", "2", "-50"},
        // Slot 65 holds A; no glyph of the file holds slot 86, so it has no name.
        {"1400", "KernPair", "6", "{first=65 first_name=\"A\" second=86 amount=-80}"},
        {"1500", "CodeName", "4", "{code=65 name=\"A\"}"},
        {"2", "End", "0", ""},
    };
    for (const auto& c : cases) {
        Line l = LineOf(listing, c.tag);
        EXPECT_EQ(l.name, c.name) << c.tag;
        EXPECT_EQ(l.length, c.length) << c.tag;
        EXPECT_EQ(l.value, c.value) << c.tag;
    }
    EXPECT_EQ(LineOf(listing, "1026").offset, "28");
    // A line break inside a text would add to this count, which is why texts are shown with their
    // control characters escaped.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 55);   // one line per record
    EXPECT_EQ(LineOf(listing, "1").offset, "16");
}

TEST(Dump, PayloadsThatDoNotFitTheirKindAreShownAsBytes) {
    // A payload of the wrong size for its tag is shown with its length and bytes: 6 bytes are no
    // whole number of five-byte points, and a text of tag 1025 needs a closing zero. Tag 4000 is
    // unknown and gives plain bytes, while 1115 is shown as text without a terminator. The lengths
    // given to std::string keep the zeros inside the literals.
    struct Case {
        std::uint16_t tag;
        std::string payload;
        const char* want;
    } cases[] = {
        {1217, std::string("\x01\x02\x03", 3), "{bad_length=3 bytes=<01 02 03>}"},
        {1025, "no zero", "{bad_length=7 bytes=<6E 6F 20 7A 65 72 6F>}"},
        {1201, std::string(6, '\0'), "{bad_length=6 bytes=<00 00 00 00 00 00>}"},
        {1230, "x", "{bad_length=1 bytes=<78>}"},
        {4000, "ab", "<61 62>"},
        {1025, std::string("a\"b\n\xC3\xA9\0", 7), "\"a\\\"b\\n\xC3\xA9\""},
        {1025, std::string("\xE9\0", 2), "\"\\xE9\""},
        {1025, std::string("\xC0\xAF\0", 3), "\"\\xC0\\xAF\""},            // overlong
        {1025, std::string("\xED\xA0\x80\0", 4), "\"\\xED\\xA0\\x80\""},  // surrogate
        {1115, "/Erode {9.5} def\r\n", "\"/Erode {9.5} def\\r\\n\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump::ValueText(dump::Decode(c.tag, c.payload)), c.want) << c.tag;
    EXPECT_EQ(dump::ValueJson(dump::Decode(1025, std::string("\xE9\0", 2))), "\"\\u00e9\"");
    EXPECT_EQ(dump::ValueJson(dump::Decode(1025, std::string("\xF4\x90\x80\x80\0", 5))),
              "\"\\u00f4\\u0090\\u0080\\u0080\"");   // above U+10FFFF
    // A tag without a known name still gets an entry in the name column, which keeps the columns
    // of the listing in place.
    EXPECT_EQ(dump::TagName(4000), "?");
}

TEST(Dump, GlyphsInlineKeptSubroutinesAndPlaceComposites) {
    test::TempDir dir;
    auto file = Load(SampleFile(), dir);
    std::vector<std::string> warnings;
    auto glyphs = dump::CollectGlyphs(file, warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(glyphs.size(), 4u);
    // Writes a path as text for comparison: the operation, then two numbers for each of its
    // count() points, so a move has two and a curve six. The numbers are cast to int, so a
    // fraction would be cut off unseen.
    auto path = [](const dump::GlyphShape& g) {
        std::string s;
        for (const auto& seg : g.path) {
            s += seg.op;
            for (int k = 0; k < 2 * seg.count(); ++k) s += " " + std::to_string(static_cast<int>(seg.v[k]));
            s += ";";
        }
        return s;
    };
    EXPECT_EQ(glyphs[0].name, "A");
    EXPECT_EQ(path(glyphs[0]), "M 10 0;L 650 0;L 330 700;");
    // T in font units (top 750): the move at y 650, the first step from there, the second one
    // where the first call left the pen.
    EXPECT_EQ(path(glyphs[1]), "M 20 650;L 320 650;L 320 700;L 620 700;L 620 750;");
    // The y values are the top 680 less the stored ones: 160, 100, 50 and 0 give 520, 580, 630 and
    // 680.
    EXPECT_EQ(path(glyphs[2]), "M 60 520;C 100 580 200 630 273 680;");
    EXPECT_TRUE(glyphs[3].composite);
    EXPECT_EQ(glyphs[3].advance, 660);
    // A's path comes first and unmoved. Then acute's follows with (164, 200) added to its points,
    // so its start (60, 520) becomes (224, 720).
    EXPECT_EQ(path(glyphs[3]), "M 10 0;L 650 0;L 330 700;M 224 720;C 264 780 364 830 437 880;");
}

TEST(Dump, MissingSubroutinesAndComponentsAreReported) {
    File f;
    f.rec(1).rec(4).rec(259);
    f.rec(1230).word(1200, 66).rec(1232, Bytes().text("B")).word(1210, 0);
    // The middle point calls subroutine 9, which the file does not define, between a move and a
    // line that can both be drawn.
    f.rec(1201, Bytes().pt(0, 0, 16).pt(9, 0, 80).pt(5, 5, 0)).rec(1231);
    f.rec(1230).word(1200, 300).rec(1232, Bytes().text("Bacute")).word(1210, 0);
    f.rec(1224, Bytes().append(Component(0, 0, 66).str()).append(Component(1, 1, 194).str())).rec(1231);
    f.rec(515).rec(5).rec(2);
    test::TempDir dir;
    auto file = Load(f.str(), dir);
    std::vector<std::string> warnings;
    auto glyphs = dump::CollectGlyphs(file, warnings);
    ASSERT_EQ(glyphs.size(), 2u);
    // A missing part gives one warning and the rest is still drawn. Bacute uses B as its base, and
    // that does not repeat B's own warning.
    EXPECT_EQ(warnings, (std::vector<std::string>{"B: call of subroutine 9, not in the file",
                                                  "Bacute: component in slot 194 not in the file"}));
    ASSERT_EQ(glyphs[1].path.size(), 2u);   // B's move and line, nothing of the missing accent
}

TEST(Dump, SubroutinesThatCallThemselvesDoNotHangTheDrawing) {
    // Subroutine 1 calls itself twice: inlining it whole would take 2^33 steps.
    File f;
    f.rec(1).rec(4).rec(259);
    f.rec(1230).word(1200, 66).rec(1232, Bytes().text("B")).word(1210, 0);
    f.rec(1201, Bytes().pt(0, 0, 16).pt(1, 0, 80)).rec(1231).rec(515);
    f.rec(261).rec(1305).word(1300, 1).word(1302, 1).word(1303, 0);
    // One line and then two calls of the same subroutine, so the number of steps doubles with each
    // level of nesting.
    f.rec(1201, Bytes().pt(1, 0, 0).pt(1, 0, 80).pt(1, 0, 80)).rec(1306).rec(517);
    f.rec(5).rec(2);
    test::TempDir dir;
    auto file = Load(f.str(), dir);
    std::vector<std::string> warnings;
    auto glyphs = dump::CollectGlyphs(file, warnings);
    ASSERT_EQ(glyphs.size(), 1u);
    ASSERT_FALSE(warnings.empty());
    // Stopping early must not pass in silence: the last warning has to name the glyph that was cut
    // short.
    EXPECT_NE(warnings.back().find("B: "), std::string::npos);
    // The bound holds the path to a size that can be drawn, far below what the doubling calls
    // would give.
    EXPECT_LE(glyphs[0].path.size(), 100002u);
}

using test::RunShell;

// The path of the built program. The DumpProgram tests run it through a shell and judge its exit
// status and output, while the Dump tests call the functions directly.
const std::string kDump = test::ProgramPath("wxr-dump");

TEST(DumpProgram, JsonIsOneDocumentWithTheSameValues) {
    if (!test::HaveProgram("python3")) GTEST_SKIP() << "python3 not installed";
    test::TempDir dir;
    ASSERT_TRUE(test::WriteFile(dir.file("x.ZEZ"), SampleFile()));
    ASSERT_EQ(RunShell(kDump + " --json " + dir.file("x.ZEZ") + " > " + dir.file("x.json")), 0);
    // The script parses the whole output as one JSON value and compares parsed values, so spacing
    // does not matter. A failed assert makes Python end with a nonzero status, which the last
    // check of the test sees.
    const char* check =
        "import json,sys\n"
        "d=json.load(open(sys.argv[1]))\n"
        "r=d['records']\n"
        "assert d['format_version']==1 and d['file_kind']==5, d\n"
        "assert len(r)==55\n"
        "assert r[3]=={'offset':28,'tag':1026,'name':'FontName','length':7,'value':'Sample'}, r[3]\n"
        "assert r[4]['value']==-12.5\n"
        "c=[x for x in r if x['tag']==1224][0]['value']\n"
        "assert c['accent']=={'matrix':[1,0,1,0],'dx':164,'dy':200,'slot':194}, c\n"
        "p=[x for x in r if x['tag']==1201][0]['value']\n"
        "assert p==[[10,700,16],[650,700,0],[330,0,0]], p\n"
        "assert r[-1]['name']=='End' and r[-1]['value'] is None\n"
        "k=[x for x in r if x['tag']==1400][0]['value']\n"
        "assert k=={'first':65,'first_name':'A','second':86,'amount':-80}, k\n";
    ASSERT_TRUE(test::WriteFile(dir.file("check.py"), check));
    EXPECT_EQ(RunShell("python3 " + dir.file("check.py") + " " + dir.file("x.json")), 0);
}

TEST(DumpProgram, SvgIsWellFormedAndDrawsEveryGlyph) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteFile(dir.file("x.ZEZ"), SampleFile()));
    ASSERT_EQ(RunShell(kDump + " --svg " + dir.file("x.svg") + " " + dir.file("x.ZEZ")), 0);
    std::string svg = test::ReadFile(dir.file("x.svg"));
    // rfind with position 0 looks at the start of the text alone, so this asks whether the sheet
    // begins with the XML declaration.
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
    std::size_t groups = 0;
    // Counts the groups by their id prefix, one for each of the four glyphs including the
    // composite.
    for (std::size_t at = svg.find("<g id=\"glyph-"); at != std::string::npos; at = svg.find("<g id=\"glyph-", at + 1))
        ++groups;
    EXPECT_EQ(groups, 4u);
    for (const char* name : {">A<", ">T<", ">acute<", ">Aacute (composite)<"})
        EXPECT_NE(svg.find(name), std::string::npos) << name;
    // With xmllint the sheet is really parsed; without it the test settles for finding the closing
    // tag, so the test still runs.
    if (test::HaveProgram("xmllint"))
        EXPECT_EQ(RunShell("xmllint --noout " + dir.file("x.svg")), 0);
    else
        EXPECT_NE(svg.find("</svg>\n"), std::string::npos);
}

TEST(DumpProgram, NotAnExchangeFileIsAClearErrorWithExitOne) {
    test::TempDir dir;
    std::string good = SampleFile();
    std::string badVersion = good;
    // Byte 6 is the format version; a value other than the supported one must be refused like a
    // file of another kind.
    badVersion[6] = 2;
    std::string crlf = good;
    // Turns the header's 0A 0D into 0D 0A. The order of these two bytes is part of what marks the
    // file, so the swap alone must be enough to refuse it.
    crlf[4] = 0x0D;
    crlf[5] = 0x0A;
    // The FontName record starts at 28 and its seven payload bytes at 32, so a cut at 36 leaves
    // four of them. The end record is a bare four-byte header, so taking four bytes off the end
    // removes it and nothing else.
    struct Case {
        const char* label;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"text", "hello, not a record file\n", "not an exchange file"},
        {"version 2", badVersion, "not an exchange file"},
        {"CR LF", crlf, "not an exchange file"},
        {"cut in a record", good.substr(0, 36), "more than the file holds"},
        {"no end record", good.substr(0, good.size() - 4), "ends without the end record"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(test::WriteFile(dir.file("f"), c.bytes));
        EXPECT_EQ(RunShell(kDump + " " + dir.file("f") + " >" + dir.file("out") + " 2>" + dir.file("err")), 1) << c.label;
        EXPECT_NE(test::ReadFile(dir.file("err")).find(c.message), std::string::npos)
            << c.label << ": " << test::ReadFile(dir.file("err"));
    }
    EXPECT_EQ(RunShell(kDump + " " + dir.file("absent") + " 2>/dev/null"), 1);
    // A mistake on the command line gives 2, apart from the 1 for a file that is absent or cannot
    // be read as an exchange file.
    EXPECT_EQ(RunShell(kDump + " --bogus x 2>/dev/null"), 2);
}

TEST(Dump, KernPairsNameTheGlyphsOfTheirSlots) {
    // Two glyphs, the name before the slot in one and after it in the other; a slot given a
    // second time keeps its first glyph's name; pairs in both orders, one to a missing slot.
    File f;
    f.rec(1).rec(4).rec(259);
    f.rec(1230).word(1200, 65).rec(1232, Bytes().text("A")).rec(1231);
    f.rec(1230).rec(1232, Bytes().text("V")).word(1200, 86).rec(1231);
    f.rec(1230).word(1200, 86).rec(1232, Bytes().text("again")).rec(1231);
    f.rec(515).rec(263);
    f.rec(1400, Bytes().u16(65).u16(86).u16(-80)).rec(1400, Bytes().u16(86).u16(65).u16(-60));
    f.rec(1400, Bytes().u16(7).u16(65).u16(-5)).rec(519).rec(5).rec(2);
    test::TempDir dir;
    auto file = Load(f.str(), dir);
    // Built once from all glyph records before any pair is shown, so a name is found whether it
    // stands before or after its slot record.
    dump::SlotNames names(file);
    EXPECT_EQ(names(65), "A");
    EXPECT_EQ(names(86), "V");
    EXPECT_EQ(names(7), "");
    // A number far above the slots in use gives an empty name like any other slot without a glyph.
    EXPECT_EQ(names(60000), "");
    std::vector<std::string> pairs;
    std::istringstream in(dump::TextListing(file));
    // The spaces around 1400 pick the tag column, so a longer number that contains it does not
    // match.
    for (std::string line; std::getline(in, line);)
        if (line.find(" 1400 ") != std::string::npos) pairs.push_back(line.substr(line.find('{')));
    // Slot 7 has no glyph, so its pair leaves first_name out altogether instead of showing an
    // empty one. Slot 86 stays "V" although a later glyph calls itself "again".
    EXPECT_EQ(pairs, (std::vector<std::string>{
                         "{first=65 first_name=\"A\" second=86 second_name=\"V\" amount=-80}",
                         "{first=86 first_name=\"V\" second=65 second_name=\"A\" amount=-60}",
                         "{first=7 second=65 second_name=\"A\" amount=-5}"}));
    // The JSON listing must resolve the names by the same rules as the text listing.
    std::string json = dump::JsonListing(file);
    EXPECT_NE(json.find("\"value\":{\"first\":86,\"first_name\":\"V\",\"second\":65,\"second_name\":\"A\",\"amount\":-60}"),
              std::string::npos);
}

TEST(Dump, InfoCountsWhatTheFileHolds) {
    // The sample file plus a glyph with a hint map and a second kern pair.
    File f;
    f.rec(1).rec(4).rec(257).rec(1026, Bytes().text("Counted-Bold")).rec(513).rec(259);
    // Three plain glyphs, and the middle one gets no hint map, so glyphs and hint maps give
    // different counts and a mix-up would show.
    for (int slot : {65, 66, 67}) {
        f.rec(1230).word(1200, slot).rec(1232, Bytes().text(std::string(1, static_cast<char>(slot))));
        if (slot != 66) f.rec(1290, Bytes().u16(0).u16(1));
        f.rec(1231);
    }
    // The composite counts twice, once among the composites and once as the fourth glyph.
    f.rec(1230).word(1200, 300).rec(1224, Bytes().append(Component(0, 0, 65).str()).append(Component(1, 1, 66).str()));
    f.rec(1231).rec(515);
    f.rec(261);
    // The numbers start at 0, so a count taken from the highest subroutine number would give 4 and
    // not 5.
    for (int n : {0, 1, 2, 3, 4}) f.rec(1305).word(1300, n).rec(1306);
    f.rec(517).rec(263);
    // Six pairs, some of them with slots that hold no glyph; they count all the same, since the
    // summary counts records.
    for (int k = 0; k < 6; ++k) f.rec(1400, Bytes().u16(65).u16(66 + k).u16(-k));
    f.rec(519).rec(264).rec(1450, Bytes().u16(1).u16(6).f32(0).u16(72).f32(-1)).rec(520).rec(5).rec(2);
    test::TempDir dir;
    auto file = Load(f.str(), dir);
    dump::Summary sum = dump::Summarize(file);
    EXPECT_EQ(sum.fontName, "Counted-Bold");
    EXPECT_EQ(sum.glyphs, 4u);
    EXPECT_EQ(sum.subroutines, 5u);
    EXPECT_EQ(sum.composites, 1u);
    EXPECT_EQ(sum.kernPairs, 6u);
    EXPECT_EQ(sum.trackKerns, 1u);
    EXPECT_EQ(sum.hintMaps, 2u);
    EXPECT_EQ(sum.records, file.records.size());
    std::string text = dump::SummaryText("x.ZEZ", file, sum);
    // The track kerns share the line of the kern pairs. The next test shows that the part in
    // brackets is left out when there are none.
    EXPECT_EQ(text,
              "file         x.ZEZ (format 1, kind 5, " + std::to_string(file.records.size()) + " records)\n"
              "font         Counted-Bold\n"
              "glyphs       4\n"
              "subroutines  5\n"
              "composites   1\n"
              "kern pairs   6 (and 1 track kerns)\n"
              "hint maps    2\n");
}

TEST(DumpProgram, InfoPrintsTheSummaryAndStillFailsOnACutFile) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteFile(dir.file("x.ZEZ"), SampleFile()));
    ASSERT_EQ(RunShell(kDump + " --info " + dir.file("x.ZEZ") + " >" + dir.file("out")), 0);
    std::string out = test::ReadFile(dir.file("out"));
    for (const char* line : {"font         Sample\n", "glyphs       4\n", "subroutines  1\n", "composites   1\n",
                             "kern pairs   1\n", "hint maps    0\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    std::string cut = SampleFile();
    ASSERT_TRUE(test::WriteFile(dir.file("cut.ZEZ"), cut.substr(0, cut.size() - 4)));
    EXPECT_EQ(RunShell(kDump + " --info " + dir.file("cut.ZEZ") + " >" + dir.file("out") + " 2>" + dir.file("err")), 1);
    // The summary of what could be read is printed first, and the error and exit status 1 still
    // follow, so a script cannot take a cut file for a whole one.
    EXPECT_NE(test::ReadFile(dir.file("out")).find("glyphs       4\n"), std::string::npos);
    EXPECT_NE(test::ReadFile(dir.file("err")).find("ends without the end record"), std::string::npos);
}

TEST(DumpProgram, SvgToStandardOutputWithADash) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteFile(dir.file("x.ZEZ"), SampleFile()));
    // Run from inside the directory, so that a file wrongly named "-" would land where the check
    // below looks for it.
    ASSERT_EQ(RunShell("cd " + dir.path() + " && " + kDump + " --svg - x.ZEZ > sheet.svg"), 0);
    EXPECT_EQ(test::ReadFile(dir.file("sheet.svg")).rfind("<?xml", 0), 0u);
    EXPECT_FALSE(test::FileExists(dir.file("-")));   // no file named "-"
    // A file named "-" is still reachable as ./-, and --svg=OUT is the same as --svg OUT.
    ASSERT_EQ(RunShell("cd " + dir.path() + " && " + kDump + " --svg=./- x.ZEZ"), 0);
    EXPECT_EQ(test::ReadFile(dir.file("-")), test::ReadFile(dir.file("sheet.svg")));
}

TEST(DumpProgram, CommandLineIsParsedAsLongOptions) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteFile(dir.file("x.ZEZ"), SampleFile()));
    ASSERT_TRUE(test::WriteFile(dir.file("-dash.ZEZ"), SampleFile()));
    // Exit status 2 goes with a command line that is refused before the file matters. A repeated
    // --json is harmless, while --json with --svg is refused. After "--" the name -dash.ZEZ is a
    // file; without it the name is read as short options and fails at the first letter, -d.
    struct Case {
        const char* args;
        int status;
        const char* out;   // a piece of standard output
        const char* err;   // a piece of standard error
    } cases[] = {
        {"--help", 0, "Usage: wxr-dump", ""},
        {"-h", 0, "--info", ""},
        {"--version", 0, "wxr-dump ", ""},
        {"x.ZEZ --json", 0, "\"records\":[", ""},      // options after the file
        {"--info -- -dash.ZEZ", 0, "font         Sample", ""},
        {"--json --svg y.svg x.ZEZ", 2, "", "--json and --svg cannot be combined"},
        {"--json --json x.ZEZ", 0, "\"records\":[", ""},
        {"--svg", 2, "", "--svg needs a value"},
        {"--bogus x.ZEZ", 2, "", "unknown option --bogus"},
        {"-q x.ZEZ", 2, "", "unknown option -q"},
        {"", 2, "", "no exchange file given"},
        {"x.ZEZ x.ZEZ", 2, "", "one exchange file at a time"},
        {"-dash.ZEZ", 2, "", "unknown option -d"},
    };
    for (const auto& c : cases) {
        // The shell changes directory first, so the file names in the table and the two captures
        // are all taken inside the temporary directory.
        int status = RunShell("cd " + dir.path() + " && " + kDump + " " + c.args + " >out 2>err");
        EXPECT_EQ(status, c.status) << c.args;
        EXPECT_NE(test::ReadFile(dir.file("out")).find(c.out), std::string::npos) << c.args;
        EXPECT_NE(test::ReadFile(dir.file("err")).find(c.err), std::string::npos)
            << c.args << ": " << test::ReadFile(dir.file("err"));
    }
    EXPECT_EQ(test::ReadFile(dir.file("-dash.ZEZ")), SampleFile());   // read, never written
    // The refused pair of --json and --svg must stop before the output is created.
    EXPECT_FALSE(test::FileExists(dir.file("y.svg")));
    // The version is the one every program prints.
    ASSERT_EQ(RunShell(kDump + " --version >" + dir.file("out")), 0);
    EXPECT_EQ(test::ReadFile(dir.file("out")), std::string("wxr-dump ") + kWxrVersion + "\n");
    // An output that cannot be written is a failure, and leaves no file.
    EXPECT_EQ(RunShell(kDump + " --json " + dir.file("x.ZEZ") + " >/dev/full 2>" + dir.file("err")), 1);
    // Every write to /dev/full fails for lack of space, so the program has to notice the failed
    // output and not just a failed open.
    EXPECT_NE(test::ReadFile(dir.file("err")).find("cannot write"), std::string::npos);
    EXPECT_EQ(RunShell(kDump + " --svg " + dir.file("no/such/dir.svg") + " " + dir.file("x.ZEZ") + " 2>/dev/null"), 1);
    // A directory given as the output stays as it was.
    ASSERT_EQ(RunShell("mkdir " + dir.file("adir")), 0);
    // A failed run must clean up nothing that it did not make itself, so the directory is checked
    // for afterwards.
    EXPECT_EQ(RunShell(kDump + " --svg " + dir.file("adir") + " " + dir.file("x.ZEZ") + " 2>/dev/null"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("adir")));
    // A device that cannot take the sheet is reported and left in place.
    EXPECT_EQ(RunShell(kDump + " --svg /dev/full " + dir.file("x.ZEZ") + " 2>/dev/null"), 1);
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

// Text records holding every kind of byte sequence: the JSON must decode with a strict UTF-8
// decoder and parse, and each text must come back as its UTF-8 reading when it is strict
// UTF-8 and as its Latin-1 reading otherwise (Python's own decoder is the judge).
TEST(DumpProgram, JsonParsesWithAStrictDecoderWhateverBytesTheTextsHold) {
    // A fixed path, so the interpreter that judges the texts is the same one whose presence is
    // tested here.
    const std::string python = "/usr/bin/python3";
    if (!test::FileExists(python)) GTEST_SKIP() << "no " << python;
    const std::string texts[] = {
        "plain",
        "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",   // valid: copied as it is
        "\xC0\xAF",                                   // overlong slash
        "\xE0\x80\xAF",                               // overlong, three bytes
        "\xED\xA0\x80",                               // high surrogate
        "\xED\xBF\xBF",                               // low surrogate
        "\xF4\x90\x80\x80",                           // above U+10FFFF
        "\xF8\x88\x80\x80\x80",                       // five-byte lead
        "ab\xC3",                                     // truncated at the end
        "\xE2\x82z",                                  // truncated inside
        "caf\xE9",                                    // Latin-1
        "tab\there \x01\x7F",                         // control characters
    };
    // Each text as a font name, a notice, a glyph name, a code name and a pass-through record.
    File f;
    f.rec(1).rec(4).rec(257);
    // The same text goes into two tags, so both lists must come back equal to the full list of
    // readings.
    for (const auto& t : texts) f.rec(1026, Bytes().text(t)).rec(1038, Bytes().text(t));
    f.rec(513).rec(259);
    // Slots are counted from 1, so slot n holds texts[n - 1]: slot 3 has the overlong slash and
    // slot 5 the high surrogate. The kern pair below uses these two, and the script expects
    // want[2] and want[4].
    int slot = 1;
    for (const auto& t : texts) f.rec(1230).word(1200, slot++).rec(1232, Bytes().text(t)).rec(1231);
    f.rec(515).rec(263).rec(1400, Bytes().u16(3).u16(5).u16(-1)).rec(519).rec(266);
    for (const auto& t : texts) f.rec(1500, Bytes().u16(65).text(t));
    f.rec(522);
    // Tag 1115 carries its text without a closing zero, hence append and not text.
    for (const auto& t : texts) f.rec(1115, Bytes().append(t));
    f.rec(5).rec(2);
    test::TempDir dir;
    ASSERT_TRUE(test::WriteFile(dir.file("x.ZEZ"), f.str()));
    std::string hexes;
    for (const auto& t : texts) {
        // Hex digits, one text to a line, bring the raw bytes to Python unchanged. The loop takes
        // unsigned char because a signed E9 would be widened and printed as ffffffe9; the buffer
        // holds two digits and the closing zero.
        for (unsigned char c : t) {
            char buf[3];
            std::snprintf(buf, sizeof buf, "%02x", c);
            hexes += buf;
        }
        hexes += '\n';
    }
    ASSERT_TRUE(test::WriteFile(dir.file("texts"), hexes));
    ASSERT_EQ(RunShell(kDump + " --json " + dir.file("x.ZEZ") + " >" + dir.file("x.json")), 0);
    // The strict decode fails on a single bad byte anywhere in the output, before any JSON is
    // parsed. The reading function then works out what each text should be, independently of the
    // program, and the [:-1] drops the empty piece after the last line break.
    const char* check =
        "import json,sys\n"
        "raw=open(sys.argv[1],'rb').read()\n"
        "d=json.loads(raw.decode('utf-8','strict'))\n"
        "def reading(b):\n"
        "    try: return b.decode('utf-8','strict')\n"
        "    except UnicodeDecodeError: return b.decode('latin-1')\n"
        "want=[reading(bytes.fromhex(h)) for h in open(sys.argv[2]).read().split('\\n')[:-1]]\n"
        "r=d['records']\n"
        "got={t:[x['value'] for x in r if x['tag']==t] for t in (1026,1038,1115)}\n"
        "got[1232]=[x['value'] for x in r if x['tag']==1232]\n"
        "got[1500]=[x['value']['name'] for x in r if x['tag']==1500]\n"
        "for t,v in got.items(): assert v==want, (t,v,want)\n"
        "k=[x['value'] for x in r if x['tag']==1400][0]\n"
        "assert k['first_name']==want[2] and k['second_name']==want[4], k\n"
        "print('ok', len(r))\n";
    ASSERT_TRUE(test::WriteFile(dir.file("check.py"), check));
    EXPECT_EQ(RunShell(python + " " + dir.file("check.py") + " " + dir.file("x.json") + " " + dir.file("texts") +
                       " >" + dir.file("py.out") + " 2>&1"),
              0)
        << test::ReadFile(dir.file("py.out"));
}

}  // namespace
}  // namespace wxr
