// The host's glyph codes by glyph name (the UGL2PS table) and its hashed index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/glyph_table.h"

namespace wxr {

// A UGL2PS record: the host's 16-bit glyph code and a glyph name.
struct CodeName {
    std::uint16_t code = 0;
    GlyphName name;
};

// The hash of the glyph-code index, byte by byte: the index of the table the program
// carries is made while the program is built, with the same hash the lookups use.
constexpr std::uint32_t CodeNameHashStep(std::uint32_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}
constexpr std::uint32_t CodeNameHash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = CodeNameHashStep(h, c);
    return h;
}

// A cell of the index: the hash of a name and the position of the first entry holding it.
struct CodeCell {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;   // position + 1; 0: the cell is free
};

// The cells of an index over that many entries: a power of two, at least twice as many.
constexpr std::size_t CodeCellsFor(std::size_t entries) {
    std::size_t cells = 16;
    while (cells < 2 * entries) cells *= 2;
    return cells;
}

// Fills the cells (a power of two of them, all free) with the first entry of each name
// of the table; open addressing, linear probing. Empty names are left out.
template <typename Cells>
constexpr void FillCodeCells(Cells& cells, const CodeName* table, std::size_t entries) {
    const std::size_t mask = cells.size() - 1;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::string_view name = table[i].name.view();
        if (name.empty()) continue;
        const std::uint32_t h = CodeNameHash(name);
        std::size_t c = h & mask;
        bool seen = false;
        for (; cells[c].entry != 0; c = (c + 1) & mask) {
            if (cells[c].hash == h && table[cells[c].entry - 1].name.view() == name) {
                seen = true;   // the first entry of a name stands
                break;
            }
        }
        if (!seen) cells[c] = CodeCell{h, static_cast<std::uint32_t>(i + 1)};
    }
}

// LookupCode's answers (fontprog/encoding.h) on a table, found by hashing instead of a search; the index is
// made again whenever the table has grown or moved since the last call.
class CodeIndex {
public:
    std::uint16_t find(const std::vector<CodeName>& table, std::string_view name);
    // The table every job loads (the host's glyph list as the program carries it) and its
    // index, both made while the program is built: a job's table equal to it byte for byte
    // uses that index instead of making one. Both must stay in place.
    static void share(std::span<const CodeName> table, std::span<const CodeCell> cells);

private:
    void build(const std::vector<CodeName>& table);
    // The cell of the first entry named name, or nullptr.
    const CodeCell* cellOf(const CodeName* table, std::string_view name, std::uint32_t hash) const;
    std::vector<CodeCell> own_;
    std::span<const CodeCell> cells_;   // the shared index, or own_
    const CodeName* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace wxr
