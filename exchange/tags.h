// Every tag of the exchange file, by name.
#pragma once

#include <cstdint>
#include <string_view>

namespace wxr::tag {

// Numbers the records of the exchange file as 16-bit tags. A few small numbers stand alone, group
// brackets are computed from a group number by GroupBegin and GroupEnd, and the tags for single
// values start at 1025. Name goes the other way, from a number to a text for listings.
constexpr std::uint16_t Open = 1;
constexpr std::uint16_t End = 2;
constexpr std::uint16_t Open2 = 4;
constexpr std::uint16_t Close = 5;
constexpr std::uint16_t Note = 6;

// The sum is made as int and cast back to 16 bits. GroupBegin(3) gives 259 and GroupEnd(3) gives
// 515. Group numbers must stay below 256, or a begin tag would run into the end tags from 512 on.
constexpr std::uint16_t GroupBegin(std::uint16_t g) { return static_cast<std::uint16_t>(256 + g); }
constexpr std::uint16_t GroupEnd(std::uint16_t g) { return static_cast<std::uint16_t>(512 + g); }
// Group numbers are no tags by themselves: 1, 2, 5 and 6 are also the values of Open, End, Close
// and Note. Pass them through GroupBegin or GroupEnd before using them as a tag.
constexpr std::uint16_t FontInfoGroup = 1;
constexpr std::uint16_t PrivateGroup = 2;
constexpr std::uint16_t GlyphGroup = 3;
constexpr std::uint16_t SubrGroup = 5;
constexpr std::uint16_t EncodingGroup = 6;
constexpr std::uint16_t KernPairGroup = 7;
constexpr std::uint16_t TrackKernGroup = 8;
constexpr std::uint16_t CodeNameGroup = 10;

// The numbers from here on have gaps, 1036 and 1045 for example, so they can't serve as a dense
// array index. They lie above the highest group end in use, 512 + 10 = 522.
constexpr std::uint16_t FullName = 1025;
constexpr std::uint16_t FontName = 1026;
constexpr std::uint16_t FamilyName = 1027;
constexpr std::uint16_t Weight = 1028;
constexpr std::uint16_t ItalicAngle = 1029;
constexpr std::uint16_t UnderlinePosition = 1030;
constexpr std::uint16_t UnderlineThickness = 1031;
constexpr std::uint16_t FontMatrix = 1032;
constexpr std::uint16_t FontBBox = 1033;
constexpr std::uint16_t FixedPitch = 1034;
constexpr std::uint16_t PaintType = 1035;
constexpr std::uint16_t Reserved1 = 1037;
constexpr std::uint16_t Notice = 1038;
constexpr std::uint16_t Reserved2 = 1039;
constexpr std::uint16_t Ascender = 1040;
constexpr std::uint16_t Descender = 1041;
constexpr std::uint16_t CapHeight = 1042;
constexpr std::uint16_t XHeight = 1043;
constexpr std::uint16_t UniqueID = 1044;
constexpr std::uint16_t Version = 1046;
constexpr std::uint16_t CharSet = 1054;
constexpr std::uint16_t PitchFamily = 1055;
constexpr std::uint16_t MenuName = 1056;
constexpr std::uint16_t PclTypeface = 1057;
constexpr std::uint16_t VpTypeface = 1058;
constexpr std::uint16_t PclSymbolSet = 1059;
constexpr std::uint16_t BlueValues = 1100;
constexpr std::uint16_t OtherBlues = 1101;
constexpr std::uint16_t FamilyBlues = 1102;
constexpr std::uint16_t FamilyOtherBlues = 1103;
constexpr std::uint16_t BlueScale = 1104;
constexpr std::uint16_t BlueShift = 1105;
constexpr std::uint16_t BlueFuzz = 1106;
constexpr std::uint16_t StdHW = 1107;
constexpr std::uint16_t StdVW = 1108;
constexpr std::uint16_t StemSnapH = 1109;
constexpr std::uint16_t StemSnapV = 1110;
constexpr std::uint16_t ForceBold = 1111;
constexpr std::uint16_t PassThrough = 1115;
constexpr std::uint16_t Panose = 1118;
constexpr std::uint16_t PclVendor = 1121;
constexpr std::uint16_t GlyphSlot = 1200;
constexpr std::uint16_t Points = 1201;
constexpr std::uint16_t HHints = 1205;
constexpr std::uint16_t VHints = 1206;
constexpr std::uint16_t Top = 1210;
constexpr std::uint16_t Left = 1211;
constexpr std::uint16_t TopOffset = 1212;
constexpr std::uint16_t GlyphZero = 1216;
constexpr std::uint16_t Advance = 1217;
constexpr std::uint16_t Composite = 1224;
// A tag of its own, separate from the bracket of GlyphGroup: GroupBegin(GlyphGroup) is 259, while
// this is 1230. SubrBegin and SubrGroup differ in the same way.
constexpr std::uint16_t GlyphBegin = 1230;
constexpr std::uint16_t GlyphEnd = 1231;
constexpr std::uint16_t GlyphName = 1232;
constexpr std::uint16_t GlyphCode = 1250;
constexpr std::uint16_t HintMap = 1290;
constexpr std::uint16_t Stem3 = 1291;
constexpr std::uint16_t SubrNumber = 1300;
constexpr std::uint16_t SubrDx = 1302;
constexpr std::uint16_t SubrDy = 1303;
constexpr std::uint16_t SubrBox = 1304;
constexpr std::uint16_t SubrBegin = 1305;
constexpr std::uint16_t SubrEnd = 1306;
constexpr std::uint16_t KernPair = 1400;
constexpr std::uint16_t TrackKern = 1450;
constexpr std::uint16_t CodeName = 1500;

// A short name for listings ("FullName", "GroupBegin(3)" style names are made by the caller);
// empty for a tag the registry does not hold.
std::string_view Name(std::uint16_t t);

}  // namespace wxr::tag
