// The file dialog's own scanner of a font's dictionary values.
#include "fontprog/quick_scanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fontprog/pfb_segment.h"
#include "model/type1_cipher.h"

namespace wxr {

namespace {

// Turns a font file into words, strings and bracket codes, one for each ScanToken call.
// OpenQuickScan works out three segment ranges and SelectSegment picks the one to read, so a file
// must be open before anything can be scanned. Bytes then flow from Fill, which loads a block and
// decrypts it for segment 2, through NextByte to the token readers. These share a single
// pushed-back byte, and each result stays in its buffer only until the next one of its kind
// replaces it.
inline bool IsDelimiter(int c) {
    switch (c) {
    case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// Bytes past cap are dropped while the callers go on consuming input, so an overlong token is cut
// short but the scan still resumes behind its real end.
inline void Append(std::vector<char>& buf, std::size_t cap, int c) {
    if (buf.size() < cap) buf.push_back(static_cast<char>(c));
}

// 99 is above every base ScanNumber accepts, so its test against the base also rejects characters
// that are no digits at all.
int DigitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 99;
}

// All or nothing: short reads are continued and interrupted ones retried, but reaching the end of
// the file before n bytes counts as failure.
bool ReadAt(int fd, long long at, std::uint8_t* dst, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t k = ::pread(fd, dst + got, n - got, static_cast<off_t>(at + static_cast<long long>(got)));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        got += static_cast<std::size_t>(k);
    }
    return true;
}

}  // namespace

QuickScanner::~QuickScanner() { CloseQuickScan(); }

bool QuickScanner::OpenQuickScan(std::string_view path) {
    CloseQuickScan();
    std::string p(path.substr(0, path.find('\0')));
    fd_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO cannot hold the open
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseQuickScan();
        return false;
    }
    size_ = static_cast<long long>(st.st_size);
    block_.assign(kBlockSize + 1, 0);
    word_.reserve(kWordSize);
    comment_.reserve(kCommentSize);
    str_.reserve(kStringSize);

    for (int i = 1; i <= 3; ++i) {
        segStart_[i] = 0;
        segEnd_[i] = size_;
    }
    std::uint8_t h[pfb::kHeaderSize];
    // A whole header of the wanted type at the file's offset at.
    auto header = [&](long long at, std::uint8_t want, pfb::Segment& seg) {
        return ReadAt(fd_, at, h, sizeof h) && pfb::ReadHeader(h, sizeof h, seg) == pfb::Header::Whole &&
               seg.type == want;
    };
    pfb::Segment seg;
    pfb_ = header(0, pfb::kText, seg);
    if (pfb_) {
        // PFB: the text segment, the binary segment after it, the text after that.
        long long at = static_cast<long long>(pfb::kHeaderSize);
        for (int i = 1; i <= 3; ++i) {
            const std::uint8_t want = i == 2 ? pfb::kBinary : pfb::kText;
            bool found = i == 1 || header(at, want, seg);
            if (i > 1 && found) at += static_cast<long long>(pfb::kHeaderSize);
            long long len = found ? static_cast<long long>(seg.length) : 0;
            segStart_[i] = std::min(at, size_);
            segEnd_[i] = std::min(at + len, size_);
            if (!found) {
                for (int k = i; k <= 3; ++k) segStart_[k] = segEnd_[k] = segStart_[i];
                break;
            }
            at = segEnd_[i];
        }
    }

    std::uint8_t head[31] = {};
    long long n = std::min<long long>(31, segEnd_[1] - segStart_[1]);
    type1_ = false;
    if (n > 0 && ReadAt(fd_, segStart_[1], head, static_cast<std::size_t>(n))) {
        std::string_view h31(reinterpret_cast<const char*>(head), static_cast<std::size_t>(n));
        type1_ = h31.starts_with("%!PS-AdobeFont-1.0") || h31.starts_with("%!FontType1-1.0");
    }
    SelectSegment(1);
    return type1_;
}

void QuickScanner::SelectSegment(int n) {
    if (fd_ < 0) return;
    if (n >= 1 && n <= 3) {
        filePos_ = segStart_[n];
        readEnd_ = segEnd_[n];
    } else {
        filePos_ = 0;
        readEnd_ = size_;
    }
    decrypt_ = n == 2;
    // The key depends on the bytes decrypted before, so going back to a segment's start needs the
    // initial key again. The old block and pushed byte belong to the previous position and are
    // dropped too.
    r_ = kEexecKey;
    blockLen_ = blockPos_ = 0;
    pushed_ = -1;
    if (decrypt_)
        for (int i = 0; i < 4; ++i) NextByte();   // the random bytes
}

bool QuickScanner::Fill() {
    blockLen_ = blockPos_ = 0;
    if (fd_ < 0 || filePos_ >= readEnd_) return false;
    auto n = static_cast<std::size_t>(std::min<long long>(static_cast<long long>(kBlockSize), readEnd_ - filePos_));
    if (!ReadAt(fd_, filePos_, block_.data(), n)) {
        readEnd_ = filePos_;   // unreadable from here on: the segment ends
        return false;
    }
    filePos_ += static_cast<long long>(n);
    if (decrypt_) {
        // The key carries over to the next block, since the cipher runs on across block
        // boundaries.
        r_ = DecryptInPlace(block_.data(), n, r_);
    }
    blockLen_ = n;
    return true;
}

int QuickScanner::NextByte() {
    // -1 marks the slot as empty, so a pushed zero byte is still returned. One slot is enough
    // because a byte is pushed only right after NextByte has emptied it.
    if (pushed_ >= 0) {
        int c = pushed_;
        pushed_ = -1;
        return c;
    }
    if (blockPos_ >= blockLen_ && !Fill()) return -1;
    return block_[blockPos_++];
}

void QuickScanner::ReadComment() {
    comment_.clear();
    Append(comment_, kCommentSize - 1, '%');
    for (;;) {
        int c = NextByte();
        if (c < 0) return;
        if (c == '\r' || c == '\n') {
            if (c == '\r') {
                // A CR may stand alone or begin a CR LF pair, so the byte after it is read and
                // given back unless it is the LF.
                int d = NextByte();
                if (d >= 0 && d != '\n') Push(d);
            }
            return;
        }
        Append(comment_, kCommentSize - 1, c);
    }
}

// The opening parenthesis is already consumed. Inner pairs are kept in the text and the outer one
// is not; a string cut off by the end of the segment keeps what was collected.
void QuickScanner::ReadString() {
    str_.clear();
    int depth = 1;
    for (;;) {
        int c = NextByte();
        if (c < 0) return;
        // Escapes are handled before the depth count, so an escaped parenthesis neither opens nor
        // closes a level.
        if (c == '\\') {
            int e = NextByte();
            switch (e) {
            case -1: Append(str_, kStringSize, '\\'); return;
            case 'n': Append(str_, kStringSize, '\n'); break;
            case 'r': Append(str_, kStringSize, '\r'); break;
            case 't': Append(str_, kStringSize, '\t'); break;
            case 'b': Append(str_, kStringSize, '\b'); break;
            case 'f': Append(str_, kStringSize, '\f'); break;
            case 'a': Append(str_, kStringSize, '\a'); break;
            case 'v': Append(str_, kStringSize, '\v'); break;
            case '(': case ')': case '\\': Append(str_, kStringSize, e); break;
            case '\n': break;   // a line continued
            case '\r': {
                int d = NextByte();
                if (d >= 0 && d != '\n') Push(d);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    // Up to three octal digits: \101 gives 65, and \777 gives 511, which the mask
                    // cuts to 255. An earlier non-octal byte ends the number and is pushed back.
                    for (int k = 1; k < 3; ++k) {
                        int d = NextByte();
                        if (d < '0' || d > '7') {
                            if (d >= 0) Push(d);
                            break;
                        }
                        v = v * 8 + (d - '0');
                    }
                    Append(str_, kStringSize, v & 0xFF);
                } else {
                    Append(str_, kStringSize, '\\');
                    Append(str_, kStringSize, e);
                }
            }
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) return;
        } else if (c == '\r') {
            int d = NextByte();
            if (d >= 0 && d != '\n') Push(d);
            c = '\n';
        }
        Append(str_, kStringSize, c);
    }
}

std::int16_t QuickScanner::ScanToken() {
    if (fd_ < 0) return qs::End;
    for (;;) {
        int c = NextByte();
        if (c < 0) return qs::End;
        // Angle brackets are skipped, so <48AF> comes out as the word 48AF.
        if (c <= 32 || c == ')' || c == '>' || c == '<') continue;
        if (c == '%') {
            ReadComment();
            continue;
        }
        if (c == '(') {
            ReadString();
            return qs::String;
        }
        if (c == '[' || c == ']' || c == '{' || c == '}') return static_cast<std::int16_t>(-(256 + c));

        word_.clear();
        Append(word_, kWordSize - 1, c);
        if (c == '/') {
            // A slash would end a word in the loop below, so the second one of a // name is taken
            // here. The slashes stay in the word.
            int d = NextByte();
            if (d == '/') Append(word_, kWordSize - 1, d);
            else if (d >= 0) Push(d);
        }
        for (;;) {
            int d = NextByte();
            // Exactly one blank is consumed after a word, so ReadCharstringBytes can start on the
            // byte right behind it.
            if (d < 0 || d <= 32) break;
            if (d == ')' || d == '>') break;   // ends the word and is dropped
            if (IsDelimiter(d)) {
                Push(d);
                break;
            }
            Append(word_, kWordSize - 1, d);
        }
        return qs::Word;
    }
}

bool QuickScanner::ScanNumber(std::int32_t& value) const {
    std::string_view w = Word();
    std::size_t i = 0;
    bool neg = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) {
        neg = w[i] == '-';
        ++i;
    }
    std::size_t digitsStart = i;
    std::int64_t dec = 0;
    while (i < w.size() && w[i] >= '0' && w[i] <= '9') {
        dec = dec * 10 + (w[i] - '0');
        // The limit lets -2147483648 through and keeps dec from overflowing; the positive
        // 2147483648 is rejected below. On failure value is left unchanged.
        if (dec > 2147483648LL) return false;
        ++i;
    }
    if (i == digitsStart) return false;
    if (i == w.size()) {
        std::int64_t v = neg ? -dec : dec;
        if (v > INT32_MAX || v < INT32_MIN) return false;
        value = static_cast<std::int32_t>(v);
        return true;
    }
    if (w[i] != '#' || dec < 2 || dec > 36) return false;
    ++i;
    if (i == w.size()) return false;
    std::uint64_t v = 0;
    for (; i < w.size(); ++i) {
        int d = DigitOf(w[i]);
        if (d >= dec) return false;
        v = v * static_cast<std::uint64_t>(dec) + static_cast<std::uint64_t>(d);
        if (v > 0xFFFFFFFFULL) return false;
    }
    auto u = static_cast<std::uint32_t>(v);
    // A radix number is taken as a 32-bit pattern: 16#FF is 255, 16#FFFFFFFF is -1, and a minus
    // sign negates modulo 2^32.
    value = static_cast<std::int32_t>(neg ? 0u - u : u);
    return true;
}

// Bytes come through NextByte, so in segment 2 the eexec layer is already removed. Bytes beyond
// the capacity of str_ are still consumed, which keeps the next token in place; the end of the
// segment stops the loop early.
void QuickScanner::ReadCharstringBytes(std::int32_t n) {
    str_.clear();
    std::uint16_t r = kCharstringKey;
    for (std::int32_t i = 0; i < n; ++i) {
        int c = NextByte();
        if (c < 0) break;
        Append(str_, kStringSize, DecryptByte(static_cast<std::uint8_t>(c), r));
    }
}

void QuickScanner::CloseQuickScan() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    type1_ = false;
    pfb_ = false;
    size_ = filePos_ = readEnd_ = 0;
    blockLen_ = blockPos_ = 0;
    pushed_ = -1;
    // Swapping with an empty vector releases the memory, which clear() would not do. Views
    // obtained from Word(), String() or Comment() are invalid afterwards.
    std::vector<std::uint8_t>().swap(block_);
    std::vector<char>().swap(word_);
    std::vector<char>().swap(comment_);
    std::vector<char>().swap(str_);
}

}  // namespace wxr
