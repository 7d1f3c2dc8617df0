// The header-only read of the file dialog's details: the dictionaries up to Subrs or
// CharStrings, into a header of its own, nothing written. With glyphCount the read passes
// over the Subrs entries to the CharStrings dictionary and stores its size (-1: none read).
#pragma once

#include <cstdint>
#include <string_view>

#include "fontprog/font_reader.h"
#include "model/font_header.h"
#include "model/status.h"

namespace wxr {

// The read makes a reading of its own with settings (no progress, no polling); diag's
// failure is cleared first (the read is a job of its own), its strict level kept.
bool ReadFontHeaderOnly(const ReadingSettings& settings, Diagnostics& diag, std::string_view path, FontHeader& header,
                        std::int32_t* glyphCount = nullptr);

}  // namespace wxr
