// Per-glyph model: the GlyphTable entries and the glyph-name slots.
#pragma once

#include <array>
#include <cstring>
#include <cstdint>
#include <functional>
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
// names glyphs have.
inline std::uint32_t HashName(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        if (s.size() >= 8) {
            std::memcpy(&w, s.data() + s.size() - 8, 8);   // the last eight, overlapping
        } else {
            for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        }
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    }
    h ^= h >> 29;
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::uint32_t>(h >> 32);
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
    std::string_view whole(std::size_t i) const;
    // Stores name in slot i (cut to 30 characters) and remembers it whole.
    void assign(std::size_t i, std::string_view name);
    void clear(std::size_t i);
    void clearAll();
    // Gives the slot's name its closing zero byte (the stored form has no room for one
    // when it holds 30 characters; the whole name gets it all the same).
    void closeWithZero(std::size_t i);

    // The first slot 0..last whose whole name equals name, or -1. Empty names never match.
    int find(std::string_view name, int last);
    // The first empty slot from..to, or -1.
    int firstEmpty(int from, int to);

private:
    // Open addressing, linear probing: a cell names the first slot holding a name (the
    // slot's whole name is the key, so the index keeps no copies) and how many hold it.
    struct Cell {
        std::uint32_t hash = 0;
        int first = -1;   // -1: the cell is free
        int count = 0;
    };
    // The cell of name, or the free cell where it would go.
    std::size_t cellOf(std::string_view name, std::uint32_t hash) const;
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
    std::vector<Cell> cells_;          // a power of two, at least twice the slots
    std::size_t mask_ = 0;
    std::vector<std::uint64_t> used_;   // one bit per non-empty slot
    bool dirty_ = false;
    // No slot has been written since the table was made: emptying it has nothing to do.
    bool blank_ = true;
    // The last name found and its first slot (a glyph's name is looked up several times in
    // a row); forgotten at every change.
    std::string lastName_;
    int lastFirst_ = -1;
};

// A hint replacement seen in a glyph: point count at that moment and the hint subroutine.
struct HintReplacement {
    std::uint16_t pointCount = 0;
    std::int16_t subr = 0;
};

struct GlyphEntry {
    // The payloads of the glyph's records as written, for the composites made of it: 1201
    // (its points, after the added sidebearing move if any), 1205, 1206 and 1203.
    std::vector<std::uint8_t> points, hhints, vhints, hintMap;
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

// Entries 0..MaxGlyphs (641 entries by default).
struct GlyphTable : std::vector<GlyphEntry> {
    explicit GlyphTable(std::size_t entries = kGlyphTableSize) : std::vector<GlyphEntry>(entries) {}
};

}  // namespace wxr
