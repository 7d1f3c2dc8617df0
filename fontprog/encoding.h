// Encodings and the host library's name tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/code_table.h"
#include "model/glyph_slots.h"
#include "fontprog/font_reader.h"
#include "fontprog/program_sink.h"
#include "model/glyph_table.h"
#include "model/status.h"

namespace wxr {


// The name slots of a job whose glyph slots run to maxGlyphs: 741 by default.
inline std::size_t NameSlotsFor(int maxGlyphs) {
    return static_cast<std::size_t>(maxGlyphs + 1 > kNameSlots ? maxGlyphs + 1 : kNameSlots);
}

// The font's Encoding entry: its codes' names into the findings' glyph name table (made
// when there is none), or the standard encoding's tables when it names one.
void ReadEncoding(FontReader& reader, Diagnostics& diag, ProgramFindings& found);
bool LoadNameTable(NameTable& table, std::string_view resource, bool hex);
bool LoadCodeTable(std::vector<CodeName>& table, std::string_view resource, bool hex);
// The parsing step of the two loaders, on a resource's text: records of a 4-character
// code field, one separator and a name, each ended by a carriage return and a line feed.
void FillNameTable(NameTable& table, std::string_view text, bool hex);
void FillCodeTable(std::vector<CodeName>& table, std::string_view text, bool hex);
std::uint16_t LookupCode(const std::vector<CodeName>& table, std::string_view name);

}  // namespace wxr
