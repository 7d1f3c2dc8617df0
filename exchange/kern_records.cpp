// The kern-pair group (263 ... 519) and the track-kern group (264 ... 520), written
// after the glyphs from the AFM or PFM data.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_writer.h"
#include "model/conversion_policy.h"
#include "model/glyph_table.h"
#include "model/metrics_data.h"
#include "exchange/records.h"
#include "exchange/tags.h"
#include "model/le_bytes.h"

namespace wxr {
namespace {


// FontMatrix[0] x 1000 when the matrix is at least 0.0015 (one-sided: smaller
// matrices, however small, keep the amounts as they are), else 1.
float KernScale(float fontMatrix0) {
    const float m = fontMatrix0;
    if (static_cast<double>(m) - 0.001 >= 0.0005) return m * 1000.0f;
    return 1.0f;
}

// -k / scale in single precision, rounded to the nearest integer with halves to
// even (the default rounding mode), kept in 16 bits.
std::int16_t KernAmount(std::int16_t k, float scale) {
    // scale is 1 or at least 1.5, so the quotient lies within -32768 .. 32768.
    const float a = -static_cast<float>(k) / scale;
    // An amount of -75 at scale 2 gives 37.5, which rounds to the even 38; -50 at scale 1 gives
    // 50.
    const auto r = static_cast<std::int32_t>(std::nearbyint(a));
    // Only -32768 at scale 1 leaves the 16-bit range: 32768 has the bits 0x8000 and is returned as
    // -32768.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(r & 0xFFFF));
}

void WritePair(ExchangeWriter& w, std::uint16_t first, std::uint16_t second, std::int16_t amount) {
    std::uint8_t rec[6];
    PutU16(rec, first);
    PutU16(rec + 2, second);
    PutU16(rec + 4, static_cast<std::uint16_t>(amount));
    w.WriteRecord(tag::KernPair, rec, 6);
}

void WriteTrack(ExchangeWriter& w, std::int16_t degree, std::int16_t minSize, float minKern, std::int16_t maxSize,
                float maxKern) {
    std::uint8_t rec[14];
    PutU16(rec, static_cast<std::uint16_t>(degree));
    PutU16(rec + 2, static_cast<std::uint16_t>(minSize));
    PutF32(rec + 4, minKern);
    PutU16(rec + 8, static_cast<std::uint16_t>(maxSize));
    PutF32(rec + 10, maxKern);
    w.WriteRecord(tag::TrackKern, rec, 14);
}

// An AFM pair names its characters by the slots of the AFM's own name table: the character
// codes of the AFM, and for a character without one (C -1) the first slot left free. The
// glyphs of the font sit in the slots of the glyph name table, which for such a character is
// another slot, one that may hold another glyph. A pair is written with the slots of the
// glyphs its names have in the font; a name the font has no glyph of gives -1, and the pair
// is left out, as it would kern whatever glyph sits in that slot instead.
int GlyphSlotOf(const KernSources& kern, std::uint16_t afmCode) {
    const NameTable* afm = kern.afmNames;
    NameTable* glyphs = kern.glyphNames;
    if (!afm || !glyphs) return afmCode;
    if (afmCode >= afm->size()) return -1;
    const std::string_view name = afm->whole(afmCode);
    const int last = static_cast<int>(glyphs->size()) - 1;
    const int slot = glyphs->find(name, last);
    if (slot >= 0 || name.empty() || name.back() == '\0') return slot;
    // The glyph names of the encoded slots carry their closing zero byte once the encoding
    // group is written.
    char shortName[64];
    if (name.size() < sizeof shortName) {
        std::memcpy(shortName, name.data(), name.size());
        shortName[name.size()] = '\0';
        return glyphs->find(std::string_view(shortName, name.size() + 1), last);
    }
    std::string closed(name);
    closed.push_back('\0');
    return glyphs->find(closed, last);
}

// The glyph slot of each AFM slot, found on first use: the pairs name a few hundred
// characters thousands of times, and neither name table changes while they are written.
class GlyphSlots {
public:
    explicit GlyphSlots(const KernSources& kern)
        : kern_(kern), slots_(kern.afmNames ? kern.afmNames->size() : 0, kUnknown) {}
    int operator()(std::uint16_t afmCode) {
        if (afmCode >= slots_.size()) return GlyphSlotOf(kern_, afmCode);
        int& slot = slots_[afmCode];
        if (slot == kUnknown) slot = GlyphSlotOf(kern_, afmCode);
        return slot;
    }

private:
    static constexpr int kUnknown = INT_MIN;
    const KernSources& kern_;
    std::vector<int> slots_;
};

int WriteAfmPairs(ExchangeWriter& w, const KernSources& kern, float scale) {
    const AfmMetrics& afm = *kern.afm;
    std::size_t n = afm.storedPairCount > 0 ? static_cast<std::size_t>(afm.storedPairCount) : 0;
    if (n > afm.kernPairs.size()) n = afm.kernPairs.size();
    GlyphSlots slotOf(kern);
    int written = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const KernPair& p = afm.kernPairs[i];
        const int first = slotOf(p.first), second = slotOf(p.second);
        if (first < 0 || second < 0) continue;
        WritePair(w, static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second), KernAmount(p.amount, scale));
        ++written;
    }
    return written;
}

int WritePfmPairs(ExchangeWriter& w, const PfmMetrics& pfm, float scale) {
    for (const PfmKernPair& p : pfm.pairs) {
        WritePair(w, p.first, p.second, KernAmount(p.amount, scale));
    }
    return static_cast<int>(pfm.pairs.size());
}

}  // namespace

KernPairsWritten WriteKernPairs(ExchangeWriter& w, const KernSources& kern, KernChoice choice, float fontMatrix0) {
    KernPairsWritten written;
    if (choice == KernChoice::None) return written;
    if (!kern.afm && !kern.pfm) return written;

    w.WriteRecordHeader(tag::GroupBegin(tag::KernPairGroup), 0);
    const float scale = KernScale(fontMatrix0);
    // The chosen file when it was read, else the other one; no choice stated: none.
    if (choice == KernChoice::Afm || choice == KernChoice::Pfm) {
        const bool fromAfm = choice == KernChoice::Afm ? kern.afm != nullptr : kern.pfm == nullptr;
        written.count = fromAfm ? WriteAfmPairs(w, kern, scale) : WritePfmPairs(w, *kern.pfm, scale);
        written.from = fromAfm ? 'A' : 'P';
    }
    w.WriteRecordHeader(tag::GroupEnd(tag::KernPairGroup), 0);
    return written;
}

void WriteTrackKerning(ExchangeWriter& w, const KernSources& kern) {
    if (!kern.afm && !kern.pfm) return;

    if (kern.afm && kern.afm->trackCount > 0) {
        w.WriteRecordHeader(tag::GroupBegin(tag::TrackKernGroup), 0);
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(kern.afm->trackCount), kern.afm->tracks.size());
        for (std::size_t i = 0; i < n; ++i) {
            const TrackKernEntry& t = kern.afm->tracks[i];
            WriteTrack(w, t.degree, t.minSize, t.minKern, t.maxSize, t.maxKern);
        }
        w.WriteRecordHeader(tag::GroupEnd(tag::TrackKernGroup), 0);
        return;
    }

    if (kern.pfm && kern.pfm->trackSize > 0) {
        w.WriteRecordHeader(tag::GroupBegin(tag::TrackKernGroup), 0);
        const auto n = std::min<std::size_t>(kern.pfm->trackSize / 10u, kern.pfm->tracks.size());
        for (std::size_t i = 0; i < n; ++i) {
            const PfmKernTrack& t = kern.pfm->tracks[i];
            WriteTrack(w, t.degree, t.minSize, static_cast<float>(t.minAmount), t.maxSize,
                       static_cast<float>(t.maxAmount));
        }
        w.WriteRecordHeader(tag::GroupEnd(tag::TrackKernGroup), 0);
    }
}

}  // namespace wxr
