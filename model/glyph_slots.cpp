// The glyph-name lookup on the job's GlyphNameTable, and the standard names of codes.
#include "model/glyph_slots.h"

#include <algorithm>

#include "model/glyph_table.h"

namespace wxr {

namespace {

constexpr int kEncodingCodes = 256;   // slots 0..255 hold the encoded glyphs

// .notdef and the empty name never get a slot (with or without the closing zero byte).
bool NeverSlotted(std::string_view name) {
    using namespace std::string_view_literals;
    if (name.empty()) return true;
    if (name[0] != '.' && name[0] != '\0') return false;
    return name == ".notdef\0"sv || name == ".notdef"sv || name == "\0"sv;
}

}  // namespace

int LookupGlyphSlot(NameTable& names, int maxGlyphs, std::string_view name) {
    if (NeverSlotted(name)) return -1;
    // Slots with a GlyphTable entry: 0..MaxGlyphs.
    const int last = std::min<int>(maxGlyphs, static_cast<int>(names.size()) - 1);
    // Whole names are compared: two long names that share their first 30 characters
    // are two glyphs, though their stored forms are the same.
    int slot = names.find(name, last);
    if (slot >= 0) return slot;
    slot = names.firstEmpty(kEncodingCodes, last);
    if (slot < 0) slot = names.firstEmpty(1, std::min(kEncodingCodes - 1, last));
    if (slot < 0) return -1;
    names.assign(static_cast<std::size_t>(slot), name);
    return slot;
}

bool CountsAsLeftOut(std::string_view name) { return !NeverSlotted(name); }

std::string StandardName(const NameTable* standardEncoding, int code) {
    if (standardEncoding == nullptr || code < 0 || code >= kNameSlots) return {};
    const GlyphName& n = (*standardEncoding)[static_cast<std::size_t>(code)];
    if (n.empty()) return {};
    std::string s = n.str();
    s.push_back('\0');
    return s;
}

}  // namespace wxr
