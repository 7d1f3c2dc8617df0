// The host's glyph codes by glyph name (the UGL2PS table) and its hashed index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Entry {
        std::size_t position = 0;   // of the first entry of that name
        std::uint16_t code = 0;
    };
    using Map = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;
    void build(const std::vector<CodeName>& table);
    Map own_;
    const Map* shared_ = nullptr;   // the index every job shares for the built-in table, or own_
    const CodeName* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace wxr
