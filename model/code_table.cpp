#include "model/code_table.h"

#include <cstring>

namespace wxr {

namespace {

// The table whose index is shared: set once, when the program first loads it.
const std::vector<CodeName>*& SharedTable() {
    static const std::vector<CodeName>* table = nullptr;
    return table;
}

}  // namespace

void CodeIndex::Share(const std::vector<CodeName>& table) {
    if (SharedTable() == nullptr) SharedTable() = &table;
}

void CodeIndex::build(const std::vector<CodeName>& table) {
    data_ = table.data();
    size_ = table.size();
    const std::vector<CodeName>* shareable = SharedTable();
    auto same = [&] {
        if (shareable == nullptr) return false;
        const std::vector<CodeName>& builtIn = *shareable;
        if (table.size() != builtIn.size()) return false;
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].code != builtIn[i].code || table[i].name.view() != builtIn[i].name.view()) return false;
        return true;
    };
    auto fill = [](Map& m, const std::vector<CodeName>& t) {
        std::size_t cells = 16;
        while (cells < 2 * t.size()) cells *= 2;
        m.cells.assign(cells, Cell{});
        m.mask = cells - 1;
        m.keys.clear();
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string_view n = t[i].name.view();
            if (n.empty()) continue;
            const std::uint32_t h = HashName(n);
            std::size_t c = h & m.mask;
            bool seen = false;
            for (; m.cells[c].keyLen != 0; c = (c + 1) & m.mask) {
                const Cell& e = m.cells[c];
                if (e.hash == h && std::string_view(m.keys).substr(e.keyAt, e.keyLen) == n) {
                    seen = true;   // the first entry of a name stands
                    break;
                }
            }
            if (seen) continue;
            m.cells[c] = Cell{h, static_cast<std::uint32_t>(m.keys.size()), static_cast<std::uint16_t>(n.size()),
                              t[i].code, i};
            m.keys.append(n);
        }
    };
    if (!table.empty() && same()) {
        static const Map shared = [&] {
            Map m;
            fill(m, *shareable);
            return m;
        }();
        shared_ = &shared;
        return;
    }
    fill(own_, table);
    shared_ = nullptr;
}

const CodeIndex::Cell* CodeIndex::Map::find(std::string_view name) const {
    if (cells.empty()) return nullptr;
    const std::uint32_t h = HashName(name);
    for (std::size_t c = h & mask; cells[c].keyLen != 0; c = (c + 1) & mask) {
        const Cell& e = cells[c];
        if (e.hash == h && e.keyLen == name.size() && std::memcmp(keys.data() + e.keyAt, name.data(), name.size()) == 0)
            return &e;
    }
    return nullptr;
}

std::uint16_t CodeIndex::find(const std::vector<CodeName>& table, std::string_view name) {
    if (table.data() != data_ || table.size() != size_) build(table);
    if (name.empty()) return 0;
    // The first entry equal to the name, or to the name without its closing zero byte.
    const Map& first = shared_ != nullptr ? *shared_ : own_;
    const Cell* best = first.find(name);
    if (name.back() == '\0') {
        const Cell* cut = first.find(name.substr(0, name.size() - 1));
        if (cut != nullptr && (best == nullptr || cut->position < best->position)) best = cut;
    }
    return best ? best->code : 0;
}

}  // namespace wxr
