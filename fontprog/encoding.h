// Encodings, the host library's name tables, and the glyph-name lookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/glyph_table.h"

namespace wxr {

struct ImportJob;
struct CodeName;

void ReadEncoding(ImportJob& job);
bool LoadNameTable(NameTable& table, std::string_view resource, bool hex);
bool LoadCodeTable(std::vector<CodeName>& table, std::string_view resource, bool hex);
// The parsing step of the two loaders, on a resource's text: records of a 4-character
// code field, one separator and a name, each ended by a carriage return and a line feed.
void FillNameTable(NameTable& table, std::string_view text, bool hex);
void FillCodeTable(std::vector<CodeName>& table, std::string_view text, bool hex);
std::uint16_t LookupCode(const std::vector<CodeName>& table, std::string_view name);
// A slot of the GlyphNameTable for the name, or -1.
int LookupGlyphSlot(ImportJob& job, std::string_view name);
// The standard name of a code with a zero byte appended.
std::string StandardName(const ImportJob& job, int code);

}  // namespace wxr
