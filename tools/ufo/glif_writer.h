// One glyph as a .glif file (format 2): advance, unicode values, outline or components, and
// the stems and hint sets in the glyph lib under public.postscript.hints.
#pragma once

#include <string>

#include "tools/ufo/ufo_font.h"

namespace wxr::ufo {

// The hint dict's id: the glyph's width and outline as the glif documentation's rule spells
// them, SHA-512 in hexadecimal once that text reaches 128 characters.
std::string HintId(const Glyph& glyph, const Font& font);

std::string GlifText(const Glyph& glyph, const Font& font);

}  // namespace wxr::ufo
