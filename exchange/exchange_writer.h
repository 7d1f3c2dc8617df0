// The tagged record stream of the exchange file, written front to back (ExchangeReader
// reads one).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "model/le_bytes.h"

namespace wxr {

struct Diagnostics;

class ExchangeWriter {
public:
    ExchangeWriter() = default;
    ~ExchangeWriter();
    ExchangeWriter(const ExchangeWriter&) = delete;
    ExchangeWriter& operator=(const ExchangeWriter&) = delete;

    // Reports write failures into these Diagnostics (8438, strict); none for a stand-alone writer.
    void Attach(Diagnostics* status) { diagnostics_ = status; }

    void Open(std::string_view path);              // create or truncate
    // Takes the file open at fd, new and empty, made by the program at path (it is
    // closed with the stream).
    void Adopt(int fd, std::string_view path);
    void Close();
    bool WriteHeader();
    bool WriteRecordHeader(std::uint16_t tag, std::uint32_t length) {
        if (tag < kLongFormTag && length <= kShortLengthLimit) {
            if (std::uint8_t* p = Room(4)) {
                PutU16(p, tag);
                PutU16(p + 2, static_cast<std::uint16_t>(length));
                return true;
            }
        }
        return WriteRecordHeaderThrough(tag, length);
    }
    bool WriteData(const void* bytes, std::uint16_t count) {
        if (count == 0) return true;
        return Write(bytes, count);
    }
    bool WriteRecord(std::uint16_t tag, const void* bytes, std::uint16_t count) {
        if (tag < kLongFormTag && count <= kShortLengthLimit) {
            if (std::uint8_t* p = Room(4u + count)) {
                PutU16(p, tag);
                PutU16(p + 2, count);
                if (count > 0) std::memcpy(p + 4, bytes, count);
                return true;
            }
        }
        return WriteRecordHeaderThrough(tag, count) && WriteData(bytes, count);
    }
    void WriteWordRecord(std::uint16_t tag, std::uint16_t value) {
        std::uint8_t b[2];
        PutU16(b, value);
        WriteRecord(tag, b, 2);
    }
    bool WriteTextRecord(std::uint16_t tag, const char* text);   // nullptr counts as ""
    bool WriteTextRecord(std::uint16_t tag, std::string_view text);
    void WriteNoteRecord(const char* text);
    bool IsOk() const { return status_ == 0; }

    std::int64_t GetPosition();
    bool Write(const void* bytes, std::size_t count) {
        // Bytes that fit the buffer: no more than a copy.
        if (std::uint8_t* p = Room(count)) {
            if (count > 0) std::memcpy(p, bytes, count);
            return true;
        }
        return WriteThrough(bytes, count);
    }

    std::int16_t Status() const { return status_; }
    std::int16_t ErrorInfo() const { return errorInfo_; }
    std::uint8_t formatVersion = 1;
    std::uint8_t fileKind = 60;
    const std::string& Path() const { return path_; }
    bool IsOpen() const { return fd_ >= 0; }

    // The bytes the stream holds before they go to the file in one write.
    static constexpr std::size_t kBufferSize = 64 * 1024;

private:
    static constexpr std::uint32_t kShortLengthLimit = 0xFFF0;
    static constexpr std::uint16_t kLongFormTag = 0xF000;
    // Room for count more bytes in the buffer, taken at once; nullptr when the stream
    // cannot take them there (not open, failed, or the buffer too full).
    std::uint8_t* Room(std::size_t count) {
        if (!writable_ || count > kBufferSize - bufferLen_) return nullptr;
        std::uint8_t* p = buffer_.get() + bufferLen_;
        bufferLen_ += count;
        return p;
    }
    void Reset(std::string_view path);   // closes any open file; the state of a new stream
    void Fail(std::int16_t status, int info);   // keeps the first failure
    void ReportWrite();                         // 8438 into the attached Diagnostics
    bool Flush();                               // buffered bytes to the file; false on failure
    bool WriteThrough(const void* bytes, std::size_t count);   // Write when the buffer must turn
    bool WriteRecordHeaderThrough(std::uint16_t tag, std::uint32_t length);
    bool WriteAt(const std::uint8_t* bytes, std::size_t count, std::int64_t at);
    Diagnostics* diagnostics_ = nullptr;
    int fd_ = -1;
    std::string path_;
    std::int16_t status_ = 0;
    std::int16_t errorInfo_ = 0;
    // Open and not failed: the buffer takes bytes.
    bool writable_ = false;
    // The buffer holds the bytes after those already in the file, which end at flushedTo_;
    // the position is flushedTo_ + bufferLen_, so telling it costs no call to the system.
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t bufferLen_ = 0;
    std::int64_t flushedTo_ = 0;
};

}  // namespace wxr
