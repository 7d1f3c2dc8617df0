// What the reading of a font program finds that the later stages of the import use: the
// charstrings' lenIV, the Subrs array's size and the entries read of it, the encoding, the
// Private dictionary's entries passed through to the host. Cleared when a job starts.
#pragma once

#include <cstdint>
#include <string>

#include "model/text.h"

namespace wxr {

constexpr int kMaxSubrs = 32767;   // Subrs entries kept: the int16 range

struct FontProgramInfo {
    std::int16_t lenIV = 4;
    std::int16_t subrsCount = 0;           // the Subrs array's declared size, at most kMaxSubrs
    std::uint16_t subrCounter = 0;         // Subrs entries read so far
    std::uint16_t glyphCounter = 0;        // CharStrings entries read so far
    FixedText<30> encodingName;
    bool standardEncodingLoaded = false;
    std::string passThroughText;           // grows in steps of 1024, never above 65535 bytes
    bool headerWritten = false;            // the header groups are in the exchange file
};

}  // namespace wxr
