// The entries of the Subrs array and the CharStrings dictionary, read and decrypted for
// the font program's sink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fontprog/font_reader.h"
#include "fontprog/program_sink.h"
#include "model/font_program_info.h"
#include "model/status.h"

namespace wxr {

// The first Subrs array (current token: its size): every entry goes to the sink; the
// array's size and the entries read go to info. A later one is passed over (SkipSubrs).
bool ReadSubrs(FontReader& reader, FontProgramInfo& info, Diagnostics& diag, FontProgramSink& sink);
// A further Subrs array in the same font program, passed over entry by entry.
bool SkipSubrs(FontReader& reader, FontProgramInfo& info, Diagnostics& diag);
// A "FontDirectory" word after the Subrs: the second Subrs array is read and dropped.
void CheckSecondSubrs(FontReader& reader, FontProgramInfo& info, Diagnostics& diag);
// The CharStrings dictionary: every glyph program goes to the sink, decrypted unless
// info's lenIV is -1; the entries read are counted in info.
bool ReadCharStrings(FontReader& reader, FontProgramInfo& info, Diagnostics& diag, FontProgramSink& sink);
void DecryptCharstring(std::uint8_t* bytes, std::size_t n);

}  // namespace wxr
