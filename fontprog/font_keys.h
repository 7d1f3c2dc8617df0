// The font dictionary's keys that the whole-program read and the header-only read share.
#pragma once

#include <string_view>

#include "fontprog/font_reader.h"
#include "model/font_header.h"
#include "model/status.h"

namespace wxr {

// A key of the RD, ND, NP family (string numbers kw::RD..kw::NpBar).
bool IsProcedureKey(int k);
// "$Blend" or "Blend": a multiple master font, which is not read.
bool IsBlendKey(std::string_view key);
// A key of FontInfo that only a multiple master font carries.
bool IsBlendInfoKey(std::string_view key);
// The stream's PFA and eexec state back to that of a file not yet opened.
void ClearPfaState(FontStream& stream);
// The keys shared by the full read and the header-only read: FontMatrix, FontBBox,
// UniqueID, PaintType, FontName and the procedure words. Returns whether the key was one.
// showName: the font's name goes to the reading's progress.
bool ReadCommonKey(FontReader& reader, Diagnostics& diag, int k, FontHeader& h, bool showName);

}  // namespace wxr
