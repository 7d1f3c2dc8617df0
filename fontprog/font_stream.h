// The byte source for the font program (PFB or PFA, eexec decrypted) and for the
// AFM and INF companion files (plain text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wxr {

struct ImportJob;

struct FontStream {
    // The open file, read whole: one pass over its bytes, no further copies.
    std::vector<std::uint8_t> file;
    std::size_t filePos = 0;       // next byte of `file` to take
    bool isOpen = false;
    std::string path;

    std::int16_t status = -2;      // 0 ok, -2 not opened, -3 read past the end, other: read error
    std::int32_t position = 0;     // bytes taken from the file so far
    std::int32_t end = 0;          // where the font program ends
    bool DecodingOn = false;
    bool IsPfa = false;
    bool MultiSegment = false;
    bool EexecActive = false;
    bool HexEexec = false;
    std::int32_t seg1Start = 0, seg1Len = 0, seg1End = 0;
    std::int32_t seg2Start = 0, seg2Len = 0, seg2End = 0;
    std::int32_t seg3Start = 0, seg3Len = 0, seg3End = 0;
    std::int32_t curTextEnd = 0, curBinEnd = 0;   // MultiSegment bookkeeping
    std::int32_t randomEnd = 0;
    std::uint16_t r = 55665;       // running eexec key

    // Reading state beyond the fields above.
    bool isPfb = false;            // a font program in PFB form is open
    bool textStream = false;       // a companion file is open (no decoding)
    bool inBinary = false;         // PFB: the current segment is a binary one
    bool readFailed = false;       // the file could not be read whole: reads beyond give 8403
    std::size_t plainEnd = 0;      // bytes before this offset go out unchanged (fast path)
    std::size_t segEnd = 0;        // PFB: offset just after the current segment's data
    std::size_t blankEnd = 0;      // PFB: a segment header before this offset goes out as blanks
    std::size_t dataEnd = 0;       // offset where the font program's bytes end
    int randomLeft = 0;            // leading decrypted bytes still to set aside as RandomBytes
    // A run of binary eexec bytes is decrypted in place, whole, once its random bytes are set
    // aside: the bytes [runStart, runEnd) of `file` hold plain text from then on, and go out
    // through the plain fast path. runKey is the key the run started with (a PFA's eexec met
    // again restores the encrypted bytes from it).
    std::size_t runStart = 0, runEnd = 0;
    std::uint16_t runKey = 0;
};

bool ValidateFontFile(ImportJob& job, std::string_view path);
bool OpenFontStream(ImportJob& job, std::string_view path);
// One byte of the font program or text file; 0 after a failure (ErrorCode set).
std::uint8_t GetByte(ImportJob& job);

// GetByte with its common case inline, for the tokenizer's loops: a plain byte (a byte of
// clear text, or of a binary eexec run, which is decrypted whole when it starts). Every
// other byte goes through GetByte.
inline std::uint8_t NextByte(ImportJob& job, FontStream& s) {
    if (s.filePos < s.plainEnd) {
        s.position++;
        return s.file[s.filePos++];
    }
    return GetByte(job);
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
