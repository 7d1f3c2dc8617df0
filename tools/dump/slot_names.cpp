/*
 * Builds a table from slot number to glyph name: a begin record clears the pending slot and name,
 * the records inside the glyph fill them, and the end record stores them if both are present.
 */
#include "tools/dump/slot_names.h"

#include "exchange/tags.h"

namespace wxr::dump {

SlotNames::SlotNames(const ExchangeFile& file) {
    // A glyph's slot and name records come in either order between its begin and end.
    bool inGlyph = false;
    // -1 stands for no slot record yet, since 0 is a valid slot.
    int slot = -1;
    std::string_view name;
    auto keep = [&] {
        if (slot < 0 || name.empty()) return;
        const auto at = static_cast<std::size_t>(slot);
        // Grows to the highest slot seen; skipped slots hold empty views.
        if (at >= names_.size()) names_.resize(at + 1);
        if (names_[at].empty()) names_[at] = name;
    };
    for (const Record& r : file.records) {
        switch (r.tag) {
            case tag::GlyphBegin:
                inGlyph = true;
                slot = -1;
                name = {};
                break;
            case tag::GlyphSlot:
                if (inGlyph && r.payload.size() == 2) slot = U16(r.payload, 0);
                break;
            case tag::GlyphName:
                if (inGlyph) {
                    name = r.payload;
                    name = name.substr(0, name.find('\0'));
                }
                break;
            case tag::GlyphEnd:
                if (inGlyph) keep();
                inGlyph = false;
                break;
            default:
                break;
        }
    }
}

}  // namespace wxr::dump
