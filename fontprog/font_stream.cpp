// The font file stream: PFB segments and PFA text, eexec decryption, companion files.
//
// The file is read whole into FontStream::file once, in pieces with a look at Cancel
// between them, and refused above kMaxReadFileSize; every later byte comes from that
// buffer. GetByte hands out plain bytes through a single bounds check (plainEnd) and
// leaves segment headers, hexadecimal pairs and decryption to the slower path.
#include "fontprog/font_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <string>

#include "fontprog/pfb_segment.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "model/type1_cipher.h"
#include "resources/strings.h"

namespace wxr {

namespace {

constexpr std::int16_t kStatusOk = 0;
constexpr std::int16_t kStatusNotOpen = -2;
constexpr std::int16_t kStatusPastEnd = -3;
constexpr std::int16_t kStatusReadError = -5;
// The piece of a file read between two looks at Cancel.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;


inline bool IsHexDigit(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// White space of the hexadecimal text: blanks, tabs, line ends and form feeds.
inline bool IsHexSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

inline std::uint8_t HexValue(std::uint8_t c) {
    if (c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return static_cast<std::uint8_t>(c - 'a' + 10);
}

// The file is refused: the message names it (its last part, as far as the text holds).
void FileTooLarge(Diagnostics& diag, Language language, std::string_view path) {
    const std::size_t slash = path.rfind('/');
    diag.fail(err::FileTooLarge,
              std::string(LoadString(err::FileTooLarge, language)).append(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

std::string Hex4(std::int16_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(static_cast<std::uint16_t>(v)));
    return buf;
}

enum class Load { Read, NotOpen, TooLarge, Stopped };

// Reads the whole file into out, in pieces of kReadPiece bytes with a look at Cancel after
// each: a large file read from a slow disk still stops at once. A file above
// kMaxReadFileSize is refused before anything is read. A read that fails part way keeps
// what was read and sets readFailed; size is the file's size as the file system states it.
Load LoadFile(FontReader& reader, Diagnostics& diag, std::string_view path, FileBytes& out, long long& size,
              bool& readFailed) {
    out.clear();
    readFailed = false;
    size = 0;
    std::string p(UpToZero(path));
    // Non-blocking, so that a FIFO or device named as a font cannot hold the open.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Load::NotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Load::NotOpen;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxReadFileSize) {
        ::close(fd);
        FileTooLarge(diag, reader.settings.language, p);
        return Load::TooLarge;
    }
    size = static_cast<long long>(st.st_size);
    out.resize(static_cast<std::size_t>(size));   // unset: the reads fill it, what they miss is cut off
    std::size_t got = 0;
    while (got < out.size()) {
        if (got > 0 && got % kReadPiece == 0 && reader.progress.poll(diag)) {
            ::close(fd);
            FileBytes().swap(out);
            size = 0;
            return Load::Stopped;
        }
        const std::size_t want = std::min(out.size() - got, kReadPiece - got % kReadPiece);
        ssize_t n = ::read(fd, out.data() + got, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            readFailed = n < 0;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got < out.size()) {
        out.resize(got);
        if (!readFailed) size = static_cast<long long>(got);   // the file shrank meanwhile
    }
    ::close(fd);
    return Load::Read;
}

void ResetStream(FontStream& s) {
    s.file.clear();
    s.filePos = 0;
    s.isOpen = false;
    s.status = kStatusNotOpen;
    s.position = 0;
    s.end = 0;
    s.decodingOn = false;
    s.isPfa = false;
    s.multiSegment = false;
    s.eexecActive = false;
    s.hexEexec = false;
    s.seg1Start = s.seg1Len = s.seg1End = 0;
    s.seg2Start = s.seg2Len = s.seg2End = 0;
    s.seg3Start = s.seg3Len = s.seg3End = 0;
    s.curTextEnd = s.curBinEnd = 0;
    s.randomEnd = 0;
    s.key = kEexecKey;
    s.isPfb = false;
    s.textStream = false;
    s.inBinary = false;
    s.readFailed = false;
    s.plainEnd = 0;
    s.segEnd = 0;
    s.dataEnd = 0;
    s.randomLeft = 0;
    s.blankEnd = 0;
    s.runStart = s.runEnd = 0;
    s.runKey = 0;
}

// Empties the tokenizer for a newly opened stream; the token trace is the reading's choice.
void ClearTokens(FontReader& reading) {
    ClearTokenizer(reading);
    reading.tok.trace = reading.settings.tokenTrace;
}

// Sets the read failure of a byte beyond the available data; -1 for the callers.
int ReadFailure(FontStream& s, Diagnostics& diag) {
    bool pastEnd = !s.readFailed && s.status != kStatusReadError;
    s.status = pastEnd ? kStatusPastEnd : kStatusReadError;
    if (diag.ErrorCode <= 0) diag.fail(pastEnd ? err::UnexpectedEof : err::ReadError);
    s.plainEnd = 0;
    return -1;
}

// A random byte of the encrypted part goes to RandomBytes and a blank goes out.
inline std::uint8_t SetAside(FontReader& reading, std::uint8_t plain) {
    reading.stream.randomLeft--;
    reading.randomBytes.push(static_cast<char>(plain));
    return ' ';
}

// Decrypts the rest of a binary eexec run, up to end, in place: from here on its bytes are
// plain, and the key is the one after the run's last byte, as reading them one by one leaves it.
void DecryptRun(FontStream& s, std::size_t end) {
    if (s.filePos >= end) return;
    s.runStart = s.filePos;
    s.runEnd = end;
    s.runKey = s.key;
    s.key = DecryptInPlace(s.file.data() + s.filePos, end - s.filePos, s.key);
    s.plainEnd = end;
}

// Puts the encrypted bytes of the run back from filePos on (the bytes before it are taken)
// and gives the key the byte at filePos is decrypted with.
void RestoreRun(FontStream& s) {
    if (s.runEnd <= s.runStart) return;
    std::uint8_t* p = s.file.data();
    std::uint16_t r = s.runKey;
    for (std::size_t i = s.runStart; i < s.runEnd; ++i) {
        if (i == s.filePos) s.key = r;
        p[i] = EncryptByte(p[i], r);
    }
    if (s.filePos >= s.runEnd) s.key = r;
    s.runStart = s.runEnd = 0;
}

// PFB: the segment headers at a segment boundary. A header between segments of the
// same kind (a file in more than two parts) is passed over; a header where text and
// binary parts meet goes out as six blanks, so that it separates the tokens on its two
// sides. Returns false at the end-of-file segment or when no further data follows.
bool EnterNextSegment(FontStream& s) {
    const std::size_t size = s.file.size();
    while (s.filePos >= s.segEnd) {
        pfb::Segment seg;
        const pfb::Header header =
            pfb::ReadHeader(s.file.data() + s.filePos, s.filePos < size ? size - s.filePos : 0, seg);
        if (header == pfb::Header::None) {
            // Bytes that are not a segment header: plain text up to the end of the file.
            if (s.filePos >= size) return false;
            s.segEnd = size;
            s.inBinary = false;
            break;
        }
        if (header != pfb::Header::Whole || !seg.data()) return false;
        const std::size_t data = s.filePos + pfb::kHeaderSize;
        const bool binary = seg.binary();
        s.segEnd = pfb::DataEnd(data, seg.length, size);
        if (binary != s.inBinary) {
            s.blankEnd = data;   // the header's bytes go out as blanks
            s.inBinary = binary;
            break;
        }
        s.filePos = data;
    }
    s.position = static_cast<std::int32_t>(s.filePos);
    return true;
}

// The byte after the fast path's run, or -1 after a failure.
int SlowByte(FontReader& reading, Diagnostics& diag) {
    FontStream& s = reading.stream;
    const std::size_t size = s.file.size();
    if (!s.isOpen || s.filePos >= size) return ReadFailure(s, diag);

    if (!s.decodingOn || s.textStream || (s.filePos >= s.runStart && s.filePos < s.runEnd)) {
        s.position++;
        return s.file[s.filePos++];
    }

    if (s.isPfb) {
        if (s.filePos >= s.segEnd && s.filePos >= s.blankEnd && !EnterNextSegment(s)) return ReadFailure(s, diag);
        if (s.filePos < s.blankEnd) {
            s.filePos++;
            s.position++;
            return ' ';
        }
        std::uint8_t b = s.file[s.filePos++];
        s.position++;
        if (!s.inBinary) {
            s.plainEnd = s.segEnd;
            return b;
        }
        std::uint8_t plain = DecryptByte(b, s.key);
        if (s.randomLeft > 0) plain = SetAside(reading, plain);
        if (s.randomLeft == 0 && s.filePos >= s.blankEnd) DecryptRun(s, s.segEnd);
        return plain;
    }

    // PFA.
    std::uint8_t b = s.file[s.filePos++];
    s.position++;
    if (!s.eexecActive) return b;
    if (s.hexEexec) {
        // The two digits of a pair, with any white space before and between them: lines of
        // any length, odd ones included, pair up across their ends.
        while (IsHexSpace(b)) {
            if (s.filePos >= size) return ReadFailure(s, diag);
            b = s.file[s.filePos++];
            s.position++;
        }
        std::uint8_t b2 = ' ';
        while (IsHexSpace(b2)) {
            if (s.filePos >= size) return ReadFailure(s, diag);
            b2 = s.file[s.filePos++];
            s.position++;
        }
        if (!IsHexDigit(b) || !IsHexDigit(b2)) {
            if (diag.ErrorCode <= 0) {
                std::string text = "invalid expression $";
                text += static_cast<char>(b);
                text += static_cast<char>(b2);
                diag.fail(err::BadHex, text);
            }
            return -1;
        }
        b = static_cast<std::uint8_t>((HexValue(b) << 4) | HexValue(b2));
    }
    std::uint8_t plain = DecryptByte(b, s.key);
    if (s.randomLeft > 0) plain = SetAside(reading, plain);
    if (s.randomLeft == 0 && !s.hexEexec) DecryptRun(s, size);
    return plain;
}

// The segment headers of the validation, read at pos.
struct Cursor {
    const FileBytes& f;
    long long pos;
    // The header at pos, of type want; false when it is none or of another type.
    bool tag(std::uint8_t want, pfb::Segment& seg) const {
        const auto at = static_cast<std::size_t>(pos);
        return at <= f.size() && pfb::ReadHeader(f.data() + at, f.size() - at, seg) != pfb::Header::None &&
               seg.type == want;
    }
    bool tag(std::uint8_t want) const {
        pfb::Segment seg;
        return tag(want, seg);
    }
};

}  // namespace

bool ValidateFontFile(FontReader& reader, Diagnostics& diag, std::string_view path) {
    FontStream& s = reader.stream;
    ResetStream(s);
    reader.randomBytes.clear();
    s.path = std::string(UpToZero(path));

    long long size = 0;
    bool readFailed = false;
    switch (LoadFile(reader, diag, path, s.file, size, readFailed)) {
    case Load::Read: break;
    case Load::NotOpen: diag.fail(err::BadFileSize); return false;
    case Load::TooLarge:
    case Load::Stopped: return false;
    }
    s.readFailed = readFailed;

    std::string reason;
    // A file of the wrong shape is not a font program (8426); the text says what is wrong.
    auto fail = [&](std::string_view why, std::int16_t code = err::NotPfb) {
        diag.fail(code, std::string("Bad file - ").append(why));
        FileBytes().swap(s.file);
        s.readFailed = false;
        return false;
    };

    if (size < 20) return fail("", err::BadFileSize);

    Cursor c{s.file, 0};
    pfb::Segment seg;
    if (!c.tag(pfb::kText, seg)) {
        static constexpr char kPfaTag[] = "%!PS-AdobeFont-";
        bool pfa = s.file.size() >= 15 && std::equal(kPfaTag, kPfaTag + 15, s.file.begin());
        if (!pfa) return fail("tag missing - 8001");
        s.isPfa = true;
        s.end = static_cast<std::int32_t>(size);
        s.dataEnd = static_cast<std::size_t>(size);
        return true;
    }

    // Segment 1.
    if (pfb::ReadHeader(s.file.data(), s.file.size(), seg) != pfb::Header::Whole)
        return fail("invalid file size - seg 1");
    const std::uint32_t l1 = seg.length;
    if (l1 == 0) return fail("invalid segment size - seg 1");
    if (6 + static_cast<long long>(l1) >= size) return fail("invalid file size - seg 1");
    s.seg1Start = 6;
    s.seg1Len = static_cast<std::int32_t>(l1);
    c.pos = 6 + static_cast<long long>(l1);

    // The segments after the first come in two runs: text segments up to the binary one, then
    // binary segments up to the closing text one. The segment that ends a run is kept; those of
    // the other kind before it are passed over and make the file a multi-segment one.
    struct Run {
        std::uint8_t ends, passes;   // the segment kinds (0x01 text, 0x02 binary)
        const char* tagMissing;
        const char* seg;             // the segment number in the texts
        bool random;                 // the kept segment starts with the four random bytes
    };
    auto readRun = [&](const Run& r, std::int32_t& start, std::int32_t& length) {
        for (;;) {
            pfb::Segment next;
            const bool ends = c.tag(r.ends, next);
            if (!ends && !c.tag(r.passes, next)) return fail(r.tagMissing);
            if (!ends) s.multiSegment = true;
            const auto at = static_cast<std::size_t>(c.pos);
            if (pfb::ReadHeader(s.file.data() + at, s.file.size() - at, next) != pfb::Header::Whole)
                return fail(std::string("invalid file size - ") + r.seg);
            const std::uint32_t raw = next.length;
            c.pos += static_cast<long long>(pfb::kHeaderSize);
            // The run that ends with the binary segment reads its lengths as signed numbers,
            // each longer than the random bytes.
            const long long len = r.random ? static_cast<long long>(static_cast<std::int32_t>(raw)) : static_cast<long long>(raw);
            if (r.random ? len <= 4 : len == 0) return fail(std::string("invalid segment size - ") + r.seg);
            if (c.pos + len >= size) return fail(std::string("invalid file size - ") + r.seg);
            if (ends) {
                start = static_cast<std::int32_t>(c.pos);
                length = static_cast<std::int32_t>(len);
                c.pos += len;
                return true;
            }
            c.pos += len;
        }
    };
    if (!readRun({pfb::kBinary, pfb::kText, "tag missing - 8002", "seg 2", true}, s.seg2Start, s.seg2Len)) return false;
    if (!readRun({pfb::kText, pfb::kBinary, "tag missing - 8001(secondary)", "seg 3", false}, s.seg3Start, s.seg3Len))
        return false;

    if (!c.tag(pfb::kEnd)) return fail("tag missing - 8003");

    s.dataEnd = static_cast<std::size_t>(c.pos);
    if (s.multiSegment) {
        s.seg2Start = s.seg2Len = s.seg3Start = s.seg3Len = 0;
        s.seg1End = s.seg2End = s.seg3End = 0;
        s.end = static_cast<std::int32_t>(size);
    } else {
        s.seg1End = s.seg1Start + s.seg1Len;
        s.seg2End = s.seg2Start + s.seg2Len;
        s.seg3End = s.seg3Start + s.seg3Len;
        s.end = s.seg3End;
    }
    return true;
}

bool OpenFontStream(FontReader& reader, Diagnostics& diag, std::string_view path) {
    if (!ValidateFontFile(reader, diag, path)) {
        diag.fail(err::PfbStructure);   // when the check recorded nothing of its own
        return false;
    }
    FontStream& s = reader.stream;
    s.isOpen = true;
    s.status = kStatusOk;
    diag.complain(s.status == kStatusOk, "Stream INIT: " + Hex4(s.status));
    s.isPfb = !s.isPfa;
    s.filePos = s.isPfb ? 6 : 0;
    s.position = static_cast<std::int32_t>(s.filePos);
    diag.complain(s.status == kStatusOk, "Stream SEEK: " + Hex4(s.status));
    s.key = kEexecKey;
    if (s.isPfb) {
        s.segEnd = 6 + static_cast<std::size_t>(s.seg1Len);
        s.inBinary = false;
        s.plainEnd = s.segEnd;
        s.randomLeft = 4;
    } else {
        s.plainEnd = s.file.size();
    }
    ClearTokens(reader);
    reader.tok.lastName.assign("not a token");
    reader.words.setDefaults();
    s.decodingOn = true;
    return true;
}

std::uint8_t GetByte(FontReader& reading, Diagnostics& diag) {
    FontStream& s = reading.stream;
    if (s.filePos < s.plainEnd) {
        s.position++;
        return s.file[s.filePos++];
    }
    int b = SlowByte(reading, diag);
    return b < 0 ? 0 : static_cast<std::uint8_t>(b);
}

std::size_t GetBytes(FontReader& reading, Diagnostics& diag, std::uint8_t* dst, std::size_t n) {
    FontStream& s = reading.stream;
    std::size_t done = 0;
    while (done < n) {
        if (s.filePos < s.plainEnd) {
            std::size_t k = std::min(n - done, s.plainEnd - s.filePos);
            std::memcpy(dst + done, s.file.data() + s.filePos, k);
            s.filePos += k;
            done += k;
            s.position = static_cast<std::int32_t>(s.filePos);
            continue;
        }
        int b = SlowByte(reading, diag);
        if (b < 0) {
            std::memset(dst + done, 0, n - done);
            return done;
        }
        dst[done++] = static_cast<std::uint8_t>(b);
    }
    return done;
}

void StartEexec(FontReader& reading) {
    FontStream& s = reading.stream;
    s.eexecActive = true;
    if (!s.isPfa || !s.isOpen) return;
    // The encrypted part starts again here: the bytes ahead are the file's own once more.
    RestoreRun(s);
    const std::size_t size = s.file.size();
    std::size_t p = s.filePos;
    // The encrypted part starts after the white space that follows "eexec", whatever mix of
    // blanks, tabs and line ends it is (the format keeps its first byte clear of these four).
    while (p < size && (s.file[p] == ' ' || s.file[p] == '\t' || s.file[p] == '\r' || s.file[p] == '\n')) ++p;
    // The encrypted part is hexadecimal when its first 60 characters are hexadecimal
    // digits; white space among them is passed over, as hexadecimal text may be broken
    // into lines of any length.
    int seen = 0;
    bool hex = p < size;
    for (std::size_t q = p; q < size && seen < 60; ++q) {
        std::uint8_t ch = s.file[q];
        if (IsHexSpace(ch)) continue;
        if (!IsHexDigit(ch)) {
            hex = false;
            break;
        }
        ++seen;
    }
    if (seen < 8) hex = false;
    s.hexEexec = hex;
    s.filePos = p;
    s.position = static_cast<std::int32_t>(p);
    s.randomEnd = static_cast<std::int32_t>(p + 1 + (hex ? 8 : 4));
    s.randomLeft = 4;
    s.plainEnd = 0;
}

void CloseFontStream(FontReader& reading, Diagnostics& diag) {
    FontStream& s = reading.stream;
    diag.complain(s.status == kStatusOk || !s.isOpen, "Stream done: " + s.path);
    ResetStream(s);
    FileBytes().swap(s.file);
    ClearTokenizer(reading);
}

bool OpenTextStream(FontReader& reading, Diagnostics& diag, std::string_view path) {
    FontStream& s = reading.stream;
    ResetStream(s);
    FileBytes().swap(s.file);
    s.path = std::string(UpToZero(path));
    ClearTokens(reading);
    long long size = 0;
    bool readFailed = false;
    const Load load = LoadFile(reading, diag, path, s.file, size, readFailed);
    if (load != Load::Read) {
        s.status = kStatusNotOpen;
        if (load == Load::NotOpen) diag.complain(false, "Stream INIT: " + s.path);
        return false;
    }
    s.isOpen = true;
    s.textStream = true;
    s.readFailed = readFailed;
    s.status = kStatusOk;
    s.end = static_cast<std::int32_t>(std::min<long long>(size, INT32_MAX));
    s.dataEnd = s.file.size();
    s.plainEnd = s.file.size();
    return true;
}

void CloseTextStream(FontReader& reading, Diagnostics& diag) {
    FontStream& s = reading.stream;
    diag.complain(s.status == kStatusOk || !s.isOpen, "Stream done");
    ResetStream(s);
    FileBytes().swap(s.file);
    ClearTokenizer(reading);
}

bool StreamDoneAtEdge(const FontReader& reading) {
    const FontStream& s = reading.stream;
    if (!s.isOpen || s.status != kStatusOk) return true;
    if (s.filePos >= s.file.size() || s.position >= s.end) return true;
    if (s.isPfb && s.decodingOn) {
        // At a segment boundary the data is over when no text or binary segment follows.
        if (s.filePos < s.blankEnd) return false;
        if (s.filePos >= s.dataEnd) return true;
        if (s.filePos >= s.segEnd) {
            pfb::Segment seg;
            const std::size_t size = s.file.size();
            return pfb::ReadHeader(s.file.data() + s.filePos, s.filePos < size ? size - s.filePos : 0, seg) !=
                       pfb::Header::Whole ||
                   !seg.data();
        }
    }
    return false;
}

}  // namespace wxr
