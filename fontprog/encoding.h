// Encodings, the host library's name tables, and the glyph-name lookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <vector>

#include "model/glyph_table.h"

namespace wxr {

struct ImportJob;

// A UGL2PS record: the host's 16-bit glyph code and a glyph name.
struct CodeName {
    std::uint16_t code = 0;
    GlyphName name;
};

// The name slots of a job whose glyph slots run to maxGlyphs: 741 by default.
inline std::size_t NameSlotsFor(int maxGlyphs) {
    return static_cast<std::size_t>(maxGlyphs + 1 > kNameSlots ? maxGlyphs + 1 : kNameSlots);
}

void ReadEncoding(ImportJob& job);
bool LoadNameTable(NameTable& table, std::string_view resource, bool hex);
bool LoadCodeTable(std::vector<CodeName>& table, std::string_view resource, bool hex);
// The parsing step of the two loaders, on a resource's text: records of a 4-character
// code field, one separator and a name, each ended by a carriage return and a line feed.
void FillNameTable(NameTable& table, std::string_view text, bool hex);
void FillCodeTable(std::vector<CodeName>& table, std::string_view text, bool hex);
std::uint16_t LookupCode(const std::vector<CodeName>& table, std::string_view name);
// LookupCode's answers on a table, found by hashing instead of a search; the index is
// made again whenever the table has grown or moved since the last call.
class CodeIndex {
public:
    std::uint16_t find(const std::vector<CodeName>& table, std::string_view name);

private:
    // Open addressing, linear probing, over copies of the names kept in one text.
    struct Cell {
        std::uint32_t hash = 0;
        std::uint32_t keyAt = 0;     // the name's offset in keys
        std::uint16_t keyLen = 0;    // 0: the cell is free
        std::uint16_t code = 0;
        std::size_t position = 0;    // of the first entry of that name
    };
    struct Map {
        std::vector<Cell> cells;
        std::size_t mask = 0;
        std::string keys;
        const Cell* find(std::string_view name) const;
    };
    void build(const std::vector<CodeName>& table);
    Map own_;
    const Map* shared_ = nullptr;   // the index every job shares for the built-in table, or own_
    const CodeName* data_ = nullptr;
    std::size_t size_ = 0;
};
// A slot of the GlyphNameTable for the name, or -1.
int LookupGlyphSlot(ImportJob& job, std::string_view name);
// Counts a glyph that found no slot because every slot was taken (.notdef and empty
// names never take one and are not counted).
void CountGlyphLeftOut(ImportJob& job, std::string_view name);
// The standard name of a code with a zero byte appended.
std::string StandardName(const ImportJob& job, int code);

}  // namespace wxr
