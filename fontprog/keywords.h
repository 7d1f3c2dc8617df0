// The 48 keys of the font dictionaries, from the string table (8550..8597).
#pragma once

#include <string_view>

namespace wxr {

// The key text of a string number (8550..8597); empty for any other number.
std::string_view Keyword(int stringNumber);
// The string number of a key text (8550..8597), or 0 when it is none of the 48 keys.
int KeywordNumber(std::string_view text);

// The string numbers of the keys.
namespace kw {
constexpr int Private = 8550, FontInfo = 8551, CharStrings = 8552, FontMatrix = 8553, Encoding = 8554;
constexpr int BlueValues = 8555, OtherBlues = 8556, FamilyBlues = 8557, FamilyOtherBlues = 8558;
constexpr int BlueScale = 8559, BlueShift = 8560, BlueFuzz = 8561, StdHW = 8562, StdVW = 8563;
constexpr int StemSnapH = 8564, StemSnapV = 8565, ForceBold = 8566, LanguageGroup = 8567, RndStemUp = 8568;
constexpr int lenIV = 8569, MinFeature = 8570, password = 8571, ExpansionFactor = 8572, UniqueID = 8573;
constexpr int OtherSubrs = 8574, Subrs = 8575, Erode = 8576, RD = 8577, ND = 8578, NP = 8579;
constexpr int RdDash = 8580, NdDash = 8581, NpBar = 8582, FontBBox = 8583, version = 8584;
constexpr int ItalicAngle = 8585, Notice = 8586, FullName = 8587, FamilyName = 8588, Weight = 8589;
constexpr int isFixedPitch = 8590, UnderlinePosition = 8591, UnderlineThickness = 8592;
constexpr int PaintType = 8593, FontName = 8594, end = 8595, eexec = 8596, def = 8597;
}  // namespace kw

}  // namespace wxr
