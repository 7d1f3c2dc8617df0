// The whole font program: the cleartext part, FontInfo, Encoding, and the hand-over to the
// Private dictionary, whose Subrs and CharStrings entries go to the sink.
#pragma once

#include <string_view>

namespace wxr {

struct ImportJob;
class FontProgramSink;

// Reads the font program at path into job.setup.header and hands its charstrings to sink; the
// per-font tables live from the opening to the end. True when ErrorCode is 0 at the end.
bool ReadFontProgram(ImportJob& job, std::string_view path, FontProgramSink& sink);

}  // namespace wxr
