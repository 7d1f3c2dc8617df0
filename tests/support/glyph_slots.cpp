/*
 * Works out which slot a glyph name should get and holds an import's records to it. EncodingOf
 * supplies slots 0 to 255, ExpectedSlots assigns further names in CharStrings order, and
 * CheckSlots compares. The last two cut names through StoredName, so long names with the same
 * first 30 characters share one slot.
 */
#include "support/glyph_slots.h"

#include "exchange/tags.h"

namespace wxr::test {

std::string StoredName(const std::string& name) { return name.substr(0, 30); }

EncodingNames EncodingOf(const ExchangeFile& file) {
    EncodingNames names;
    bool inGroup = false;
    for (const Record& r : file.records) {
        if (r.tag == tag::GroupBegin(tag::EncodingGroup)) inGroup = true;
        else if (r.tag == tag::GroupEnd(tag::EncodingGroup)) break;
        else if (inGroup && r.payload.size() >= 2) {
            // The payload is a two-byte code followed by the name, which ends at a NUL if there is
            // one.
            const int code = U16(r.payload, 0);
            std::string name = r.payload.substr(2);
            if (auto z = name.find('\0'); z != std::string::npos) name.erase(z);
            if (code >= 0 && code < 256) names[static_cast<std::size_t>(code)] = name;
        }
    }
    return names;
}

std::map<std::string, int> ExpectedSlots(const EncodingNames& encoding, const std::vector<std::string>& charStrings,
                                         int lastSlot) {
    // lastSlot must be at least 255, since the loop below fills an entry for each code.
    std::vector<std::string> table(static_cast<std::size_t>(lastSlot) + 1);
    std::map<std::string, int> byName;   // the first slot holding each name
    // Counting down lets the lowest code win: a name at 32 and 160 ends up with slot 32 in byName.
    for (int c = 255; c >= 0; --c) {
        table[static_cast<std::size_t>(c)] = StoredName(encoding[static_cast<std::size_t>(c)]);
        if (!table[static_cast<std::size_t>(c)].empty()) byName[table[static_cast<std::size_t>(c)]] = c;
    }
    int nextHigh = 256;   // slots below it are taken
    int nextLow = 1;
    std::map<std::string, int> out;
    for (const std::string& full : charStrings) {
        const std::string name = StoredName(full);
        if (name == ".notdef" || name.empty()) continue;
        if (auto it = byName.find(name); it != byName.end()) {
            out[name] = it->second;
            continue;
        }
        int slot = -1;
        // With lastSlot 640 the first 385 new names take 256 to 640; the next ones fill gaps from
        // slot 1 up. Slot 0 is not given out.
        if (nextHigh <= lastSlot) {
            slot = nextHigh++;
        } else {
            while (nextLow < 256 && !table[static_cast<std::size_t>(nextLow)].empty()) ++nextLow;
            if (nextLow < 256) slot = nextLow++;
        }
        if (slot < 0) continue;
        // Entered in both places, so that the search for gaps passes this slot and a later name
        // with the same stored form finds it.
        table[static_cast<std::size_t>(slot)] = name;
        byName[name] = slot;
        out[name] = slot;
    }
    return out;
}

void CheckSlots(const std::string& font, const std::vector<Item>& glyphs, const std::vector<std::string>& charStrings,
                const std::map<std::string, int>& expected, const std::function<bool(const std::string&)>& writesNothing,
                SlotCheck& check) {
    std::map<std::string, const Item*> written;
    // emplace keeps the first glyph of a name; a repeat is ignored.
    for (const Item& g : glyphs) written.emplace(g.name, &g);
    auto fail = [&](const std::string& what) {
        // Counting goes on after the eighth failure; only the descriptions stop.
        if (check.failures++ < 8) check.shown.push_back(font + " " + what);
    };
    for (const std::string& full : charStrings) {
        const std::string name = StoredName(full);
        if (name == ".notdef") continue;
        auto e = expected.find(name);
        auto w = written.find(name);
        if (e == expected.end()) {
            ++check.beyondCapacity;
            if (w != written.end()) fail(name + ": written under slot " + std::to_string(w->second->number) +
                                         " although the slots are used up");
            continue;
        }
        // writesNothing gets the uncut name, as the font has it. A glyph it accepts is not counted
        // in required.
        if (writesNothing(full)) {
            if (w != written.end()) fail(name + ": an empty glyph of width 0 was written");
            continue;
        }
        ++check.required;
        if (w == written.end()) fail(name + ": no glyph records (its slot is " + std::to_string(e->second) + ")");
        else if (w->second->number != e->second)
            fail(name + ": slot " + std::to_string(w->second->number) + ", expected " + std::to_string(e->second));
    }
}

}  // namespace wxr::test
