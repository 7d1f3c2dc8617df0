/*
 * Writes an exchange file through one buffer that goes out with pwrite at flushedTo_, so the
 * logical position is flushedTo_ plus the bytes still held. Open or Adopt starts a file,
 * WriteHeader and the records follow, and Close sends the rest. The first failure is kept in
 * status_ until the next Reset, and write failures go to the attached diagnostics.
 */
#include "exchange/exchange_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/status.h"
#include "exchange/tags.h"
#include "model/le_bytes.h"

namespace wxr {

namespace {

// Status values of the file stream, in the usual stream-object numbering.
constexpr std::int16_t kInitError = -2;
constexpr std::int16_t kWriteError = -4;

}  // namespace

// Sends the remaining bytes but drops the result; only Close reports a failure of this last flush.
ExchangeWriter::~ExchangeWriter() {
    if (fd_ >= 0) {
        Flush();
        ::close(fd_);
    }
}

void ExchangeWriter::Reset(std::string_view path) {
    // Closing comes before path_ is replaced, so that a failure reported by Close names the old
    // file.
    if (fd_ >= 0) Close();
    path_ = std::string(path);
    status_ = 0;
    errorInfo_ = 0;
    formatVersion = 1;
    fileKind = 60;
    writable_ = false;
    bufferLen_ = 0;
    flushedTo_ = 0;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
}

void ExchangeWriter::Open(std::string_view path) {
    Reset(path);
    // With O_NOFOLLOW the open fails if the last part of the path is a symbolic link; mode 0600
    // applies only to a file created here.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        status_ = kInitError;
        errorInfo_ = static_cast<std::int16_t>(errno);
        return;
    }
    // An existing file is emptied; the empty file the temporary name was made with is
    // left alone, since truncating a file (even an empty one) makes some file systems
    // write it out synchronously when it is closed.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || (st.st_size > 0 && ::ftruncate(fd_, 0) != 0)) {
        status_ = kInitError;
        // Taken before close, which may change errno.
        errorInfo_ = static_cast<std::int16_t>(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    writable_ = true;
}

// Takes over fd, which Close or the destructor will close. Nothing is truncated, and writing
// starts at offset 0 wherever the descriptor stands. A negative fd leaves the status at 0; the
// failure comes with the first write.
void ExchangeWriter::Adopt(int fd, std::string_view path) {
    Reset(path);
    fd_ = fd;
    writable_ = fd_ >= 0;
}

void ExchangeWriter::Close() {
    if (fd_ < 0) return;
    // An earlier write failure was already reported by WriteThrough, so only one that first
    // appears during this close is reported below.
    const bool wasOk = status_ == 0;
    bool flushed = Flush();
    int closeErr = 0;
    bool closed = ::close(fd_) == 0;
    if (!closed) closeErr = errno;
    fd_ = -1;
    writable_ = false;
    if (wasOk && !flushed) {
        // What the buffer still held did not reach the file: a write failure.
        ReportWrite();
    } else if (!closed && status_ == 0) {
        Fail(kWriteError, closeErr);
        ReportWrite();
    }
}

void ExchangeWriter::Fail(std::int16_t status, int info) {
    writable_ = false;
    if (status_ != 0) return;   // the first failure is the one kept
    status_ = status;
    errorInfo_ = static_cast<std::int16_t>(info);
}

void ExchangeWriter::ReportWrite() {
    if (diagnostics_ == nullptr || status_ == 0) return;
    diagnostics_->failStrict(err::FileWrite, "File write error: " + path_);
}

bool ExchangeWriter::WriteAt(const std::uint8_t* bytes, std::size_t count, std::int64_t at) {
    while (count > 0) {
        const ssize_t n = ::pwrite(fd_, bytes, count, static_cast<off_t>(at));
        // Interrupted before anything was written: the same bytes are tried again. A short write
        // goes round the loop with what is left.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so it is recorded as a full disk.
            Fail(kWriteError, n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

bool ExchangeWriter::Flush() {
    const std::size_t n = bufferLen_;
    // Emptied before the outcome is known: after a failure the held bytes are dropped, not tried
    // again.
    bufferLen_ = 0;
    if (n == 0) return true;
    if (status_ != 0) return false;
    if (!WriteAt(buffer_.get(), n, flushedTo_)) return false;
    flushedTo_ += static_cast<std::int64_t>(n);
    return true;
}

bool ExchangeWriter::WriteThrough(const void* bytes, std::size_t count) {
    if (fd_ < 0) Fail(kWriteError, EBADF);
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (status_ == 0 && count > 0) {
        const std::size_t n = std::min(count, kBufferSize - bufferLen_);
        std::memcpy(buffer_.get() + bufferLen_, p, n);
        bufferLen_ += n;
        p += n;
        count -= n;
        // Flushing as soon as the buffer is full leaves room for the next pass, so n is not 0
        // there. The result needs no check, since a failure sets status_ and ends the loop.
        if (bufferLen_ == kBufferSize) Flush();
    }
    if (status_ != 0) {
        ReportWrite();
        return false;
    }
    return true;
}

std::int64_t ExchangeWriter::GetPosition() {
    if (fd_ < 0 || status_ != 0) return -1;
    return flushedTo_ + static_cast<std::int64_t>(bufferLen_);
}

bool ExchangeWriter::WriteHeader() {
    std::uint8_t h[16];
    PutU16(h, 0x4EFF);
    PutU16(h + 2, 0x5356);
    h[4] = 0x0A;
    h[5] = 0x0D;
    h[6] = formatVersion;
    h[7] = fileKind;
    // The position of the first record, directly after these 16 bytes; ExchangeReader::ReadHeader
    // seeks to it.
    PutU32(h + 8, 16);
    PutU32(h + 12, 0);
    return Write(h, sizeof h);
}

bool ExchangeWriter::WriteRecordHeaderThrough(std::uint16_t tag, std::uint32_t length) {
    std::uint8_t h[4];
    // The long form takes 6 bytes, a 2-byte tag and a 4-byte length; the short form takes 4 in
    // all.
    if (tag >= kLongFormTag) {
        PutU16(h, tag);
        if (!Write(h, 2)) return false;
        PutU32(h, length);
        return Write(h, 4);
    }
    if (length > kShortLengthLimit) return false;   // refused: nothing written, status kept
    PutU16(h, tag);
    PutU16(h + 2, static_cast<std::uint16_t>(length));
    return Write(h, 4);
}

bool ExchangeWriter::WriteTextRecord(std::uint16_t tag, const char* text) {
    // A null text becomes an empty one, stored as a record of length 1 that holds just the
    // terminator.
    return WriteTextRecord(tag, text == nullptr ? std::string_view{} : std::string_view{text});
}

bool ExchangeWriter::WriteTextRecord(std::uint16_t tag, std::string_view text) {
    // The terminating zero counts: "abc" has length 4 and takes 8 bytes with a short header.
    std::uint32_t length = static_cast<std::uint32_t>(text.size()) + 1;
    if (tag < kLongFormTag && length <= kShortLengthLimit) {
        // The whole record is laid down in one piece if Room gives space for it; otherwise the
        // steps below write it part by part.
        if (std::uint8_t* p = Room(4 + static_cast<std::size_t>(length))) {
            PutU16(p, tag);
            PutU16(p + 2, static_cast<std::uint16_t>(length));
            if (!text.empty()) std::memcpy(p + 4, text.data(), text.size());
            p[4 + text.size()] = 0;
            return true;
        }
    }
    // The header goes first, so a refused length ends the record before any of its text is
    // written.
    if (!WriteRecordHeader(tag, length)) return false;
    if (!text.empty() && !Write(text.data(), text.size())) return false;
    const char zero = 0;
    return Write(&zero, 1);
}

void ExchangeWriter::WriteNoteRecord(const char* text) { WriteTextRecord(tag::Note, text); }

}  // namespace wxr
