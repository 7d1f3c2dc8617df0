// The header-only read of the file dialog's details: the dictionaries up to Subrs or
// CharStrings, into a header of its own, nothing written. With glyphCount the read passes
// over the Subrs entries to the CharStrings dictionary and stores its size (-1: none read).
#pragma once

#include <cstdint>
#include <string_view>

namespace wxr {

struct ImportJob;
struct FontHeader;

bool ReadFontHeaderOnly(ImportJob& job, std::string_view path, FontHeader& header, std::int32_t* glyphCount = nullptr);

}  // namespace wxr
