// The 501-byte option block shared with the host, byte by byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wxr {

namespace opt {
constexpr std::size_t PollPrivate = 0;      // Private dictionary reader polls for every key
constexpr std::size_t Started = 1;          // set at filter start; low byte of a raised MaxGlyphs
constexpr std::size_t UserLevel = 2;        // fixed option values, template I_T1_B
constexpr std::size_t PasteSubrs = 3;
constexpr std::size_t PasteComposites = 4;
constexpr std::size_t Unused5 = 5;          // 0; high byte of a raised MaxGlyphs
constexpr std::size_t MaxGlyphsLow = Started;
constexpr std::size_t MaxGlyphsHigh = Unused5;
constexpr std::size_t Connections = 6;
constexpr std::size_t SkipEmptyChars = 7;
constexpr std::size_t CharstringFlag = 8;   // cleared at the start of every charstring
constexpr std::size_t KernAfm = 9;
constexpr std::size_t KernNone = 10;
constexpr std::size_t KernPfm = 11;
constexpr std::size_t HintRead = 12;
constexpr std::size_t HintIgnore = 13;
constexpr std::size_t HintPaste = 14;
constexpr std::size_t HintDrop = 15;
constexpr std::size_t TokenTrace = 16;
constexpr std::size_t AboveStandard = 17;
constexpr std::size_t AfmPath = 18;
constexpr std::size_t PfmPath = 179;
constexpr std::size_t InfPath = 340;
constexpr std::size_t ListSize = 161;       // zero-terminated: at most 160 characters
constexpr std::size_t BlockSize = 501;
}  // namespace opt

enum class HintMode { Read, Ignore, Paste, Drop };
enum class KerningSource { Afm, Pfm, None };

struct ImportOptions {
    std::array<std::uint8_t, opt::BlockSize> bytes{};

    bool flag(std::size_t i) const { return bytes[i] != 0; }
    void set(std::size_t i, bool on) { bytes[i] = on ? 1 : 0; }

    bool pasteSubrs() const { return flag(opt::PasteSubrs); }
    bool pasteComposites() const { return flag(opt::PasteComposites); }
    bool connections() const { return flag(opt::Connections); }
    bool skipEmptyChars() const { return flag(opt::SkipEmptyChars); }
    bool tokenTrace() const { return flag(opt::TokenTrace); }

    // MaxGlyphs: the glyph slots a job hands out, 640 to 32767. Bytes 5 (high) and 1 (low)
    // hold a raised value; a block with byte 5 at 0, as every host writes it, means 640.
    int maxGlyphs() const;
    void setMaxGlyphs(int n);   // n is kept within 640..32767

    // The first set byte of 12..15; Read when none is set.
    HintMode hintMode() const;
    void setHintMode(HintMode m);
    // The kerning choice; afm is tested before pfm, and None when neither is set.
    KerningSource kerning() const;
    void setKerning(KerningSource k);

    // One of the three directory lists (offset opt::AfmPath, PfmPath or InfPath).
    std::string list(std::size_t offset) const;
    void setList(std::size_t offset, std::string_view text);  // cut at 160 characters

    // The built-in defaults set at filter start.
    static ImportOptions Defaults();
};

}  // namespace wxr
