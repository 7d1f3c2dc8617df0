// Every installed URW, Latin Modern and AMS Type 1 font is imported, and the header groups
// of its exchange file are compared with what FreeType reads from the same font.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "support/charstring_oracle.h"
#include "support/fonts.h"
#include "support/freetype_oracle.h"
#include "fontprog/header_read.h"
#include "support/font_dict_fixture.h"

#include FT_TYPE1_TABLES_H

namespace wxr {
namespace {

using namespace fdtest;

std::string FtString(FT_Face face, PS_Dict_Keys key) {
    // The first call, with no buffer, only asks for the size in bytes, terminating zero included.
    // A missing key gives a result of zero or less and reads as an empty string.
    FT_Long n = FT_Get_PS_Font_Value(face, key, 0, nullptr, 0);
    if (n <= 0) return {};
    std::string s(static_cast<std::size_t>(n), '\0');
    FT_Get_PS_Font_Value(face, key, 0, s.data(), n);
    // Going through c_str() drops the terminating zero, which would otherwise make the string
    // unequal to the same text from a record.
    return std::string(s.c_str());
}

// T has to be the type FreeType stores under the key, since the value is copied as raw bytes. The
// result of the call is not looked at: a key the font lacks leaves v at zero.
template <typename T>
T FtValue(FT_Face face, PS_Dict_Keys key, FT_UInt index = 0) {
    T v{};
    FT_Get_PS_Font_Value(face, key, index, &v, sizeof v);
    return v;
}

// The marker keeps an absent record distinct from one with empty text, so a missing record differs
// even where FreeType reports an empty string.
std::string RecText(const std::vector<Record>& g, std::uint16_t t) {
    const Record* r = Find(g, t);
    return r ? Text(*r) : std::string("<missing>");
}

// Collects the differences of one font as readable lines.
struct Diff {
    std::ostringstream out;
    int count = 0;
    template <typename A, typename B>
    void Eq(const char* what, const A& ours, const B& theirs) {
        // Asks only for operator== of the two types, and counts a NaN as a difference.
        if (!(ours == theirs)) {
            ++count;
            out << "  " << what << ": ours " << ours << ", FreeType " << theirs << "\n";
        }
    }
    void Note(const std::string& line) {
        ++count;
        out << "  " << line << "\n";
    }
    void Near(const char* what, double ours, double theirs, double tol) {
        // Negating "within tolerance" instead of testing "beyond tolerance" makes a NaN on either
        // side a difference, because comparisons with NaN are false.
        if (!(std::fabs(ours - theirs) <= tol)) {
            ++count;
            out << "  " << what << ": ours " << ours << ", FreeType " << theirs << "\n";
        }
    }
};

// The cleartext part of a font file (PFB segment 1, or a PFA up to "eexec").
std::string Cleartext(const std::string& path) {
    const std::string bytes = test::ReadFile(path);
    // A PFB segment starts with 0x80, a type byte (1 is text) and a four-byte length, low byte
    // first: 10 27 00 00 is 0x2710, or 10000 bytes. The casts to uint8_t matter where char is
    // signed, as 0x80 would otherwise be negative.
    if (bytes.size() > 6 && static_cast<std::uint8_t>(bytes[0]) == 0x80 && bytes[1] == 1) {
        std::size_t n = 0;
        for (int i = 0; i < 4; ++i) n |= static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[2 + i])) << (8 * i);
        return bytes.substr(6, n);
    }
    // If "eexec" does not occur, find returns npos and the whole file is returned.
    return bytes.substr(0, bytes.find("eexec"));
}

// The number after "/key" in the cleartext, read as the font states it.
std::optional<double> ClearNumber(const std::string& text, const std::string& key) {
    const std::string k = "/" + key;
    // Goes on to the next occurrence when this one is the start of a longer name or has no number
    // behind it, so the result is the first occurrence that really carries a number.
    for (std::size_t at = text.find(k); at != std::string::npos; at = text.find(k, at + 1)) {
        const std::size_t after = at + k.size();
        if (after < text.size() && (std::isalnum(static_cast<unsigned char>(text[after])) != 0)) continue;
        char* end = nullptr;
        const double v = std::strtod(text.c_str() + after, &end);
        // strtod skips leading blanks and leaves end at its start when it converts nothing; that
        // tells a stated 0 from no number at all.
        if (end != text.c_str() + after) return v;
    }
    return std::nullopt;
}

// Imports one font and collects its differences from FreeType in a Diff, which is added to the
// report under the font's path. A font adds at most one to failures, however many differences it
// has. The early returns leave fontsChecked as it was, so the caller can tell fonts that were not
// compared to the end.
void CompareFont(const std::string& path, int& fontsChecked, int& failures, std::string& report) {
    Rig rig;
    bool ok = rig.ImportFile(path);
    Diff d;
    d.Eq("import result", ok, true);
    d.Eq("error code", rig.job.status.ErrorCode, 0);
    if (rig.job.status.ErrorCode != 0) d.Note("error text: " + rig.job.status.ErrorText);
    std::string ftError;
    auto ft = test::FtFont::Open(path, &ftError);
    if (!ft) {
        report += path + ": FreeType cannot open it: " + ftError + "\n";
        ++failures;
        return;
    }
    FT_Face face = ft->face();
    PS_FontInfoRec info{};
    PS_PrivateRec priv{};
    // The results of these two calls are ignored: the structs start zeroed, so a failed read shows
    // up as differing values further down.
    ft->fontInfo(info);
    ft->privateDict(priv);
    bool hasInfo = false, hasPriv = false, hasEnc = false;
    auto fi = Group(rig.records, tag::FontInfoGroup, &hasInfo);
    auto pr = Group(rig.records, tag::PrivateGroup, &hasPriv);
    auto enc = Group(rig.records, tag::EncodingGroup, &hasEnc);
    d.Eq("font-info group", hasInfo, true);
    d.Eq("private group", hasPriv, true);
    d.Eq("encoding group", hasEnc, true);
    // Without these two groups nearly every comparison below would only repeat that a record is
    // missing, so the font is reported at once.
    if (!hasInfo || !hasPriv) {
        report += path + ":\n" + d.out.str();
        ++failures;
        return;
    }
    // FreeType leaves a null pointer for a string the font does not state, and std::string must
    // not be built from null.
    auto s = [](const char* p) { return std::string(p ? p : ""); };
    d.Eq("FontName", RecText(fi, 1026), FtString(face, PS_DICT_FONT_NAME));
    d.Eq("FullName", RecText(fi, 1025), s(info.full_name));
    d.Eq("FamilyName", RecText(fi, 1027), s(info.family_name));
    d.Eq("Weight", RecText(fi, 1028), s(info.weight));
    d.Eq("version", RecText(fi, 1046), s(info.version));
    {
        std::string notice = s(info.notice);
        if (notice == " ") notice.clear();   // a Notice of one blank is kept empty, and not written
        d.Eq("Notice", Find(fi, 1038) ? Text(*Find(fi, 1038)) : std::string(), notice);
    }
    if (const Record* pt = Find(fi, 1035))
        d.Eq("PaintType", static_cast<int>(I16(*pt)), static_cast<int>(FtValue<FT_Byte>(face, PS_DICT_PAINT_TYPE)));
    else
        d.Note("record 1035 (PaintType) missing");
    // Records written for every font: an absent one is a difference.
    auto need = [&d](const std::vector<Record>& g, std::uint16_t t, const char* what) {
        // Returns null after noting the absence, so callers test the result before reading the
        // record and a missing one costs a single difference.
        const Record* rec = Find(g, t);
        if (!rec) d.Note(std::string("record ") + std::to_string(t) + " (" + what + ") missing");
        return rec;
    };
    const std::string clear = Cleartext(path);
    const Record* r;
    // FreeType keeps ItalicAngle as an integer; the font's own text gives the exact value
    // (a value the font does not state stays 0).
    auto stated = [&clear](const char* key) { return ClearNumber(clear, key).value_or(0.0); };
    if ((r = need(fi, 1029, "ItalicAngle"))) {
        // The tolerance of 1 covers the fraction FreeType loses: -12.5 against -12 is off by 0.5.
        // The next check is exact, with the parsed double narrowed to float first, because a value
        // such as -9.4 differs between the two types.
        d.Near("ItalicAngle", F32(*r), static_cast<double>(static_cast<int>(info.italic_angle)), 1.0);
        d.Eq("ItalicAngle as the font states it", F32(*r), static_cast<float>(stated("ItalicAngle")));
    }
    // The underline values are whole numbers in these fonts: exact, and the font's text rounded.
    if ((r = need(fi, 1030, "UnderlinePosition"))) {
        d.Eq("UnderlinePosition", static_cast<int>(I16(*r)), static_cast<int>(info.underline_position));
        d.Eq("UnderlinePosition as the font states it", static_cast<long>(I16(*r)),
             test::RoundHalfEven(stated("UnderlinePosition")));
    }
    if ((r = need(fi, 1031, "UnderlineThickness"))) {
        d.Eq("UnderlineThickness", static_cast<int>(I16(*r)), static_cast<int>(info.underline_thickness));
        d.Eq("UnderlineThickness as the font states it", static_cast<long>(I16(*r)),
             test::RoundHalfEven(stated("UnderlineThickness")));
    }
    // The record spells true as 255, not 1.
    if ((r = need(fi, 1034, "isFixedPitch"))) d.Eq("isFixedPitch", I16(*r), info.is_fixed_pitch ? 255 : 0);
    if ((r = need(fi, 1032, "FontMatrix"))) {
        // FreeType scales the matrix so that its y scale is 1; the ratios are what stay.
        double ours[6], theirs[6];
        for (int i = 0; i < 6; ++i) {
            ours[i] = F32(*r, static_cast<std::size_t>(i));
            // FT_Fixed is 16.16 fixed point held in a long, so dividing by 65536 gives the real
            // value: 65536 becomes 1.0.
            theirs[i] = static_cast<std::int32_t>(FtValue<FT_Fixed>(face, PS_DICT_FONT_MATRIX, static_cast<FT_UInt>(i))) / 65536.0;
        }
        // A y scale of 0.001 gives 1000 units per em. The half unit allows for the reciprocal of a
        // 32-bit float not being exact.
        d.Near("FontMatrix[3] (units per em)", 1.0 / ours[3], face->units_per_EM, 0.5);
        // Dividing by the y scale on both sides cancels FreeType's scaling: a slant entry of
        // 0.000212 over 0.001 is 0.212 either way. The two translation entries are not compared.
        for (int i = 0; i < 4; ++i) d.Near("FontMatrix ratio", ours[i] / ours[3], theirs[i] / theirs[3], 1e-4);
    }
    // The four corners are 16-bit values at byte offsets 0, 2, 4 and 6. FreeType's are 16.16, and
    // the shift by 16 keeps the whole part.
    if ((r = need(fi, 1033, "FontBBox")))
        for (int i = 0; i < 4; ++i)
            d.Eq("FontBBox", I16(*r, 2 * static_cast<std::size_t>(i)),
                 static_cast<std::int16_t>(FtValue<FT_Fixed>(face, PS_DICT_FONT_BBOX, static_cast<FT_UInt>(i)) >> 16));
    if ((r = need(fi, 1044, "UniqueID"))) d.Eq("UniqueID", I32(*r), FtValue<FT_Int>(face, PS_DICT_UNIQUE_ID));

    // The number of entries follows from the record's size, so 8 bytes are 4 values. An absent
    // record counts as an empty array and agrees with FreeType when the font states none. After a
    // length mismatch only the entries both sides have are compared.
    auto ints = [&](const char* what, std::uint16_t t, int n, const FT_Short* v) {
        const Record* a = Find(pr, t);
        int ours = a ? static_cast<int>(a->data.size() / 2) : 0;
        d.Eq(what, ours, n);
        for (int i = 0; a && i < ours && i < n; ++i) d.Eq(what, I16(*a, 2 * static_cast<std::size_t>(i)), v[i]);
    };
    ints("BlueValues", 1100, priv.num_blue_values, priv.blue_values);
    ints("OtherBlues", 1101, priv.num_other_blues, priv.other_blues);
    ints("FamilyBlues", 1102, priv.num_family_blues, priv.family_blues);
    ints("FamilyOtherBlues", 1103, priv.num_family_other_blues, priv.family_other_blues);
    // Works like ints, but with four-byte floats, and F32 is given the entry's index where I16 is
    // given a byte offset. FreeType keeps these widths as whole numbers, hence the tolerance of a
    // half.
    auto reals = [&](const char* what, std::uint16_t t, int n, const FT_Short* v) {
        const Record* a = Find(pr, t);
        int ours = a ? static_cast<int>(a->data.size() / 4) : 0;
        d.Eq(what, ours, n);
        for (int i = 0; a && i < ours && i < n; ++i) d.Near(what, F32(*a, static_cast<std::size_t>(i)), v[i], 0.5);
    };
    reals("StemSnapH", 1109, priv.num_snap_widths, priv.snap_widths);
    reals("StemSnapV", 1110, priv.num_snap_heights, priv.snap_heights);
    // FreeType holds BlueScale as 16.16 fixed point multiplied by 1000: 0.039625 is stored as
    // 2596864, which is 39.625 after the first division and 0.039625 after the second.
    if ((r = need(pr, 1104, "BlueScale"))) d.Near("BlueScale", F32(*r), static_cast<double>(static_cast<std::int32_t>(priv.blue_scale)) / 65536.0 / 1000.0, 1e-6);
    if ((r = need(pr, 1105, "BlueShift"))) d.Eq("BlueShift", static_cast<int>(I16(*r)), priv.blue_shift);
    if ((r = need(pr, 1106, "BlueFuzz"))) d.Eq("BlueFuzz", static_cast<int>(I16(*r)), priv.blue_fuzz);
    // StdHW and StdVW may be absent from the records. That reads as 0, the same as FreeType's
    // value for a font that doesn't state them.
    r = Find(pr, 1107);
    d.Near("StdHW", r ? F32(*r) : 0.0, priv.standard_width[0], 0.5);
    r = Find(pr, 1108);
    d.Near("StdVW", r ? F32(*r) : 0.0, priv.standard_height[0], 0.5);
    if ((r = need(pr, 1111, "ForceBold"))) d.Eq("ForceBold", static_cast<int>(I16(*r)), priv.force_bold ? 1 : 0);
    // lenIV is taken from the parsed program, not from a record of the private group.
    d.Eq("lenIV", static_cast<int>(rig.job.program.lenIV), static_cast<int>(priv.lenIV));

    // The encoding: code -> name as FreeType has it, and the encoding records.
    std::vector<std::string> ours(256);
    for (const Record& e : enc) {
        // The payload is the two-byte code followed by the name, which may end in a zero byte;
        // left in place, that byte would make equal names differ.
        std::string name = e.data.substr(2);
        if (!name.empty() && name.back() == '\0') name.pop_back();
        ours[static_cast<std::size_t>(I16(e))] = name;
    }
    auto type = FtValue<T1_EncodingType>(face, PS_DICT_ENCODING_TYPE);
    int encodingDiffs = 0;
    if (type == T1_ENCODING_TYPE_ARRAY) {
        for (FT_UInt c = 0; c < 256; ++c) {
            std::string theirs;
            FT_Long n = FT_Get_PS_Font_Value(face, PS_DICT_ENCODING_ENTRY, c, nullptr, 0);
            if (n > 0) {
                std::string buf(static_cast<std::size_t>(n), '\0');
                FT_Get_PS_Font_Value(face, PS_DICT_ENCODING_ENTRY, c, buf.data(), n);
                theirs = buf.c_str();
            }
            // An unencoded code can appear as .notdef or as no entry at all, so both sides are
            // brought to the empty string before they are compared.
            if (theirs == ".notdef") theirs.clear();
            std::string mine = ours[c] == ".notdef" ? std::string() : ours[c];
            // The counter is reached only when the names differ, so it counts all differences
            // while just the first three are written out. With five, three codes are listed and
            // the total below reports 5.
            if (mine != theirs && encodingDiffs++ < 3)
                d.Note("code " + std::to_string(c) + ": ours '" + mine + "', FreeType '" + theirs + "'");
        }
    } else if (type == T1_ENCODING_TYPE_STANDARD || type == T1_ENCODING_TYPE_ISOLATIN1) {
        d.Eq("EncodingName", std::string(UpToZero(rig.job.program.encodingName.view())), std::string("StandardEncoding"));
        // Makes the Adobe standard charmap the face's current one, which FT_Get_Char_Index below
        // looks codes up in.
        if (FT_Select_Charmap(face, FT_ENCODING_ADOBE_STANDARD) != 0) {
            d.Eq("standard charmap", false, true);
        } else {
            for (FT_ULong c = 0; c < 256; ++c) {
                // Glyph index 0 means that the charmap has no glyph for the code, so no name is
                // asked for and theirs stays empty.
                FT_UInt gid = FT_Get_Char_Index(face, c);
                char name[64] = "";
                if (gid > 0) FT_Get_Glyph_Name(face, gid, name, sizeof name);
                std::string theirs = gid > 0 ? name : "";
                // A standard name the font has no glyph for is still in the encoding.
                bool absent = gid == 0 && !ours[c].empty() &&
                              FT_Get_Name_Index(face, const_cast<char*>(ours[c].c_str())) == 0;
                if (ours[c] != theirs && !absent && encodingDiffs++ < 3)
                    d.Note("code " + std::to_string(c) + ": ours '" + ours[c] + "', FreeType '" + theirs + "'");
            }
        }
    } else {
        // None of FreeType's encoding types is -1, so reaching this branch is itself a difference,
        // and the line shows which type was met.
        d.Eq("encoding type known", static_cast<int>(type), -1);
    }
    d.Eq("encoding differences", encodingDiffs, 0);
    // The file dialog's header-only read sees the same dictionary values as the import.
    {
        // A fresh status and header, so no value can be left over from the full import it is
        // compared with.
        ImportJob quick;
        FontHeader q;
        d.Eq("header-only read", ReadFontHeaderOnly(ReadingSettings{}, quick.status, path, q), true);
        const FontHeader& h = rig.header;
        d.Eq("header-only FontName", std::string(q.FontName.view()), std::string(h.FontName.view()));
        d.Eq("header-only FullName", q.FullName.str(), h.FullName.str());
        d.Eq("header-only BlueValues", static_cast<int>(q.BlueValuesCount), static_cast<int>(h.BlueValuesCount));
        // The bound of 14 is the seven pairs a Type 1 font may give in BlueValues. A differing
        // count has already been noted on the line before.
        for (int i = 0; i < q.BlueValuesCount && i < 14; ++i) d.Eq("header-only BlueValues", q.BlueValues[i], h.BlueValues[i]);
        d.Eq("header-only OtherBlues", static_cast<int>(q.OtherBluesCount), static_cast<int>(h.OtherBluesCount));
        d.Eq("header-only StemSnapH", static_cast<int>(q.StemSnapHCount), static_cast<int>(h.StemSnapHCount));
        d.Eq("header-only StemSnapV", static_cast<int>(q.StemSnapVCount), static_cast<int>(h.StemSnapVCount));
        d.Eq("header-only StdHW", q.StdHW, h.StdHW);
        d.Eq("header-only StdVW", q.StdVW, h.StdVW);
        d.Eq("header-only ForceBold", static_cast<int>(q.ForceBold), static_cast<int>(h.ForceBold));
        // BlueScale and BlueFuzz are compared only where the header-only read holds a value; 0 and
        // kNotGiven stand for none, and the full import may hold something else there.
        if (q.BlueScale != 0) d.Eq("header-only BlueScale", q.BlueScale, h.BlueScale);
        if (q.BlueFuzz != kNotGiven) d.Eq("header-only BlueFuzz", q.BlueFuzz, h.BlueFuzz);
        d.Eq("header-only standard encoding", q.standardEncodingMark == 1,
             type == T1_ENCODING_TYPE_STANDARD);
        d.Eq("header-only error code", quick.status.ErrorCode, 0);
    }
    ++fontsChecked;
    if (d.count > 0) {
        ++failures;
        report += path + ":\n" + d.out.str();
    }
}

// Gathers the three font families into one list and compares them all before judging, so a single
// run reports the differences of every failing font.
TEST(HeaderFreeType, EveryInstalledFontMatchesFreeType) {
    std::vector<std::string> fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    std::vector<std::string> lm = test::LmodernFonts();
    WXR_NEED_FONTS(lm, "fonts-lmodern");
    fonts.insert(fonts.end(), lm.begin(), lm.end());
    std::vector<std::string> ams = test::AmsFonts();
    WXR_NEED_FONTS(ams, "texlive amsfonts");
    fonts.insert(fonts.end(), ams.begin(), ams.end());
    int checked = 0, failures = 0;
    std::string report;
    for (const std::string& f : fonts) CompareFont(f, checked, failures, report);
    EXPECT_EQ(failures, 0) << report;
    // Catches fonts that left CompareFont early, which are counted as failures but not as checked.
    EXPECT_EQ(checked, static_cast<int>(fonts.size()));
    std::cout << "fonts compared with FreeType: " << checked << "\n";
}

}  // namespace
}  // namespace wxr
