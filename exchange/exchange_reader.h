// Reading an exchange file record by record: for the dump tool and the tests. The filter
// itself only writes (ExchangeWriter).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wxr {

class ExchangeReader {
public:
    // Opens an existing file, read only; IsOk tells whether it could be opened.
    explicit ExchangeReader(std::string_view path);
    ~ExchangeReader();
    ExchangeReader(const ExchangeReader&) = delete;
    ExchangeReader& operator=(const ExchangeReader&) = delete;

    void Close();
    // The 16-byte header: checks magic, version and line ends and moves to the first record.
    bool ReadHeader();
    // The next record's tag and length; once the end record (2) was read it is reported
    // again without reading.
    bool ReadRecordHeader(std::uint16_t& tag, std::uint32_t& length);
    bool SkipData(std::uint32_t count);
    bool ReadData(void* buffer, std::uint16_t count);
    bool ReadText(std::uint16_t count, std::string& text);
    // Reads records up to the wanted tag (length: its length) or the end record (length 0).
    bool FindRecord(std::uint16_t wanted, std::uint32_t& length);
    bool Read(void* buffer, std::size_t count);
    bool Seek(std::int64_t pos);
    std::int64_t GetPosition() const;
    std::int64_t GetSize();

    bool IsOk() const { return status_ == 0; }
    bool IsOpen() const { return fd_ >= 0; }
    std::int16_t Status() const { return status_; }
    std::int16_t ErrorInfo() const { return errorInfo_; }
    const std::string& Path() const { return path_; }

    // From the header, once ReadHeader accepted it.
    std::uint8_t formatVersion = 1;
    std::uint8_t fileKind = 60;
    std::uint32_t headerValue = 0;
    std::uint8_t headerValid = 0;
    std::uint8_t endSeen = 0;

private:
    void Fail(std::int16_t status, int info);   // keeps the first failure
    int fd_ = -1;
    std::string path_;
    std::int16_t status_ = 0;
    std::int16_t errorInfo_ = 0;
    // Bytes read ahead and where they lie in the file; the position is kept here.
    std::vector<std::uint8_t> buffer_;
    std::int64_t bufferAt_ = 0;
    std::size_t bufferLen_ = 0;
    std::int64_t pos_ = 0;
};

}  // namespace wxr
