// Per-glyph model: the GlyphTable entries and the glyph-name slots.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/text.h"

namespace wxr {

// The glyph slots a job hands out by default: 1..640, with GlyphTable entries 0..640.
constexpr int kDefaultMaxGlyphs = 640;
// The largest slot number a glyph can get (slot numbers are 16-bit signed values).
constexpr int kMaxGlyphsLimit = 32767;
constexpr int kGlyphTableSize = kDefaultMaxGlyphs + 1;   // default entries 0..640
constexpr int kNameSlots = 741;                         // default slots 0..740; 0..255 are the encoding

using GlyphName = FixedText<30>;

// A hash of a glyph name for the name indexes: eight bytes at a time, cheap for the short
// names glyphs have (a name of fewer than eight is read in two overlapping pieces).
inline std::uint32_t HashName(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    const char* p = s.data();
    const std::size_t size = s.size();
    std::uint64_t w = 0;
    if (size >= 8) {
        std::size_t n = size;
        for (; n >= 8; p += 8, n -= 8) {
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        if (n == 0) {
            h ^= h >> 29;
            h *= 0xC4CEB9FE1A85EC53ull;
            return static_cast<std::uint32_t>(h >> 32);
        }
        std::memcpy(&w, s.data() + size - 8, 8);   // the last eight, overlapping
    } else if (size >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + size - 4, 4);
        w = a | (std::uint64_t{b} << 32);
    } else if (size > 0) {
        w = static_cast<unsigned char>(p[0]) | (std::uint64_t{static_cast<unsigned char>(p[size / 2])} << 8) |
            (std::uint64_t{static_cast<unsigned char>(p[size - 1])} << 16);
    }
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::uint32_t>(h >> 32);
}
// Whether the n bytes at a and b are equal: eight at a time, a short run in two overlapping
// pieces, without a call for the short names glyphs have.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        std::uint64_t x, y;
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {
        std::uint32_t x0, y0, x1, y1;
        std::memcpy(&x0, a, 4);
        std::memcpy(&y0, b, 4);
        std::memcpy(&x1, a + n - 4, 4);
        std::memcpy(&y1, b + n - 4, 4);
        return x0 == y0 && x1 == y1;
    }
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// A glyph name as the font spells it, before it is cut to a slot's 30 characters.
using WholeGlyphName = FixedText<255>;

// A table of glyph names by slot. Each slot stores its name cut to 30 characters (the
// form written to the exchange file) and remembers the whole name, which is what the
// lookups compare. An index by whole name keeps the lookups of the first matching slot
// and of the first empty slot free of linear searches.
class NameTable {
public:
    explicit NameTable(std::size_t slots = kNameSlots);

    std::size_t size() const { return stored_.size(); }
    // The stored name of a slot (at most 30 characters).
    const GlyphName& operator[](std::size_t i) const { return stored_[i]; }
    // Direct access to a stored name: the lookups rebuild their index before the next use.
    GlyphName& operator[](std::size_t i) {
        dirty_ = true;
        blank_ = false;
        return stored_[i];
    }
    const GlyphName* begin() const { return stored_.data(); }
    const GlyphName* end() const { return stored_.data() + stored_.size(); }
    GlyphName* begin() { dirty_ = true; blank_ = false; return stored_.data(); }
    GlyphName* end() { dirty_ = true; blank_ = false; return stored_.data() + stored_.size(); }

    // The slot's whole name: the stored name unless a longer one was assigned (a stored
    // name edited directly since has its own name as its whole name).
    std::string_view whole(std::size_t i) const {
        return longerAt_[i] == 0 ? stored_[i].view() : wholeOfLonger(i);
    }
    // Stores name in slot i (cut to 30 characters) and remembers it whole.
    void assign(std::size_t i, std::string_view name);
    void clear(std::size_t i);
    void clearAll();
    // Gives the slot's name its closing zero byte (the stored form has no room for one
    // when it holds 30 characters; the whole name gets it all the same).
    void closeWithZero(std::size_t i);

    // The first slot 0..last whose whole name equals name, or -1. Empty names never match.
    int find(std::string_view name, int last) {
        if (dirty_) rebuild();
        if (name.empty()) return -1;
        const Cell& e = cells_[cellOf(name, HashName(name))];
        if (e.generation != generation_) return -1;
        return e.first <= last ? e.first : -1;
    }
    // The first empty slot from..to, or -1.
    int firstEmpty(int from, int to);

private:
    // Open addressing, linear probing: a cell names the first slot holding a name (the
    // slot's whole name is the key, so the index keeps no copies) and how many hold it.
    // A cell is in use when it carries the index's generation: making the index again frees
    // every cell at once.
    struct Cell {
        std::uint32_t hash = 0;
        int first = 0;
        int count = 0;
        std::uint32_t generation = 0;
    };
    std::string_view wholeOfLonger(std::size_t i) const;
    // The cell of name, or the free cell where it would go.
    std::size_t cellOf(std::string_view name, std::uint32_t hash) const {
        std::size_t c = hash & mask_;
        for (;;) {
            const Cell& e = cells_[c];
            if (e.generation != generation_) return c;
            if (e.hash == hash && holds(static_cast<std::size_t>(e.first), name)) return c;
            c = (c + 1) & mask_;
        }
    }
    // Whether slot i's whole name is name.
    bool holds(std::size_t i, std::string_view name) const {
        if (name.size() > kStored) return whole(i) == name;
        const GlyphName& s = stored_[i];
        if (s.len != name.size() || !SameBytes(s.data, name.data(), name.size())) return false;
        // A longer whole name fills the stored form: a shorter stored name is the whole name.
        return s.len < kStored || whole(i).size() == name.size();
    }
    static constexpr std::size_t kStored = GlyphName::capacity();
    void erase(std::size_t cell);
    void index(std::size_t i);     // adds slot i's whole name to the index
    void unindex(std::size_t i);   // takes it out before the slot changes
    void rebuild();

    std::vector<GlyphName> stored_;
    // Whole names longer than the stored form: a slot that ever had one keeps its own
    // string in longNames_ (position + 1 in longerAt_, 0 for none; empty when the slot's
    // name is short again). Only such slots pay for a string. Such names are longer than a
    // string's inline room, so their characters stay in place when longNames_ grows.
    std::string* longer(std::size_t i) { return longerAt_[i] != 0 ? &longNames_[longerAt_[i] - 1] : nullptr; }
    const std::string* longer(std::size_t i) const {
        return longerAt_[i] != 0 ? &longNames_[longerAt_[i] - 1] : nullptr;
    }
    std::vector<std::uint32_t> longerAt_;
    std::vector<std::string> longNames_;
    // A power of two, at least twice the slots; made with the first index.
    std::vector<Cell> cells_;
    std::size_t mask_ = 0;
    std::uint32_t generation_ = 0;
    std::vector<std::uint64_t> used_;   // one bit per non-empty slot
    // The last two answers of firstEmpty, good while used_ is as it was (a full table is
    // asked for both ranges at every glyph that finds no slot).
    struct EmptyAnswer {
        std::uint64_t version = ~std::uint64_t{0};
        int from = 0, to = 0, slot = -1;
    };
    std::uint64_t usedVersion_ = 0;
    std::array<EmptyAnswer, 2> emptyAnswers_{};
    unsigned nextAnswer_ = 0;
    // The index waits to be made (again) before the next lookup.
    bool dirty_ = true;
    // No slot has been written since the table was made: emptying it has nothing to do.
    bool blank_ = true;
};

// A hint replacement seen in a glyph: point count at that moment and the hint subroutine.
struct HintReplacement {
    std::uint16_t pointCount = 0;
    std::int16_t subr = 0;
};

// The bytes of the glyphs' records kept for the composites, for one font program: taken in
// blocks, so a glyph's records cost no allocation of their own. Bytes kept stay in place
// (and their spans valid) as long as the store.
class PayloadStore {
public:
    // Room for up to n bytes, valid until the next reserve; commit says how many were used.
    std::uint8_t* reserve(std::size_t n) {
        if (blocks_.empty() || n > cap_ - used_) newBlock(n);
        return blocks_.back().get() + used_;
    }
    std::span<const std::uint8_t> commit(const std::uint8_t* at, std::size_t n) {
        used_ += n;
        return {at, n};
    }
    std::span<const std::uint8_t> keep(const std::uint8_t* bytes, std::size_t n) {
        std::uint8_t* at = reserve(n);
        if (n > 0) std::memcpy(at, bytes, n);
        return commit(at, n);
    }
    // Room for up to n bytes that are not kept: the same room serves every call, so its
    // bytes last until the next one (for payloads written at once and needed no more).
    std::uint8_t* scratch(std::size_t n) {
        if (n > scratchCap_) {
            scratchCap_ = std::max(n, 2 * scratchCap_);
            scratch_ = std::make_unique_for_overwrite<std::uint8_t[]>(scratchCap_);
        }
        return scratch_.get();
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    void newBlock(std::size_t n) {
        // A payload larger than a block gets a block of its own size.
        cap_ = std::max(n, kBlock);
        blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(cap_));
        used_ = 0;
    }
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::size_t cap_ = 0;    // bytes of the last block
    std::size_t used_ = 0;   // bytes used of it
    std::unique_ptr<std::uint8_t[]> scratch_;
    std::size_t scratchCap_ = 0;
};

struct GlyphEntry {
    // The payloads of the glyph's records as written, for the composites pasted from it: 1201
    // (its points, after the added sidebearing move if any), 1205, 1206 and 1203; kept in
    // the GlyphTable's store when composites are pasted, empty otherwise (a composite by
    // reference reads only the entry's numbers).
    std::span<const std::uint8_t> points, hhints, vhints, hintMap;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t top = 0;
    std::int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    std::int16_t leftValue = 0;    // record 1211
    std::int16_t topOffset = 0;    // record 1212
    std::int16_t advance = 0;
    std::int16_t sidebearing = 0;
    std::vector<HintReplacement> hintReplacements;
    // Record 1201 opens with the added sidebearing move: its hint map counts that point too.
    bool addedMove = false;
    bool written = false;          // the glyph's records were written
};

// Entries 0..MaxGlyphs (641 entries by default), and the store of their payloads.
struct GlyphTable : std::vector<GlyphEntry> {
    explicit GlyphTable(std::size_t entries = kGlyphTableSize) : std::vector<GlyphEntry>(entries) {}
    PayloadStore payloads;
};

}  // namespace wxr
