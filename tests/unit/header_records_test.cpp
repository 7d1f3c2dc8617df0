// The four header groups as written from a prepared FontHeader, job and name table.
#include <gtest/gtest.h>

#include <cstring>

#include "support/font_dict_fixture.h"
#include "pipeline/record_sources.h"
#include "pipeline/job_writer.h"

namespace wxr {
namespace {

using namespace fdtest;

// A Rig whose header already holds names and hint values, so a test sets only the fields it is
// about. Changes to header, job and name table must come before Write(), because the groups are
// built from them during that call.
struct HeaderRig : Rig {
    HeaderRig() {
        // The explicit length 9 keeps the closing zero in the string: 8 characters plus the zero.
        // Built from the literal alone, the string would end before it, and the case of a name
        // already stored with its terminator would go untested.
        header.FontName.assign(std::string("Wxr-Bold\0", 9));
        header.FamilyName.assign("Wxr Family");
        header.FullName.assign("Wxr Bold");
        header.Weight.assign("Bold");
        header.version.assign("001.002");
        header.BlueScale = 0.039625f;
        header.BlueShift = 7;
        header.BlueFuzz = 1;
        // kNotGiven differs from 0, which is an answer of its own: the INF cases expect other
        // family and PANOSE values for Serif 0 than for a Serif that was not given.
        header.Pi = kNotGiven;
        header.Serif = kNotGiven;
    }
    // Runs one whole open, write and close cycle; the records are taken only after
    // CloseExchange(). They are returned as a copy, so a result can be kept and searched
    // independently of the rig.
    std::vector<Record> Write() {
        OpenExchange();
        WriteHeaderGroups(JobWriter(job), HeaderSourcesOf(job));
        CloseExchange();
        return records;
    }
};

// Reduces records to their tags, so that one comparison covers presence, absence, duplicates and
// order together.
std::vector<std::uint16_t> Tags(const std::vector<Record>& rs) {
    std::vector<std::uint16_t> t;
    for (const Record& r : rs) t.push_back(r.tag);
    return t;
}

// With no INF, PFM or AFM set up, the full tag list also shows what stays out: no 1054, 1055 or
// 1118, and no notice 1038.
TEST(HeaderRecords, GroupsInOrderAndFontInfoWithoutCompanions) {
    HeaderRig rig;
    rig.header.UniqueID = 5012345;
    rig.header.ItalicAngle = -12.5f;
    rig.header.isFixedPitch = 1;
    rig.header.PaintType = 2;
    // The 0.0002 in third place makes the matrix asymmetric, so swapping the second and third
    // elements would be noticed.
    const float m[6] = {0.001f, 0, 0.0002f, 0.001f, 0, 0};
    std::memcpy(rig.header.FontMatrix, m, sizeof m);
    const std::int16_t box[4] = {-10, -250, 1000, 900};
    std::memcpy(rig.header.FontBBox, box, sizeof box);
    auto all = rig.Write();
    EXPECT_FALSE(rig.job.program.headerWritten);   // the pipeline notes it, not the writer
    // Only the group brackets at the top level, in the order font info, private, encoding, code names.
    std::vector<std::uint16_t> brackets;
    // An end tag is its begin tag plus 256, for example 257 and 513. The ranges also cover the
    // glyph group's 259 and 515, so the list below shows too that the header writer opens no glyph
    // group.
    for (const Record& r : all)
        if ((r.tag >= 257 && r.tag <= 266) || (r.tag >= 513 && r.tag <= 522)) brackets.push_back(r.tag);
    EXPECT_EQ(brackets, (std::vector<std::uint16_t>{257, 513, 258, 514, 262, 518, 266, 522}));

    auto info = Group(all, tag::FontInfoGroup);
    // The order is fixed and not numeric: 1026 comes before 1025, and 1029 only after 1031. The
    // group's own brackets are not part of what Group() returns.
    EXPECT_EQ(Tags(info), (std::vector<std::uint16_t>{1026, 1025, 1027, 1028, 1046, 1037, 1039, 1044, 1030, 1031,
                                                      1029, 1033, 1032, 1035, 1034, 1040, 1041, 1042, 1043, 1056}));
    EXPECT_EQ(Text(*Find(info, 1026)), "Wxr-Bold");   // the stored zero byte is not written twice
    EXPECT_EQ(Text(*Find(info, 1025)), "Wxr Bold");
    EXPECT_EQ(Text(*Find(info, 1046)), "001.002");
    // 1037 and 1039 are present with a lone zero byte, whereas an empty notice has no record at
    // all. The string is built by count because a plain literal would compare as empty.
    EXPECT_EQ(Find(info, 1037)->data, std::string(1, '\0'));
    EXPECT_EQ(Find(info, 1039)->data, std::string(1, '\0'));
    EXPECT_EQ(I32(*Find(info, 1044)), 5012345);
    EXPECT_FLOAT_EQ(F32(*Find(info, 1029)), -12.5f);
    const Record& bbox = *Find(info, 1033);
    ASSERT_EQ(bbox.data.size(), 8u);
    // The second argument of I16 is a byte offset, hence 2 * i, while that of F32 below counts
    // whole floats.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(I16(bbox, 2 * i), box[i]);
    const Record& matrix = *Find(info, 1032);
    ASSERT_EQ(matrix.data.size(), 24u);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(F32(matrix, i), m[i]);
    EXPECT_EQ(I16(*Find(info, 1035)), 2);
    EXPECT_EQ(I16(*Find(info, 1034)), 255);
    // Without an AFM these four records are still written, holding -32768, the lowest 16-bit
    // value, in place of a metric.
    for (std::uint16_t t : {tag::Ascender, tag::Descender, tag::CapHeight, tag::XHeight}) EXPECT_EQ(I16(*Find(info, t)), -32768) << t;
    EXPECT_EQ(Text(*Find(info, 1056)), "Wxr Family");
}

TEST(HeaderRecords, RoundingHalvesToEven) {
    struct Case { float in; std::int16_t out; };
    // Halves go to the even neighbour: 50.5 gives 50 but 51.5 gives 52, and -100.5 gives -100 but
    // -101.5 gives -102. Neither truncation nor rounding away from zero passes all of these. 40000
    // is held at 32767, where a plain 16-bit wrap would give -25536.
    for (Case c : {Case{-100.5f, -100}, Case{-101.5f, -102}, Case{50.5f, 50}, Case{51.5f, 52}, Case{49.4f, 49},
                   Case{-0.5f, 0}, Case{40000.0f, 32767}}) {
        HeaderRig rig;
        rig.header.UnderlinePosition = c.in;
        rig.header.UnderlineThickness = c.in;
        // The same input goes through a field of the private group as well, so both groups must
        // convert floats alike.
        rig.header.BlueShift = c.in;
        auto all = rig.Write();
        auto info = Group(all, tag::FontInfoGroup);
        auto priv = Group(all, tag::PrivateGroup);
        EXPECT_EQ(I16(*Find(info, 1030)), c.out) << c.in;
        EXPECT_EQ(I16(*Find(info, 1031)), c.out) << c.in;
        EXPECT_EQ(I16(*Find(priv, 1105)), c.out) << c.in;
    }
}

TEST(HeaderRecords, NoticeOnlyWhenNotEmpty) {
    HeaderRig a;
    EXPECT_EQ(Find(Group(a.Write(), tag::FontInfoGroup), 1038), nullptr);
    HeaderRig b;
    b.header.Notice.assign("Copyright nobody");
    // The group is kept in a variable because the pointer from Find() is still used after this
    // statement.
    auto info = Group(b.Write(), tag::FontInfoGroup);
    const Record* n = Find(info, 1038);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(Text(*n), "Copyright nobody");
}

// A PFM face name wins and is taken whole, hyphen included. Otherwise the family name is used, or
// the font name if the family is empty, cut at the hyphen: "Odd-Family" gives "Odd". "-Lead"
// leaves nothing before its hyphen, so no record is written.
TEST(HeaderRecords, MenuNameRules) {
    struct Case { const char* family; const char* fontName; const char* pfmFace; const char* want; };
    for (Case c : {Case{"", "Times-Bold", nullptr, "Times"}, Case{"Nimbus Sans", "NimbusSans-Bold", nullptr, "Nimbus Sans"},
                   Case{"Odd-Family", "X", nullptr, "Odd"}, Case{"", "Plain", nullptr, "Plain"},
                   Case{"Family", "F-B", "PFM Face-Name", "PFM Face-Name"}, Case{"", "-Lead", nullptr, nullptr}}) {
        HeaderRig rig;
        rig.header.FamilyName.assign(c.family);
        // The font name is stored with its closing zero, as in the rig. "Plain" has no hyphen to
        // cut at, so that zero must not end up as part of the menu name.
        std::string fn = std::string(c.fontName) + '\0';
        rig.header.FontName.assign(fn);
        if (c.pfmFace) {
            rig.job.tables.pfm = std::make_unique<PfmMetrics>();
            rig.job.tables.pfm->faceName = c.pfmFace;
        }
        auto info = Group(rig.Write(), tag::FontInfoGroup);
        const Record* r = Find(info, 1056);
        if (c.want == nullptr) {
            EXPECT_EQ(r, nullptr) << c.fontName;
        } else {
            ASSERT_NE(r, nullptr) << c.fontName;
            EXPECT_EQ(Text(*r), c.want);
        }
    }
}

// Fixed pitch decides the family first (48), then Pi (80), then Serif (16 for 1, 32 for 0). Pi
// alone sets the character set, 200 or 0. In PANOSE, the first byte follows Pi (2 or 5), the
// second Serif (2 or 11), and the fourth is 9 for fixed pitch, so {1, 0, 1} gives 200, 48 and {5,
// 11, 0, 9}.
TEST(HeaderRecords, InfClassification) {
    struct Case {
        std::int16_t pi, serif;
        std::uint8_t fixed;
        std::int16_t charSet, family;
        std::uint8_t panose[4];
    };
    const Case cases[] = {
        {0, 1, 0, 0, 16, {2, 2, 0, 0}},
        {0, 1, 1, 0, 48, {2, 2, 0, 9}},
        {0, 0, 0, 0, 32, {2, 11, 0, 0}},
        {1, 1, 0, 200, 80, {5, 2, 0, 0}},
        {1, 0, 1, 200, 48, {5, 11, 0, 9}},
        // values the INF did not give: character set 0, family "don't care", PANOSE bytes 0
        {kNotGiven, kNotGiven, 0, 0, 0, {0, 0, 0, 0}},
        {kNotGiven, 1, 0, 0, 16, {0, 2, 0, 0}},
        {1, kNotGiven, 0, 200, 80, {5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        HeaderRig rig;
        rig.job.tables.HasInf = true;
        rig.header.Pi = c.pi;
        rig.header.Serif = c.serif;
        rig.header.isFixedPitch = c.fixed;
        auto info = Group(rig.Write(), tag::FontInfoGroup);
        std::string label = "Pi " + std::to_string(c.pi) + " Serif " + std::to_string(c.serif);
        ASSERT_NE(Find(info, 1054), nullptr) << label;
        ASSERT_NE(Find(info, 1055), nullptr) << label;
        EXPECT_EQ(I16(*Find(info, 1054)), c.charSet) << label;
        EXPECT_EQ(I16(*Find(info, 1055)), c.family) << label;
        const Record* p = Find(info, 1118);
        ASSERT_NE(p, nullptr);
        // The record has ten bytes, of which a case lists the first four; the other six must be
        // zero. Comparing whole strings checks the length as well.
        std::string want(10, '\0');
        for (int i = 0; i < 4; ++i) want[static_cast<std::size_t>(i)] = static_cast<char>(c.panose[i]);
        EXPECT_EQ(p->data, want) << label;
        EXPECT_EQ(Find(info, 1058), nullptr);   // VPTypefaceID 0
        EXPECT_EQ(Find(info, 1057), nullptr);
        EXPECT_EQ(Find(info, 1121), nullptr);
        EXPECT_EQ(Find(info, 1059), nullptr);
    }
}

// The top four bits of the PCL value select the vendor and the low twelve are the typeface: 0x5123
// splits into 5 and 0x123. The two records are independent: 0x2000 has a vendor but typeface 0, so
// only 1121 appears, while 0xF001 has typeface 1 but no known vendor.
TEST(HeaderRecords, PclAndVpRecords) {
    struct Case { std::uint16_t pcl; int typeface; const char* vendor; };
    for (Case c : {Case{0x5123, 0x0123, "Adbe"}, Case{0x6000, -1, nullptr}, Case{0x1005, 5, "AGFA"},
                   Case{0x2000, -1, "Bits"}, Case{0x3001, 1, "Lino"}, Case{0x4FFF, 0xFFF, "Mono"},
                   Case{0x0042, 0x42, nullptr}, Case{0xF001, 1, nullptr}}) {
        HeaderRig rig;
        rig.job.tables.HasInf = true;
        // The field is signed, so 0xF001 is held as -4095. The split must work on the bit pattern
        // to get typeface 1 from it.
        rig.header.PCLTypefaceID = static_cast<std::int16_t>(c.pcl);
        rig.header.VPTypefaceID = 77;
        rig.header.PCLSymbolSet.assign(std::string("8U\0", 3));
        auto info = Group(rig.Write(), tag::FontInfoGroup);
        const Record* t = Find(info, 1057);
        if (c.typeface < 0) {
            EXPECT_EQ(t, nullptr) << std::hex << c.pcl;
        } else {
            ASSERT_NE(t, nullptr) << std::hex << c.pcl;
            EXPECT_EQ(I16(*t), c.typeface);
        }
        const Record* v = Find(info, 1121);
        if (!c.vendor) {
            EXPECT_EQ(v, nullptr) << std::hex << c.pcl;
        } else {
            ASSERT_NE(v, nullptr) << std::hex << c.pcl;
            EXPECT_EQ(Text(*v), c.vendor);
        }
        ASSERT_NE(Find(info, 1058), nullptr);
        EXPECT_EQ(I16(*Find(info, 1058)), 77);
        ASSERT_NE(Find(info, 1059), nullptr);
        EXPECT_EQ(Text(*Find(info, 1059)), "8U");
    }
}

TEST(HeaderRecords, PfmAndAfmValues) {
    HeaderRig rig;
    rig.job.tables.HasInf = true;   // the PFM wins over the INF for 1054 and 1055
    // From the INF, Pi 1 would give character set 200, so the 2 expected below can only come from
    // the PFM.
    rig.header.Pi = 1;
    rig.job.tables.pfm = std::make_unique<PfmMetrics>();
    rig.job.tables.pfm->header[85] = 2;      // dfCharSet
    // Only the family bits reach record 1055: 0x37 without its pitch bits 7 is 0x30.
    rig.job.tables.pfm->header[90] = 0x37;   // dfPitchAndFamily: family bits 0x30, pitch bits 7
    rig.job.tables.pfm->faceName = "Face";
    rig.job.tables.afm = std::make_unique<AfmMetrics>();
    rig.job.tables.afm->Ascender = 718;
    rig.job.tables.afm->Descender = -207;
    rig.job.tables.afm->CapHeight = 662;
    // One missing metric beside three given ones shows that the -32768 fallback applies to each
    // value separately.
    rig.job.tables.afm->XHeight = kNotGiven;
    auto info = Group(rig.Write(), tag::FontInfoGroup);
    EXPECT_EQ(I16(*Find(info, 1054)), 2);
    EXPECT_EQ(I16(*Find(info, 1055)), 0x30);
    EXPECT_EQ(I16(*Find(info, 1040)), 718);
    EXPECT_EQ(I16(*Find(info, 1041)), -207);
    EXPECT_EQ(I16(*Find(info, 1042)), 662);
    EXPECT_EQ(I16(*Find(info, 1043)), -32768);
    EXPECT_EQ(Text(*Find(info, 1056)), "Face");
    EXPECT_NE(Find(info, 1118), nullptr);   // PANOSE comes with the INF
}

TEST(HeaderRecords, PrivateGroup) {
    HeaderRig rig;
    FontHeader& h = rig.header;
    h.BlueScale = 0.04546f;
    h.BlueFuzz = 0;
    h.BlueShift = 7;
    h.StdVW = 69;
    const std::int16_t blues[8] = {-22, 0, 431, 448, 666, 677, 683, 705};
    std::memcpy(h.BlueValues, blues, sizeof blues);
    // The count must be set along with the array. A zero entry cannot mark the end, since 0 is a
    // real value here, in second place.
    h.BlueValuesCount = 8;
    h.FamilyOtherBlues[0] = -250;
    h.FamilyOtherBlues[1] = -240;
    h.FamilyOtherBluesCount = 2;
    h.StemSnapV[0] = 25;
    h.StemSnapV[1] = 66.5f;
    h.StemSnapVCount = 2;
    h.ForceBold = 1;
    rig.job.program.passThroughText = "/Erode { 9.5 } def\r\n";
    auto priv = Group(rig.Write(), tag::PrivateGroup);
    // Again a fixed order and not a numeric one: 1106 precedes 1105, the arrays follow the single
    // values, and the passed-through text closes the group. BlueFuzz has its record although it is
    // 0.
    EXPECT_EQ(Tags(priv), (std::vector<std::uint16_t>{1104, 1106, 1105, 1108, 1100, 1103, 1110, 1111, 1115}));
    EXPECT_FLOAT_EQ(F32(*Find(priv, 1104)), 0.04546f);
    EXPECT_EQ(I16(*Find(priv, 1106)), 0);
    EXPECT_EQ(I16(*Find(priv, 1105)), 7);
    EXPECT_FLOAT_EQ(F32(*Find(priv, 1108)), 69.0f);
    const Record& bv = *Find(priv, 1100);
    ASSERT_EQ(bv.data.size(), 16u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(I16(bv, 2 * i), blues[i]);
    EXPECT_EQ(I16(*Find(priv, 1103), 0), -250);
    EXPECT_EQ(I16(*Find(priv, 1103), 2), -240);
    ASSERT_EQ(Find(priv, 1110)->data.size(), 8u);
    // Stem widths stay floats: 66.5 survives, where BlueShift would be rounded to 66. Two 4-byte
    // floats make the 8 bytes checked above.
    EXPECT_FLOAT_EQ(F32(*Find(priv, 1110), 1), 66.5f);
    EXPECT_EQ(I16(*Find(priv, 1111)), 1);
    EXPECT_EQ(Find(priv, 1115)->data, "/Erode { 9.5 } def\r\n");   // raw, no terminator
}

TEST(HeaderRecords, EncodingAndCodeNameGroups) {
    HeaderRig rig;
    // A reference, not a copy: the checks after Write() look at what the writer did to the table
    // itself.
    NameTable& names = *rig.job.tables.glyphNames;
    const std::string thirty(30, 'x');
    names[65].assign("A");
    names[0].assign("zero");
    names[200].assign(thirty);
    names[300].assign("outside");   // not part of the encoding
    auto all = rig.Write();
    auto enc = Group(all, tag::EncodingGroup);
    ASSERT_EQ(enc.size(), 3u);
    // A record is the code as two bytes, low byte first, then the name and its zero: 2 + 4 + 1 =
    // 7. The lengths are spelled out because the data contains zeros.
    EXPECT_EQ(enc[0].data, std::string("\0\0zero\0", 7));
    EXPECT_EQ(enc[1].data, std::string("\x41\0A\0", 4));
    EXPECT_EQ(enc[2].data.size(), 32u);   // a 30-character name has no room for its zero byte
    EXPECT_EQ(enc[2].data, std::string("\xc8\0", 2) + thirty);
    // The slots now carry their zero byte, as the glyph-name lookup expects.
    EXPECT_EQ(names[65].view(), std::string_view("A\0", 2));
    // The 30-character name gets no zero in its slot either, and slot 300 lies beyond the 256
    // codes, so it stays as assigned.
    EXPECT_EQ(names[200].view(), thirty);
    EXPECT_EQ(names[300].view(), "outside");

    auto codes = Group(all, tag::CodeNameGroup);
    // Unlike the encoding group, which skips empty slots, this one has a record for each of the
    // 256 codes. An empty slot gets GXW and its decimal code, as GXW66 for 66.
    ASSERT_EQ(codes.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(codes[static_cast<std::size_t>(i)].tag, 1500);
        EXPECT_EQ(I16(codes[static_cast<std::size_t>(i)]), i);
    }
    EXPECT_EQ(codes[65].data, std::string("\x41\0A\0", 4));
    EXPECT_EQ(codes[66].data, std::string("\x42\0GXW66\0", 8));
    EXPECT_EQ(codes[1].data, std::string("\x01\0GXW1\0", 7));
    EXPECT_EQ(codes[255].data, std::string("\xff\0GXW255\0", 9));
    // The 32-byte limit of the encoding records does not hold here: 2 + 30 + 1 = 33, so the long
    // name keeps its zero.
    EXPECT_EQ(codes[200].data.size(), 33u);
    EXPECT_EQ(codes[200].data, std::string("\xc8\0", 2) + thirty + std::string(1, '\0'));
}

TEST(HeaderRecords, EmptyArraysAndStemsWriteNothing) {
    HeaderRig rig;   // StdHW, StdVW 0 and no arrays
    rig.header.StdHW = 0;
    auto priv = Group(rig.Write(), tag::PrivateGroup);
    // What remains is written whatever its value: BlueScale, BlueFuzz, BlueShift and ForceBold.
    EXPECT_EQ(Tags(priv), (std::vector<std::uint16_t>{1104, 1106, 1105, 1111}));
}

TEST(HeaderRecords, GlyphGroupBrackets) {
    HeaderRig rig;
    // The rig is opened and closed by hand because Write() would put the header groups first and
    // shift the positions checked below.
    rig.OpenExchange();
    BeginGlyphGroup(JobWriter(rig.job));
    EndGlyphGroup(JobWriter(rig.job));
    rig.CloseExchange();
    // Opening the exchange already puts two records in front, so the group begins at index 2. The
    // check is for at least four because closing may add more.
    ASSERT_GE(rig.records.size(), 4u);
    EXPECT_EQ(rig.records[2].tag, 259);
    EXPECT_TRUE(rig.records[2].data.empty());
    EXPECT_EQ(rig.records[3].tag, 515);
}

}  // namespace
}  // namespace wxr
