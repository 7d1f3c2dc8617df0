// The byte source for the font program (PFB or PFA, eexec decrypted) and for the
// AFM and INF companion files (plain text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/font_reading.h"

namespace wxr {

struct ImportJob;

bool ValidateFontFile(ImportJob& job, std::string_view path);
bool OpenFontStream(ImportJob& job, std::string_view path);
// One byte of the font program or text file; 0 after a failure (ErrorCode set).
std::uint8_t GetByte(ImportJob& job);

// Whether the next byte is one of a run of binary eexec bytes (a PFB binary segment, or a
// binary PFA after eexec) with the leading random bytes already set aside: such a byte is
// only decrypted.
inline bool InCipherRun(const FontStream& s) {
    if (s.randomLeft != 0 || !s.isOpen || !s.DecodingOn || s.textStream || s.filePos >= s.file.size()) return false;
    if (s.isPfb) return s.inBinary && s.filePos < s.segEnd && s.filePos >= s.blankEnd;
    return s.IsPfa && s.EexecActive && !s.HexEexec;
}

// GetByte with its two common cases inline, for the tokenizer's loops: a plain byte and
// a byte of a binary eexec run. Every other byte goes through GetByte.
inline std::uint8_t NextByte(ImportJob& job, FontStream& s) {
    if (s.filePos < s.plainEnd) {
        s.position++;
        return s.file[s.filePos++];
    }
    if (InCipherRun(s)) {
        const std::uint8_t c = s.file[s.filePos++];
        s.position++;
        const auto plain = static_cast<std::uint8_t>(c ^ (s.r >> 8));
        s.r = static_cast<std::uint16_t>((std::uint32_t{c} + s.r) * 52845u + 22719u);
        return plain;
    }
    return GetByte(job);
}

// StreamDone (below) for the byte NextByte takes next; inside a binary eexec run only the
// stream's status and the font program's end can stop it.
bool StreamDone(const ImportJob& job);
inline bool NextByteDone(const ImportJob& job, const FontStream& s) {
    if (InCipherRun(s)) return s.status != 0 || s.position >= s.end || (s.isPfb && s.filePos >= s.dataEnd);
    return StreamDone(job);
}

// n bytes exactly as n calls of GetByte would give them; returns how many were stored.
std::size_t GetBytes(ImportJob& job, std::uint8_t* dst, std::size_t n);
void StartEexec(ImportJob& job);
void CloseFontStream(ImportJob& job);
bool OpenTextStream(ImportJob& job, std::string_view path);
void CloseTextStream(ImportJob& job);
// The stream has reached the end of the font program or its status is not 0.
bool StreamDone(const ImportJob& job);

}  // namespace wxr
