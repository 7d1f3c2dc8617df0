// The byte source for the font program (PFB or PFA, eexec decrypted) and for the
// AFM and INF companion files (plain text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fontprog/font_reader.h"
#include "model/status.h"

namespace wxr {

// The largest font program, AFM or INF file read (64 MiB, some twenty times the largest
// real ones): a larger file is refused with the message 8446 before anything is read.
inline constexpr unsigned long long kMaxReadFileSize = 64ull << 20;

// Reads the file at path whole into the reader's stream and checks its form (PFB segments,
// or a PFA's opening tag); a failure goes to diag. The reader's settings give the size
// limit's message its language, its progress the look at Cancel between the pieces read.
bool ValidateFontFile(FontReader& reader, Diagnostics& diag, std::string_view path);
// ValidateFontFile, then the stream is open at the font program's first byte.
bool OpenFontStream(FontReader& reader, Diagnostics& diag, std::string_view path);
// One byte of the font program or text file that reading has open; 0 after a failure
// (recorded in diag).
std::uint8_t GetByte(FontReader& reading, Diagnostics& diag);

// GetByte with its common case inline, for the tokenizer's loops: a plain byte (a byte of
// clear text, or of a binary eexec run, which is decrypted whole when it starts). Every
// other byte goes through GetByte.
inline std::uint8_t NextByte(FontReader& reading, Diagnostics& diag) {
    FontStream& s = reading.stream;
    if (s.filePos < s.plainEnd) {
        s.position++;
        return s.file[s.filePos++];
    }
    return GetByte(reading, diag);
}

// n bytes exactly as n calls of GetByte would give them; returns how many were stored.
std::size_t GetBytes(FontReader& reading, Diagnostics& diag, std::uint8_t* dst, std::size_t n);
// The encrypted part starts after the current token ("eexec"): a PFA's is looked at for
// hexadecimal text, and its random bytes are set aside.
void StartEexec(FontReader& reading);
void CloseFontStream(FontReader& reading, Diagnostics& diag);
// Opens a companion text file into a reading of the caller's own (plain bytes, no
// decoding); its failures and complaints go to diag.
bool OpenTextStream(FontReader& reading, Diagnostics& diag, std::string_view path);
void CloseTextStream(FontReader& reading, Diagnostics& diag);
// The stream has reached the end of the font program or its status is not 0.
bool StreamDoneAtEdge(const FontReader& reading);
inline bool StreamDone(const FontReader& reading) {
    const FontStream& s = reading.stream;
    // The common case at once: an open stream well inside its data, away from the end of a
    // segment of a PFB.
    if (s.isOpen && s.status == 0 && s.filePos < s.file.size() && s.position < s.end &&
        (!(s.isPfb && s.decodingOn) || (s.filePos < s.dataEnd && s.filePos < s.segEnd)))
        return false;
    return StreamDoneAtEdge(reading);
}

}  // namespace wxr
