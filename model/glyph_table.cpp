// The name table's index: whole names to their first slot, and the empty slots.
#include "model/glyph_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace wxr {

namespace {

constexpr std::size_t kStoredChars = GlyphName::capacity();

std::size_t Words(std::size_t slots) { return (slots + 63) / 64; }

// Copies n bytes, at most 32, in two overlapping pieces, without a call.
void CopyShort(char* to, const char* from, std::size_t n) {
    if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

}  // namespace

NameTable::NameTable(std::size_t slots) : longerAt_(slots, 0), used_(Words(slots), 0) {
    // Copies of one empty name: cheaper than making each one afresh.
    stored_.assign(slots, GlyphName{});
}

std::string_view NameTable::wholeOfLonger(std::size_t i) const {
    const std::string_view stored = stored_[i].view();
    const std::string* l = longer(i);
    if (l != nullptr && !l->empty() && std::string_view(*l).substr(0, kStoredChars) == stored) return *l;
    return stored;
}

void NameTable::erase(std::size_t cell) {
    // Backward shift: the cells after it that would no longer be reached move up.
    std::size_t hole = cell;
    std::size_t c = (cell + 1) & mask_;
    while (cells_[c].generation == generation_) {
        const std::size_t home = cells_[c].hash & mask_;
        // The cell at c may fill the hole when its home is not within (hole, c].
        if (((c - home) & mask_) >= ((c - hole) & mask_)) {
            cells_[hole] = cells_[c];
            hole = c;
        }
        c = (c + 1) & mask_;
    }
    cells_[hole].generation = generation_ - 1;
}

void NameTable::index(std::size_t i) {
    const std::string_view w = whole(i);
    if (w.empty()) return;
    used_[i / 64] |= std::uint64_t{1} << (i % 64);
    ++usedVersion_;
    const std::uint32_t h = HashName(w);
    Cell& e = cells_[cellOf(w, h)];
    if (e.generation != generation_) {
        e = Cell{h, static_cast<int>(i), 1, generation_};
        return;
    }
    ++e.count;
    if (static_cast<int>(i) < e.first) e.first = static_cast<int>(i);
}

void NameTable::unindex(std::size_t i) {
    const std::string_view w = whole(i);
    if (w.empty()) return;
    used_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
    ++usedVersion_;
    const std::size_t c = cellOf(w, HashName(w));
    Cell& e = cells_[c];
    if (e.generation != generation_) return;
    if (--e.count == 0) {
        erase(c);
        return;
    }
    if (e.first != static_cast<int>(i)) return;
    // Another slot holds the same name: the next one after this becomes the first.
    for (std::size_t j = i + 1; j < stored_.size(); ++j)
        if (holds(j, w)) {
            e.first = static_cast<int>(j);
            return;
        }
}

void NameTable::rebuild() {
    // A new generation frees every cell; the cells are made with the first index, and
    // cleared only when the generations run out.
    if (cells_.empty()) {
        std::size_t cells = 16;
        while (cells < 2 * stored_.size()) cells *= 2;
        cells_.resize(cells);
        mask_ = cells - 1;
    }
    if (++generation_ == 0) {
        std::fill(cells_.begin(), cells_.end(), Cell{});
        generation_ = 1;
    }
    dirty_ = false;
    if (blank_) return;   // nothing was ever stored
    std::fill(used_.begin(), used_.end(), 0);
    ++usedVersion_;
    for (std::size_t i = 0; i < stored_.size(); ++i) {
        // An empty slot has no whole name.
        std::string* l = longer(i);
        if (stored_[i].empty()) {
            if (l != nullptr) l->clear();
            continue;
        }
        // A stored name edited directly no longer belongs to the whole name kept for it.
        if (l != nullptr && !l->empty() && std::string_view(*l).substr(0, kStoredChars) != stored_[i].view()) l->clear();
        index(i);
    }
}

void NameTable::assign(std::size_t i, std::string_view name) {
    blank_ = false;
    // While the index waits to be made again, a change only touches the slot.
    if (!dirty_) unindex(i);
    // The stored form: the name's first 30 characters, the rest of the room zero.
    GlyphName& stored = stored_[i];
    const std::size_t n = std::min(name.size(), kStoredChars);
    std::memset(stored.data, 0, kStoredChars);
    CopyShort(stored.data, name.data(), n);
    stored.len = static_cast<std::uint8_t>(n);
    if (name.size() > kStoredChars) {
        if (longerAt_[i] == 0) {
            longNames_.emplace_back();
            longerAt_[i] = static_cast<std::uint32_t>(longNames_.size());
        }
        longNames_[longerAt_[i] - 1].assign(name);
    } else if (std::string* l = longer(i)) {
        l->clear();
    }
    if (!dirty_) index(i);
}

void NameTable::clear(std::size_t i) {
    if (blank_) return;
    if (!dirty_) unindex(i);
    stored_[i].clear();
    if (std::string* l = longer(i)) l->clear();
}

void NameTable::clearAll() {
    // A table emptied is usually filled whole next (an encoding): the index is made
    // when it is first asked.
    dirty_ = true;
    if (blank_) return;
    for (auto& n : stored_) n.clear();
    for (auto& s : longNames_) s.clear();
}

void NameTable::closeWithZero(std::size_t i) {
    const std::string_view w = whole(i);
    if (w.empty() || w.back() == '\0') return;
    // The slot's key changes: assign moves it in the index (cheaper than making the
    // index again for the encoding's run of closings).
    char shortName[64];
    if (w.size() < sizeof shortName) {
        std::memcpy(shortName, w.data(), w.size());
        shortName[w.size()] = '\0';
        assign(i, std::string_view(shortName, w.size() + 1));
        return;
    }
    std::string closed(w);
    closed.push_back('\0');
    assign(i, closed);
}

int NameTable::firstEmpty(int from, int to) {
    if (dirty_) rebuild();
    if (from < 0) from = 0;
    if (to >= static_cast<int>(stored_.size())) to = static_cast<int>(stored_.size()) - 1;
    for (const EmptyAnswer& a : emptyAnswers_)
        if (a.version == usedVersion_ && a.from == from && a.to == to) return a.slot;
    int slot = -1;
    for (int i = from; i <= to;) {
        const std::uint64_t free = ~used_[static_cast<std::size_t>(i) / 64] >> (i % 64);
        if (free != 0) {
            slot = i + std::countr_zero(free);
            if (slot > to) slot = -1;
            break;
        }
        i = (i / 64 + 1) * 64;
    }
    emptyAnswers_[nextAnswer_] = EmptyAnswer{usedVersion_, from, to, slot};
    nextAnswer_ ^= 1;
    return slot;
}

}  // namespace wxr
