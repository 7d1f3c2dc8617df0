#include "model/code_table.h"

#include <cstring>

namespace wxr {

namespace {

struct SharedIndex {
    std::span<const CodeName> table;
    std::span<const CodeCell> cells;
};

// The built-in table and its index: set once, when the program first loads the table.
SharedIndex& Shared() {
    static SharedIndex shared;
    return shared;
}

}  // namespace

void CodeIndex::share(std::span<const CodeName> table, std::span<const CodeCell> cells) {
    if (Shared().table.empty()) Shared() = SharedIndex{table, cells};
}

void CodeIndex::build(const std::vector<CodeName>& table) {
    data_ = table.data();
    size_ = table.size();
    const SharedIndex& shared = Shared();
    // Equal bytes are equal entries: such a table has the built-in table's index.
    if (!table.empty() && table.size() == shared.table.size() &&
        std::memcmp(table.data(), shared.table.data(), table.size() * sizeof(CodeName)) == 0) {
        cells_ = shared.cells;
        return;
    }
    own_.assign(CodeCellsFor(table.size()), CodeCell{});
    FillCodeCells(own_, table.data(), table.size());
    cells_ = own_;
}

const CodeCell* CodeIndex::cellOf(const CodeName* table, std::string_view name, std::uint32_t h) const {
    const std::size_t mask = cells_.size() - 1;
    for (std::size_t c = h & mask; cells_[c].entry != 0; c = (c + 1) & mask) {
        const CodeCell& e = cells_[c];
        const GlyphName& n = table[e.entry - 1].name;
        if (e.hash == h && n.len == name.size() && SameBytes(n.data, name.data(), name.size())) return &e;
    }
    return nullptr;
}

std::uint16_t CodeIndex::find(const std::vector<CodeName>& table, std::string_view name) {
    if (table.data() != data_ || table.size() != size_) build(table);
    // No entry holds an empty name, nor one longer than a stored name.
    if (name.empty() || cells_.empty() || name.size() > GlyphName::capacity() + 1) return 0;
    // The first entry equal to the name, or to the name without its closing zero byte; the
    // hash of the name is that of the shorter one taken one byte on.
    const bool closed = name.back() == '\0';
    const std::string_view cutName = closed ? name.substr(0, name.size() - 1) : name;
    const std::uint32_t cutHash = CodeNameHash(cutName);
    const CodeCell* best = cellOf(table.data(), name, closed ? CodeNameHashStep(cutHash, '\0') : cutHash);
    if (closed) {
        const CodeCell* cut = cellOf(table.data(), cutName, cutHash);
        if (cut != nullptr && (best == nullptr || cut->entry < best->entry)) best = cut;
    }
    return best ? table[best->entry - 1].code : 0;
}

}  // namespace wxr
