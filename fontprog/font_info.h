// The FontInfo dictionary: the font's names, version, notice and underline values.
#pragma once

namespace wxr {

struct ImportJob;
struct FontHeader;

// Current token: the dictionary size after "FontInfo". Reads its entries into the header
// up to its end (or "eexec", or the Private key); false for a multiple master font.
bool ReadFontInfo(ImportJob& job, FontHeader& header);

}  // namespace wxr
