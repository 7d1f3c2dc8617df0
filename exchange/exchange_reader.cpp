/*
 * Reads an exchange file through one block of read-ahead bytes. Seek only moves pos_; Read copies
 * from the block while pos_ lies inside it and otherwise refills it from there. The first failure
 * is kept and stops later reads. ReadHeader comes first; after each record header the caller must
 * read or skip exactly the record's length, or the next header is taken from the middle of data.
 */
#include "exchange/exchange_reader.h"
#include "model/le_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wxr {
namespace {

// Status values of the file stream, in the usual stream-object numbering.
constexpr std::int16_t kInitError = -2;
constexpr std::int16_t kReadError = -3;
constexpr std::int16_t kSeekError = -5;

constexpr std::size_t kBufferSize = 4096;
// Tags from this value on carry a 32-bit length, lower ones a 16-bit length.
constexpr std::uint16_t kLongFormTag = 0xF000;
constexpr std::uint16_t kEndTag = 2;


}  // namespace

ExchangeReader::~ExchangeReader() { Close(); }

ExchangeReader::ExchangeReader(std::string_view path) : path_(path), buffer_(kBufferSize) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail(kInitError, errno);
}

void ExchangeReader::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

void ExchangeReader::Fail(std::int16_t status, int info) {
    if (status_ != 0) return;
    status_ = status;
    errorInfo_ = static_cast<std::int16_t>(info);
}

bool ExchangeReader::Read(void* buffer, std::size_t count) {
    if (fd_ < 0) Fail(kReadError, EBADF);
    if (status_ != 0) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        const std::int64_t end = bufferAt_ + static_cast<std::int64_t>(bufferLen_);
        // The block covers bufferAt_ up to, but not including, end. With bytes 0 to 4095 loaded,
        // reading 8 bytes at 4092 copies 4, refills at 4096 and copies the other 4.
        if (pos_ >= bufferAt_ && pos_ < end) {
            const std::size_t n = std::min(count, static_cast<std::size_t>(end - pos_));
            std::memcpy(out, buffer_.data() + (pos_ - bufferAt_), n);
            out += n;
            count -= n;
            pos_ += static_cast<std::int64_t>(n);
            continue;
        }
        // Read ahead from the position on.
        ssize_t got;
        do got = ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(pos_));
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            // The end of the file before count bytes is a failure too; its info is 0, which tells
            // it from a system error.
            Fail(kReadError, got < 0 ? errno : 0);
            return false;
        }
        bufferAt_ = pos_;
        bufferLen_ = static_cast<std::size_t>(got);
    }
    return true;
}

// A position past the end is accepted here and shows up as a failure at the next read.
bool ExchangeReader::Seek(std::int64_t pos) {
    if (fd_ < 0 || status_ != 0) return false;
    if (pos < 0) {
        Fail(kSeekError, EINVAL);
        return false;
    }
    pos_ = pos;
    return true;
}

std::int64_t ExchangeReader::GetPosition() const {
    if (fd_ < 0 || status_ != 0) return -1;
    return pos_;
}

std::int64_t ExchangeReader::GetSize() {
    if (fd_ < 0 || status_ != 0) return -1;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        Fail(kSeekError, errno);
        return -1;
    }
    return st.st_size;
}

bool ExchangeReader::ReadHeader() {
    headerValid = 0;
    if (!Seek(0)) return false;
    std::uint8_t h[16];
    if (!Read(h, sizeof h)) return false;
    // A header that does not match returns false but leaves the status at 0, so IsOk alone does
    // not tell that the file was accepted.
    if (U16FromBytes(h + 2) != 0x5356 || U16FromBytes(h) != 0x4EFF || h[6] > 1 || h[4] != 0x0A || h[5] != 0x0D)
        return false;
    formatVersion = h[6];
    fileKind = h[7];
    headerValue = U32FromBytes(h + 12);
    if (!Seek(U32FromBytes(h + 8))) return false;
    headerValid = 1;
    return true;
}

bool ExchangeReader::ReadRecordHeader(std::uint16_t& tag, std::uint32_t& length) {
    // Preset to the end record, so a caller that gets false does not see a stale tag.
    tag = kEndTag;
    length = 0;
    if (endSeen) return true;
    std::uint8_t h[4];
    if (!Read(h, 4)) return false;
    const std::uint16_t t = U16FromBytes(h);
    std::uint32_t len = U16FromBytes(h + 2);
    if (t >= kLongFormTag) {
        std::uint8_t hi[2];
        if (!Read(hi, 2)) return false;
        // The low half comes first: length 0x12345 arrives as 0x2345, then 0x0001.
        len |= static_cast<std::uint32_t>(U16FromBytes(hi)) << 16;
    }
    tag = t;
    length = len;
    endSeen = t == kEndTag ? 1 : 0;
    return true;
}

bool ExchangeReader::SkipData(std::uint32_t count) {
    if (count == 0) return status_ == 0;
    const std::int64_t pos = GetPosition();
    if (pos < 0) return false;
    return Seek(pos + count);
}

bool ExchangeReader::ReadData(void* buffer, std::uint16_t count) {
    if (count == 0) return true;
    return Read(buffer, count);
}

bool ExchangeReader::ReadText(std::uint16_t count, std::string& text) {
    std::vector<char> buf(static_cast<std::size_t>(count) + 1, '\0');
    if (!ReadData(buf.data(), count)) return false;
    // Copies up to the first zero byte, and the extra byte in buf guarantees one. A stored "abc"
    // with its terminator has count 4 and gives 3 characters.
    text.assign(buf.data());
    return true;
}

bool ExchangeReader::FindRecord(std::uint16_t wanted, std::uint32_t& length) {
    length = 0;
    std::uint16_t t = 0;
    std::uint32_t len = 0;
    if (!ReadRecordHeader(t, len)) return false;
    while (t != kEndTag && t != wanted) {
        if (!SkipData(len)) return false;
        if (!ReadRecordHeader(t, len)) return false;
    }
    // On a match the position is at the start of the record's data. Length 0 with true can mean an
    // empty record or none found; endSeen tells them apart.
    if (t == wanted) length = len;
    return true;
}

}  // namespace wxr
