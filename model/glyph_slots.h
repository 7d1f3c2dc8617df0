// The glyph-name lookup on the job's GlyphNameTable, and the standard names of codes.
#pragma once

#include <string>
#include <string_view>

namespace wxr {

struct ImportJob;

// A slot of the GlyphNameTable for the name, or -1.
int LookupGlyphSlot(ImportJob& job, std::string_view name);
// Counts a glyph that found no slot because every slot was taken (.notdef and empty
// names never take one and are not counted).
void CountGlyphLeftOut(ImportJob& job, std::string_view name);
// The standard name of a code with a zero byte appended.
std::string StandardName(const ImportJob& job, int code);

}  // namespace wxr
