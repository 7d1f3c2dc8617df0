// An exchange file read whole into its records, through the record stream's reading
// operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wxr::dump {

struct Record {
    std::int64_t offset = 0;   // position of the record header
    std::uint16_t tag = 0;
    std::string payload;
};

struct ExchangeFile {
    bool headerValid = false;  // the 16-byte header was accepted
    std::uint8_t formatVersion = 0;
    std::uint8_t fileKind = 0;
    std::uint32_t headerValue = 0;
    std::vector<Record> records;
    bool endSeen = false;      // the end record (tag 2) was read
};

// Reads every record up to the end record. False with a message when the file is not an
// exchange file, or ends in the middle of a record or without its end record (the records
// read before the fault are kept).
bool LoadExchangeFile(const std::string& path, ExchangeFile& file, std::string& error);

// Little-endian values at an offset of a payload (0 when out of range).
std::int16_t I16(const std::string& p, std::size_t at);
std::uint16_t U16(const std::string& p, std::size_t at);
std::int32_t I32(const std::string& p, std::size_t at);
float F32(const std::string& p, std::size_t at);

}  // namespace wxr::dump
