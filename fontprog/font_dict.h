// The font dictionary: cleartext part, FontInfo, and the hand-over to the Private dictionary.
#pragma once

#include <string_view>

namespace wxr {

struct ImportJob;
struct FontHeader;

bool ReadFontProgram(ImportJob& job, std::string_view path);
bool ReadFontInfo(ImportJob& job, FontHeader& header);
// For the file dialog's details: the dictionaries up to Subrs or CharStrings.
bool ReadFontHeaderOnly(ImportJob& job, std::string_view path, FontHeader& header);

// The 48 dictionary keys, from the string table (8550..8597).
std::string_view Keyword(int stringNumber);

}  // namespace wxr
