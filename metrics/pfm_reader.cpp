// The PFM companion file: Windows character set and family, face name, pair and
// track kerning. The whole file is loaded and every read is checked against its
// size: a part that would reach past the end counts as absent.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "metrics/readers.h"
#include "resources/strings.h"
#include "model/le_bytes.h"

namespace wxr {
namespace {

constexpr std::size_t kHeaderSize = 117;
constexpr std::size_t kExtensionSize = 30;
constexpr std::size_t kExtMetricsSize = 52;
constexpr std::size_t kTextMax = 80;
constexpr std::size_t kMaxFileSize = 65535;   // 65536 bytes or more are rejected

// Header fields.
constexpr std::size_t kDfType = 66;
constexpr std::size_t kDfFirstChar = 95;
constexpr std::size_t kDfLastChar = 96;
constexpr std::size_t kDfDevice = 101;
constexpr std::size_t kDfFace = 105;
// Extension fields.
constexpr std::size_t kExtMetricsOffset = 2;
constexpr std::size_t kPairKernTable = 14;
constexpr std::size_t kTrackKernTable = 18;
constexpr std::size_t kDriverInfo = 22;
// Extended text metrics fields.
constexpr std::size_t kEtmKernPairs = 48;
constexpr std::size_t kEtmKernTracks = 50;

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;

    // [offset, offset + count) lies inside the file.
    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= size && count <= size - offset;
    }
    std::uint16_t u16(std::size_t at) const { return U16FromBytes(data + at); }
    std::uint32_t u32(std::size_t at) const { return U32FromBytes(data + at); }
};


// The bytes at offset up to the first zero byte, at most 80 of them. Offset 0 is the
// header itself, never a text. A text whose end lies past the end of the file is absent.
std::string TextAt(const Bytes& f, std::uint32_t offset) {
    if (offset == 0 || offset >= f.size) return {};
    std::size_t n = 0;
    while (n < kTextMax) {
        if (offset + n >= f.size) return {};
        if (f.data[offset + n] == 0) break;
        ++n;
    }
    return std::string(reinterpret_cast<const char*>(f.data + offset), n);
}

// The whole file, or false when it cannot be read, is empty or is 64 KB or larger.
bool LoadFile(std::string_view path, std::vector<std::uint8_t>& buf) {
    std::FILE* f = std::fopen(std::string(path).c_str(), "rb");
    if (!f) return false;
    struct stat st {};
    bool ok = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              static_cast<std::uint64_t>(st.st_size) <= kMaxFileSize;
    if (ok) {
        buf.resize(static_cast<std::size_t>(st.st_size));
        ok = std::fread(buf.data(), 1, buf.size(), f) == buf.size();
        // A file that grew since its size was taken is not read half.
        if (ok && std::fgetc(f) != EOF) ok = false;
    }
    std::fclose(f);
    return ok;
}

}  // namespace

bool ReadPfm(std::string_view path, Diagnostics& diag, Language language, PfmMetrics& record) {
    std::vector<std::uint8_t> buf;
    if (!LoadFile(path, buf)) return false;
    const Bytes f{buf.data(), buf.size()};

    record = PfmMetrics{};
    // A file too short for the header is no PFM file.
    if (!f.has(0, kHeaderSize)) return false;
    std::memcpy(record.header.data(), f.data, kHeaderSize);

    const std::uint16_t dfType = f.u16(kDfType);
    const std::uint8_t first = f.data[kDfFirstChar];
    const std::uint8_t last = f.data[kDfLastChar];
    if (first > last) {
        if (diag.StrictLevel > 0) diag.fail(err::BadPfm, LoadString(err::BadPfm, language));
        return false;
    }

    // The extension follows the header (0x81) or the width table (0x80).
    bool haveExtension = false;
    std::uint64_t extAt = 0;
    if (dfType == 0x81) extAt = kHeaderSize;
    else if (dfType == 0x80) extAt = kHeaderSize + (static_cast<std::uint64_t>(last) - first + 2) * 2;
    if ((dfType == 0x80 || dfType == 0x81) && f.has(extAt, kExtensionSize)) {
        std::memcpy(record.extension.data(), f.data + extAt, kExtensionSize);
        haveExtension = true;
    }
    std::uint8_t* ext = record.extension.data();

    record.deviceName = TextAt(f, f.u32(kDfDevice));
    record.faceName = TextAt(f, f.u32(kDfFace));
    if (!haveExtension) return true;
    record.driverInfo = TextAt(f, U32FromBytes(ext + kDriverInfo));

    const std::uint32_t etmAt = U32FromBytes(ext + kExtMetricsOffset);
    if (etmAt == 0 || !f.has(etmAt, kExtMetricsSize)) {
        PutU32(ext + kExtMetricsOffset, 0);   // no extended metrics: no pairs, no tracks
        return true;
    }
    std::memcpy(record.extTextMetrics.data(), f.data + etmAt, kExtMetricsSize);
    std::uint8_t* etm = record.extTextMetrics.data();
    const std::uint16_t etmKernPairs = U16FromBytes(etm + kEtmKernPairs);
    const std::uint16_t etmKernTracks = U16FromBytes(etm + kEtmKernTracks);

    // Pair kerning.
    std::uint32_t pairCount = 0;
    std::uint64_t pairData = 0;
    const std::uint32_t pairAt = U32FromBytes(ext + kPairKernTable);
    if (pairAt != 0) {
        if (dfType == 0x80) {
            pairCount = etmKernPairs / 4u;
            pairData = pairAt;
        } else {
            // The count word must agree with etmKernPairs and the table must fit the file.
            if (f.has(pairAt, 2)) {
                const std::uint16_t n = f.u16(pairAt);
                if (n == etmKernPairs && f.has(static_cast<std::uint64_t>(pairAt) + 2, 4ull * n)) {
                    pairCount = n;
                    pairData = static_cast<std::uint64_t>(pairAt) + 2;
                }
            }
        }
        if (pairCount > 0 && !f.has(pairData, 4ull * pairCount)) pairCount = 0;
        if (pairCount == 0) PutU32(ext + kPairKernTable, 0);
    }
    PutU16(etm + kEtmKernPairs, static_cast<std::uint16_t>(pairCount));
    record.pairs.resize(pairCount);
    for (std::uint32_t i = 0; i < pairCount; ++i) {
        const std::uint8_t* p = f.data + pairData + 4ull * i;
        record.pairs[i].first = p[0];
        record.pairs[i].second = p[1];
        record.pairs[i].amount = static_cast<std::int16_t>(U16FromBytes(p + 2));
    }

    // Track kerning: etmKernTracks entries of 10 bytes after the table's count word.
    // It is kept even when the pair table failed its check: the two tables are separate.
    const std::uint32_t trackAt = U32FromBytes(ext + kTrackKernTable);
    const std::uint64_t trackBytes = 10ull * etmKernTracks;
    if (trackAt != 0 && trackBytes > 0 && f.has(static_cast<std::uint64_t>(trackAt) + 2, trackBytes)) {
        record.trackSize = static_cast<std::uint16_t>(trackBytes);   // below 64 KB: fits the file
        record.tracks.resize(etmKernTracks);
        for (std::uint16_t i = 0; i < etmKernTracks; ++i) {
            const std::uint8_t* t = f.data + trackAt + 2 + 10ull * i;
            PfmKernTrack& k = record.tracks[i];
            k.degree = static_cast<std::int16_t>(U16FromBytes(t));
            k.minSize = static_cast<std::int16_t>(U16FromBytes(t + 2));
            k.minAmount = static_cast<std::int16_t>(U16FromBytes(t + 4));
            k.maxSize = static_cast<std::int16_t>(U16FromBytes(t + 6));
            k.maxAmount = static_cast<std::int16_t>(U16FromBytes(t + 8));
        }
    }
    return true;
}

}  // namespace wxr
