// The tagged record stream of the exchange file, written front to back (ExchangeReader
// reads one).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace wxr {

struct ImportJob;

class ExchangeWriter {
public:
    ExchangeWriter() = default;
    ~ExchangeWriter();
    ExchangeWriter(const ExchangeWriter&) = delete;
    ExchangeWriter& operator=(const ExchangeWriter&) = delete;

    // Reports write failures into this job (8438); none for a stand-alone reader.
    void attach(ImportJob* job) { job_ = job; }

    void Open(std::string_view path);              // create or truncate
    void Close();
    bool WriteHeader();
    bool WriteRecordHeader(std::uint16_t tag, std::uint32_t length);
    bool WriteData(const void* bytes, std::uint16_t count);
    bool WriteRecord(std::uint16_t tag, const void* bytes, std::uint16_t count);
    void WriteWordRecord(std::uint16_t tag, std::uint16_t value);
    bool WriteTextRecord(std::uint16_t tag, const char* text);   // nullptr counts as ""
    bool WriteTextRecord(std::uint16_t tag, std::string_view text);
    void WriteNoteRecord(const char* text);
    bool IsOk() const { return status_ == 0; }

    std::int64_t GetPosition();
    bool Write(const void* bytes, std::size_t count) {
        // Bytes that continue the buffered ones and fit: no more than a copy.
        if (held_ == Held::Written && status_ == 0 && pos_ == bufferAt_ + static_cast<std::int64_t>(bufferLen_) &&
            count < buffer_.size() - bufferLen_) {
            std::memcpy(buffer_.data() + bufferLen_, bytes, count);
            bufferLen_ += count;
            pos_ += static_cast<std::int64_t>(count);
            return true;
        }
        return WriteThrough(bytes, count);
    }

    std::int16_t status() const { return status_; }
    std::int16_t errorInfo() const { return errorInfo_; }
    std::uint8_t formatVersion = 1;
    std::uint8_t fileKind = 60;
    const std::string& path() const { return path_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    // What the buffer holds: nothing, or bytes written but not yet in the file.
    enum class Held { None, Written };
    void Reset(std::string_view path);   // closes any open file; the state of a new stream
    void fail(std::int16_t status, int info);   // keeps the first failure
    void reportWrite();                         // 8438 into the attached job
    bool flush();                               // written bytes to the file; false on failure
    bool WriteThrough(const void* bytes, std::size_t count);   // Write when the buffer must turn
    bool writeAt(const std::uint8_t* bytes, std::size_t count, std::int64_t at);
    ImportJob* job_ = nullptr;
    int fd_ = -1;
    std::string path_;
    std::int16_t status_ = 0;
    std::int16_t errorInfo_ = 0;
    // The buffer and where it lies in the file; the position is kept here, so telling
    // it costs no call to the system.
    std::vector<std::uint8_t> buffer_;
    Held held_ = Held::None;
    std::int64_t bufferAt_ = 0;   // file offset of buffer_[0]
    std::size_t bufferLen_ = 0;   // bytes of buffer_ in use
    std::int64_t pos_ = 0;
};

// The job's exchange file stream, made when first asked for.
ExchangeWriter& JobWriter(ImportJob& job);

}  // namespace wxr
