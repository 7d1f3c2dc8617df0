// The whole font program: the cleartext part, FontInfo, Encoding, and the hand-over to the
// Private dictionary, whose Subrs and CharStrings entries go to the sink.
#pragma once

#include <string_view>

#include "fontprog/font_reader.h"
#include "fontprog/program_sink.h"
#include "model/status.h"

namespace wxr {

// Reads the font program at path with reader (made for it by its owner) into the findings
// and hands its charstrings to sink; failures go to diag. True when diag holds no failure
// at the end.
bool ReadFontProgram(FontReader& reader, std::string_view path, ProgramFindings& found, Diagnostics& diag,
                     FontProgramSink& sink);

}  // namespace wxr
