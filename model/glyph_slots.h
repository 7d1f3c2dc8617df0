// The glyph-name lookup on a font's GlyphNameTable, and the standard names of codes.
#pragma once

#include <string>
#include <string_view>

namespace wxr {

class NameTable;

// A slot of names for the glyph name, 0..maxGlyphs, or -1: its own slot, else the first
// free one above the encoding, else the first free encoding slot (then taken for it).
int LookupGlyphSlot(NameTable& names, int maxGlyphs, std::string_view name);
// Whether a glyph of this name counts as left out when it finds no slot (.notdef and
// empty names never take one and are not counted).
bool CountsAsLeftOut(std::string_view name);
// The name of a code in the standard encoding with a zero byte appended, or empty.
std::string StandardName(const NameTable* standardEncoding, int code);

}  // namespace wxr
