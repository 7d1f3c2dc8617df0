// The host's glyph codes by glyph name (the UGL2PS table) and its hashed index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/glyph_table.h"

namespace wxr {

// A UGL2PS record: the host's 16-bit glyph code and a glyph name.
struct CodeName {
    std::uint16_t code = 0;
    GlyphName name;
};

// LookupCode's answers (fontprog/encoding.h) on a table, found by hashing instead of a search; the index is
// made again whenever the table has grown or moved since the last call.
class CodeIndex {
public:
    std::uint16_t find(const std::vector<CodeName>& table, std::string_view name);
    // The table every job loads (the host's glyph list as the program carries it): an
    // index of a table equal to it is made once and shared. The table must stay in place.
    static void Share(const std::vector<CodeName>& table);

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

}  // namespace wxr
