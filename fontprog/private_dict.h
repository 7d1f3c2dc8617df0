// The Private dictionary: hinting values, lenIV, procedure words, pass-through text,
// and the hand-over to Subrs and CharStrings.
#pragma once

#include <string>
#include <string_view>

#include "fontprog/font_reader.h"
#include "fontprog/program_sink.h"
#include "model/status.h"

namespace wxr {

// Current token: the dictionary's size. Reads its entries into the findings' header and
// info, and its Subrs and CharStrings entries to the sink.
bool ReadPrivateDict(FontReader& reader, ProgramFindings& found, Diagnostics& diag, FontProgramSink& sink);
// The value of OtherSubrs (current token "["): skipped up to its end.
void SkipOtherSubrs(FontReader& reader, Diagnostics& diag);
// An entry the reader does not interpret (current token: its value), as one line of
// PostScript text for the host, appended to text.
void AppendPassThrough(FontReader& reader, Diagnostics& diag, std::string& text, std::string_view key);

}  // namespace wxr
