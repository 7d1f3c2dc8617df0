/*
 * Gives typed access to a raw byte block that holds all the state. Setting a hint mode or kerning
 * source writes the whole group of flag bytes, leaving one set; reading takes the first nonzero
 * byte in a fixed order, so blocks with several or none set still give an answer. Text lists and
 * the glyph limit are bounded on both reading and writing.
 */
#include "model/import_options.h"

#include <algorithm>
#include <cstring>

#include "model/glyph_table.h"

namespace wxr {

HintMode ImportOptions::hintMode() const {
    if (flag(opt::HintRead)) return HintMode::Read;
    if (flag(opt::HintIgnore)) return HintMode::Ignore;
    if (flag(opt::HintPaste)) return HintMode::Paste;
    if (flag(opt::HintDrop)) return HintMode::Drop;
    return HintMode::Read;
}

void ImportOptions::setHintMode(HintMode m) {
    set(opt::HintRead, m == HintMode::Read);
    set(opt::HintIgnore, m == HintMode::Ignore);
    set(opt::HintPaste, m == HintMode::Paste);
    set(opt::HintDrop, m == HintMode::Drop);
}

KerningSource ImportOptions::kerning() const {
    if (flag(opt::KernAfm)) return KerningSource::Afm;
    if (flag(opt::KernPfm)) return KerningSource::Pfm;
    return KerningSource::None;
}

void ImportOptions::setKerning(KerningSource k) {
    set(opt::KernAfm, k == KerningSource::Afm);
    set(opt::KernPfm, k == KerningSource::Pfm);
    set(opt::KernNone, k == KerningSource::None);
}

std::string ImportOptions::list(std::size_t offset) const {
    const char* p = reinterpret_cast<const char*>(bytes.data() + offset);
    // Stopping at 160 bytes keeps a field without a terminator from running into the next list.
    std::size_t n = 0;
    while (n < opt::ListSize - 1 && p[n] != '\0') ++n;
    return std::string(p, n);
}

void ImportOptions::setList(std::size_t offset, std::string_view text) {
    // The limit of 160 bytes leaves room for the final zero. If a two-byte character occupies
    // positions 159 and 160, n steps from 160 to 159 and the whole character is dropped.
    std::size_t n = std::min(text.size(), opt::ListSize - 1);
    // A cut never leaves half of a UTF-8 character behind.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::uint8_t* field = bytes.data() + offset;
    std::memset(field, 0, opt::ListSize);
    if (n > 0) std::memcpy(field, text.data(), n);
}

int ImportOptions::maxGlyphs() const {
    if (bytes[opt::MaxGlyphsHigh] == 0) return kDefaultMaxGlyphs;
    // High 3 and low 232 give 3 * 256 + 232 = 1000; a high byte of 1 gives at most 511, which is
    // raised to 640.
    const int n = (bytes[opt::MaxGlyphsHigh] << 8) | bytes[opt::MaxGlyphsLow];
    return std::clamp(n, kDefaultMaxGlyphs, kMaxGlyphsLimit);
}

void ImportOptions::setMaxGlyphs(int n) {
    n = std::clamp(n, kDefaultMaxGlyphs, kMaxGlyphsLimit);
    if (n == kDefaultMaxGlyphs) {
        bytes[opt::MaxGlyphsHigh] = 0;   // byte 1 keeps whatever it held
        return;
    }
    bytes[opt::MaxGlyphsHigh] = static_cast<std::uint8_t>(n >> 8);
    bytes[opt::MaxGlyphsLow] = static_cast<std::uint8_t>(n & 0xFF);
}

ImportOptions ImportOptions::Defaults() {
    ImportOptions o;
    o.bytes[opt::PollPrivate] = 1;
    o.bytes[opt::Started] = 1;
    o.bytes[opt::PasteComposites] = 1;
    o.bytes[opt::Connections] = 1;
    o.bytes[opt::KernPfm] = 1;
    o.bytes[opt::HintRead] = 1;
    return o;
}

}  // namespace wxr
