// The header-only read of the file dialog's details: the dictionaries up to Subrs or
// CharStrings, into a header of its own, nothing written.
#pragma once

#include <string_view>

namespace wxr {

struct ImportJob;
struct FontHeader;

bool ReadFontHeaderOnly(ImportJob& job, std::string_view path, FontHeader& header);

}  // namespace wxr
