// The filter's string table: every user-visible text under its number, UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace wxr {

// The text of string number id, or an empty view when the table has no such string.
std::string_view LoadString(int id);
// Whether the table holds string number id.
bool HasString(int id);

// Numbers of texts that no error code names.
namespace str {
constexpr int PreparingSubrs = 8323;        // stage line while the subroutines are scanned
constexpr int GlyphsLeftOut = 8324;         // the count of glyphs left out, then this, then MaxGlyphs
constexpr int GlyphsLeftOutSlots = 8325;    // ... and this
}  // namespace str

}  // namespace wxr
