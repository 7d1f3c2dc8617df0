#include "model/code_table.h"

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
        m.clear();
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string_view n = t[i].name.view();
            if (!n.empty()) m.try_emplace(std::string(n), Entry{i, t[i].code});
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

std::uint16_t CodeIndex::find(const std::vector<CodeName>& table, std::string_view name) {
    if (table.data() != data_ || table.size() != size_) build(table);
    if (name.empty()) return 0;
    // The first entry equal to the name, or to the name without its closing zero byte.
    const Entry* best = nullptr;
    const Map& first = shared_ != nullptr ? *shared_ : own_;
    if (auto it = first.find(name); it != first.end()) best = &it->second;
    if (name.back() == '\0') {
        auto it = first.find(name.substr(0, name.size() - 1));
        if (it != first.end() && (best == nullptr || it->second.position < best->position)) best = &it->second;
    }
    return best ? best->code : 0;
}

}  // namespace wxr
