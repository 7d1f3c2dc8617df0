// The FontInfo dictionary: the font's names, version, notice and underline values.
#pragma once

#include "fontprog/font_reader.h"
#include "model/font_header.h"
#include "model/status.h"

namespace wxr {

// Current token: the dictionary size after "FontInfo". Reads its entries into the header
// up to its end (or "eexec", or the Private key); false for a multiple master font.
bool ReadFontInfo(FontReader& reader, Diagnostics& diag, FontHeader& header);

}  // namespace wxr
