// The font-wide record groups: font info, private values, encoding and code names,
// and the brackets of the glyph group.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "exchange/exchange_writer.h"
#include "model/font_header.h"
#include "model/glyph_table.h"
#include "model/metrics_data.h"
#include "exchange/records.h"
#include "exchange/tags.h"

namespace wxr {
namespace {

// Nearest integer with halves to the even neighbour, kept in 16 bits.
std::int16_t RoundToI16(float v) {
    // Halves go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -100.5 gives -100.
    double r = std::nearbyint(static_cast<double>(v));   // default rounding: to nearest, ties to even
    if (!(r >= -32768.0)) r = -32768.0;                  // also catches NaN
    // Both limits are applied while the value is still a double, because converting one outside
    // the integer's range is undefined. 40000.0 is stored as 32767.
    if (r > 32767.0) r = 32767.0;
    return static_cast<std::int16_t>(r);
}

// The result is a view, not a copy, so the FixedText has to outlive every use of it.
template <std::size_t N>
std::string_view HeaderText(const FixedText<N>& t) {
    return UpToZero(t.view());
}

// A group is bracketed by two records without payload. Begin and End must be given the same group
// number, since each derives its tag from it.
void Begin(ExchangeWriter& w, std::uint16_t group) { w.WriteRecordHeader(tag::GroupBegin(group), 0); }
void End(ExchangeWriter& w, std::uint16_t group) { w.WriteRecordHeader(tag::GroupEnd(group), 0); }

// The cast keeps the bit pattern, so -1 goes out as 0xFFFF.
void WriteI16(ExchangeWriter& w, std::uint16_t t, std::int16_t v) {
    w.WriteWordRecord(t, static_cast<std::uint16_t>(v));
}

void WriteI32(ExchangeWriter& w, std::uint16_t t, std::int32_t v) {
    std::uint8_t b[4];
    // Shifting the unsigned copy keeps negative values well defined. 0x01020304 is written as 04
    // 03 02 01.
    std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
    w.WriteRecord(t, b, 4);
}

// count values of 16 bits, little-endian.
void WriteI16Array(ExchangeWriter& w, std::uint16_t t, const std::int16_t* v, int count) {
    // Room for 14 values, and count is not checked here, so callers must stay within it. The
    // longest lists, BlueValues and FamilyBlues, are capped at 14 by WritePrivateGroup.
    std::uint8_t b[2 * 14];
    for (int i = 0; i < count; ++i) {
        std::uint16_t u = static_cast<std::uint16_t>(v[i]);
        b[2 * i] = static_cast<std::uint8_t>(u);
        b[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    w.WriteRecord(t, b, static_cast<std::uint16_t>(2 * count));
}

// count IEEE single-precision values, little-endian.
void WriteF32Array(ExchangeWriter& w, std::uint16_t t, const float* v, int count) {
    // Room for 12 values, unchecked. The stem snap lists are capped at 12 by the caller, and
    // FontMatrix needs 6.
    std::uint8_t b[4 * 12];
    for (int i = 0; i < count; ++i) {
        std::uint32_t u;
        // Copying the bytes is the defined way to read a float's bit pattern. 1.0f is 0x3F800000
        // and goes out as 00 00 80 3F.
        std::memcpy(&u, &v[i], 4);
        for (int k = 0; k < 4; ++k) b[4 * i + k] = static_cast<std::uint8_t>(u >> (8 * k));
    }
    w.WriteRecord(t, b, static_cast<std::uint16_t>(4 * count));
}

// The face name for menus: the PFM's face name, else FamilyName (or FontName) up to its first "-".
std::string MenuName(const HeaderSources& src, const FontHeader& h) {
    // A PFM name is used whole, even with a "-" in it. Only the header names below are cut, so
    // "Foo-Bold" becomes "Foo".
    if (src.pfm) return src.pfm->faceName;
    std::string_view name = HeaderText(h.FamilyName);
    if (name.empty()) name = HeaderText(h.FontName);
    std::size_t dash = name.find('-');
    if (dash != std::string_view::npos) name = name.substr(0, dash);
    return std::string(name);
}

void WriteFontInfoGroup(ExchangeWriter& w, const HeaderSources& src, const FontHeader& h) {
    Begin(w, tag::FontInfoGroup);
    w.WriteTextRecord(tag::FontName, HeaderText(h.FontName));
    w.WriteTextRecord(tag::FullName, HeaderText(h.FullName));
    w.WriteTextRecord(tag::FamilyName, HeaderText(h.FamilyName));
    w.WriteTextRecord(tag::Weight, HeaderText(h.Weight));
    w.WriteTextRecord(tag::Version, HeaderText(h.version));
    // Notice is the one header text here that is left out when empty; the names, weight, version
    // and reserved texts go out even with no characters.
    if (!HeaderText(h.Notice).empty()) w.WriteTextRecord(tag::Notice, HeaderText(h.Notice));
    w.WriteTextRecord(tag::Reserved1, HeaderText(h.reserved1));
    w.WriteTextRecord(tag::Reserved2, HeaderText(h.reserved2));
    WriteI32(w, tag::UniqueID, h.UniqueID);
    WriteI16(w, tag::UnderlinePosition, RoundToI16(h.UnderlinePosition));
    WriteI16(w, tag::UnderlineThickness, RoundToI16(h.UnderlineThickness));
    WriteF32Array(w, tag::ItalicAngle, &h.ItalicAngle, 1);
    WriteI16Array(w, tag::FontBBox, h.FontBBox, 4);
    WriteF32Array(w, tag::FontMatrix, h.FontMatrix, 6);
    WriteI16(w, tag::PaintType, h.PaintType);
    WriteI16(w, tag::FixedPitch, h.isFixedPitch ? 255 : 0);
    const AfmMetrics* afm = src.afm;
    WriteI16(w, tag::Ascender, afm ? afm->Ascender : kNotGiven);
    WriteI16(w, tag::Descender, afm ? afm->Descender : kNotGiven);
    WriteI16(w, tag::CapHeight, afm ? afm->CapHeight : kNotGiven);
    WriteI16(w, tag::XHeight, afm ? afm->XHeight : kNotGiven);

    // The character set and family come from the PFM first, then from the INF values. With neither
    // source both records are left out.
    if (src.pfm) {
        WriteI16(w, tag::CharSet, src.pfm->charSet());
        // The mask keeps bits 4 to 6, the family, and drops the pitch bits below: 0x31 becomes
        // 0x30, which is 48. The INF branch produces its family values in the same bit positions.
        WriteI16(w, tag::PitchFamily, static_cast<std::int16_t>(src.pfm->pitchAndFamily() & 0x70));
    } else if (src.hasInf) {
        // An INF without a Pi value counts as a text font (ANSI character set); without a
        // Serif value the family is "don't care" (0), unless the pitch or Pi decides it.
        std::int16_t charSet = h.Pi == 1 ? 200 : 0;
        std::int16_t family = 0;
        // The order decides between overlapping properties: a fixed-pitch Pi font gets family 48,
        // not 80, yet keeps character set 200.
        if (h.isFixedPitch) family = 48;
        else if (h.Pi == 1) family = 80;
        else if (h.Serif == 1) family = 16;
        else if (h.Serif == 0) family = 32;
        WriteI16(w, tag::CharSet, charSet);
        WriteI16(w, tag::PitchFamily, family);
    }
    std::string menu = MenuName(src, h);
    // The name can be empty, for instance when the header name begins with "-"; then no record is
    // written.
    if (!menu.empty()) w.WriteTextRecord(tag::MenuName, std::string_view(menu));
    if (src.hasInf) {
        // Bytes that no INF value decides stay 0. A fixed-pitch serif text font gives 2, 2, 0, 9
        // and six zeros.
        std::uint8_t panose[10] = {};
        if (h.Pi == 1) panose[0] = 5;
        else if (h.Pi == 0) panose[0] = 2;
        if (h.Serif == 0) panose[1] = 11;
        else if (h.Serif == 1) panose[1] = 2;
        if (h.isFixedPitch) panose[3] = 9;
        w.WriteRecord(tag::Panose, panose, 10);
        if (h.VPTypefaceID != 0) WriteI16(w, tag::VpTypeface, h.VPTypefaceID);
        // One number holds two fields: the low 12 bits are the typeface and the top 4 the vendor.
        // 0x4005 gives typeface 5 and vendor 4, "Mono". Vendor 0 and those above 5 have no table
        // entry, so the range test must stay ahead of the lookup.
        std::uint16_t pcl = static_cast<std::uint16_t>(h.PCLTypefaceID);
        std::uint16_t typeface = pcl & 0x0FFF;
        if (typeface != 0) WriteI16(w, tag::PclTypeface, static_cast<std::int16_t>(typeface));
        static constexpr const char* kVendors[] = {"AGFA", "Bits", "Lino", "Mono", "Adbe"};
        unsigned vendor = pcl >> 12;
        if (vendor >= 1 && vendor <= 5) w.WriteTextRecord(tag::PclVendor, kVendors[vendor - 1]);
        if (!HeaderText(h.PCLSymbolSet).empty()) w.WriteTextRecord(tag::PclSymbolSet, HeaderText(h.PCLSymbolSet));
    }
    End(w, tag::FontInfoGroup);
}

void WritePrivateGroup(ExchangeWriter& w, const FontHeader& h, std::string_view passThrough) {
    Begin(w, tag::PrivateGroup);
    WriteF32Array(w, tag::BlueScale, &h.BlueScale, 1);
    WriteI16(w, tag::BlueFuzz, h.BlueFuzz);
    WriteI16(w, tag::BlueShift, RoundToI16(h.BlueShift));
    // Zero means no standard width is given, so the record is left out instead of stating a width
    // of 0.
    if (h.StdHW != 0) WriteF32Array(w, tag::StdHW, &h.StdHW, 1);
    if (h.StdVW != 0) WriteF32Array(w, tag::StdVW, &h.StdVW, 1);
    // Writes nothing for an empty list and caps the count at max, which keeps it inside
    // WriteI16Array's buffer: a count of 16 with max 14 writes the first 14 values.
    auto ints = [&](std::uint16_t t, const std::int16_t* v, int count, int max) {
        if (count > 0) WriteI16Array(w, t, v, count < max ? count : max);
    };
    ints(tag::BlueValues, h.BlueValues, h.BlueValuesCount, 14);
    ints(tag::OtherBlues, h.OtherBlues, h.OtherBluesCount, 10);
    ints(tag::FamilyBlues, h.FamilyBlues, h.FamilyBluesCount, 14);
    ints(tag::FamilyOtherBlues, h.FamilyOtherBlues, h.FamilyOtherBluesCount, 10);
    if (h.StemSnapHCount > 0) WriteF32Array(w, tag::StemSnapH, h.StemSnapH, h.StemSnapHCount < 12 ? h.StemSnapHCount : 12);
    if (h.StemSnapVCount > 0) WriteF32Array(w, tag::StemSnapV, h.StemSnapV, h.StemSnapVCount < 12 ? h.StemSnapVCount : 12);
    WriteI16(w, tag::ForceBold, h.ForceBold ? 1 : 0);
    if (!passThrough.empty()) {
        // The Private dictionary reader keeps the text within one record's limit.
        std::size_t n = passThrough.size();
        // This is the writer's limit for a short-form record. The cap also has to precede the cast
        // to 16 bits, where a length of 65536 would turn into 0.
        if (n > 0xFFF0) n = 0xFFF0;
        w.WriteRecord(tag::PassThrough, passThrough.data(), static_cast<std::uint16_t>(n));
    }
    End(w, tag::PrivateGroup);
}

// Gives every encoded name its closing zero byte inside the slot (a 30-character name
// has no room for it), then writes code and stored name bytes.
void WriteEncodingGroup(ExchangeWriter& w, NameTable* glyphNames) {
    Begin(w, tag::EncodingGroup);
    if (glyphNames) {
        for (int code = 0; code < 256; ++code) {
            NameTable& names = *glyphNames;
            if (std::as_const(names)[static_cast<std::size_t>(code)].empty()) continue;
            // This changes the caller's table, and the change outlasts this group: the kern pair
            // lookup in GlyphSlotOf tries a name again with a zero byte appended to match these
            // slots. The entry is fetched again afterwards so that the bytes and length written
            // are those after closing.
            names.closeWithZero(static_cast<std::size_t>(code));
            const GlyphName& n = std::as_const(names)[static_cast<std::size_t>(code)];
            std::uint8_t b[2 + GlyphName::capacity()];
            b[0] = static_cast<std::uint8_t>(code);
            b[1] = 0;
            std::memcpy(b + 2, n.data, n.len);
            w.WriteRecord(tag::CodeName, b, static_cast<std::uint16_t>(2 + n.len));
        }
    }
    End(w, tag::EncodingGroup);
}

void WriteCodeNameGroup(ExchangeWriter& w, const NameTable* glyphNames) {
    Begin(w, tag::CodeNameGroup);
    // Every code gets a record, even with no name table at all, unlike the encoding group, which
    // skips codes without a name.
    for (int code = 0; code < 256; ++code) {
        std::string_view name;
        // Cutting at the zero byte removes the one the encoding group may have stored, so exactly
        // one is appended below.
        if (glyphNames) name = UpToZero((*glyphNames)[static_cast<std::size_t>(code)].view());
        // Declared outside the if because name may point into it until the copy below. The longest
        // fallback, "GXW255", takes 6 of the 8 bytes, and to_chars adds no terminator.
        char fallback[8] = {'G', 'X', 'W'};
        if (name.empty()) {
            const auto end = std::to_chars(fallback + 3, fallback + sizeof fallback, code).ptr;
            name = std::string_view(fallback, static_cast<std::size_t>(end - fallback));
        }
        std::uint8_t b[2 + GlyphName::capacity() + 1];
        b[0] = static_cast<std::uint8_t>(code);
        b[1] = 0;
        std::memcpy(b + 2, name.data(), name.size());
        b[2 + name.size()] = 0;
        // The 3 counts the two code bytes and the closing zero. Code 7 without a name gives 7
        // bytes: 07 00, "GXW7", 00.
        w.WriteRecord(tag::CodeName, b, static_cast<std::uint16_t>(3 + name.size()));
    }
    End(w, tag::CodeNameGroup);
}

}  // namespace

// Without a header the groups are still written, from a default FontHeader. The glyph name table
// is modified on the way by the encoding group, so it must be writable and must not be in use
// elsewhere meanwhile.
void WriteHeaderGroups(ExchangeWriter& w, const HeaderSources& src) {
    static const FontHeader kEmpty{};
    const FontHeader& h = src.header ? *src.header : kEmpty;
    WriteFontInfoGroup(w, src, h);
    WritePrivateGroup(w, h, src.passThrough);
    WriteEncodingGroup(w, src.glyphNames);
    WriteCodeNameGroup(w, src.glyphNames);
}

// The caller writes the glyph records between these two calls; nothing here checks that they are
// paired.
void BeginGlyphGroup(ExchangeWriter& w) { Begin(w, tag::GlyphGroup); }
void EndGlyphGroup(ExchangeWriter& w) { End(w, tag::GlyphGroup); }

}  // namespace wxr
