// The byte source for the font program (PFB or PFA, eexec decrypted) and for the
// AFM and INF companion files (plain text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/font_reading.h"
#include "model/job.h"

namespace wxr {

struct ImportJob;

// The largest font program, AFM or INF file read (64 MiB, some twenty times the largest
// real ones): a larger file is refused with the message 8446 before anything is read.
inline constexpr unsigned long long kMaxReadFileSize = 64ull << 20;

bool ValidateFontFile(ImportJob& job, std::string_view path);
bool OpenFontStream(ImportJob& job, std::string_view path);
// One byte of the font program or text file that reading has open; 0 after a failure
// (recorded in diag).
std::uint8_t GetByte(FontReading& reading, Diagnostics& diag);

// GetByte with its common case inline, for the tokenizer's loops: a plain byte (a byte of
// clear text, or of a binary eexec run, which is decrypted whole when it starts). Every
// other byte goes through GetByte.
inline std::uint8_t NextByte(FontReading& reading, Diagnostics& diag) {
    FontStream& s = reading.stream;
    if (s.filePos < s.plainEnd) {
        s.position++;
        return s.file[s.filePos++];
    }
    return GetByte(reading, diag);
}

// n bytes exactly as n calls of GetByte would give them; returns how many were stored.
std::size_t GetBytes(FontReading& reading, Diagnostics& diag, std::uint8_t* dst, std::size_t n);
// The encrypted part starts after the current token ("eexec"): a PFA's is looked at for
// hexadecimal text, and its random bytes are set aside.
void StartEexec(FontReading& reading);
void CloseFontStream(FontReading& reading, Diagnostics& diag);
// Opens a companion text file into a reading of the caller's own (plain bytes, no
// decoding); the job gives the size limit's message, Cancel and the token trace option.
bool OpenTextStream(ImportJob& job, FontReading& reading, std::string_view path);
void CloseTextStream(FontReading& reading, Diagnostics& diag);
// The stream has reached the end of the font program or its status is not 0.
bool StreamDoneAtEdge(const FontReading& reading);
inline bool StreamDone(const FontReading& reading) {
    const FontStream& s = reading.stream;
    // The common case at once: an open stream well inside its data, away from the end of a
    // segment of a PFB.
    if (s.isOpen && s.status == 0 && s.filePos < s.file.size() && s.position < s.end &&
        (!(s.isPfb && s.DecodingOn) || (s.filePos < s.dataEnd && s.filePos < s.segEnd)))
        return false;
    return StreamDoneAtEdge(reading);
}

}  // namespace wxr
