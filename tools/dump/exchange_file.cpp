/*
 * Turns a file into a list of tagged records and reads numbers back out of their payloads. The
 * loader checks the header, then alternates between a record's header and its data, and appends a
 * record only once its payload is complete. The number readers build on one another: the signed
 * 16-bit one casts the unsigned one, and the float one reinterprets the bits of the 32-bit one.
 */
#include "tools/dump/exchange_file.h"

#include <cstring>

#include "exchange/exchange_reader.h"

namespace wxr::dump {

bool LoadExchangeFile(const std::string& path, ExchangeFile& file, std::string& error) {
    // A reused object starts from the defaults, so a failed open leaves no records of an earlier
    // file.
    file = ExchangeFile{};
    ExchangeReader reader(path);
    if (!reader.IsOpen() || !reader.IsOk()) {
        error = "cannot open " + path;
        return false;
    }
    if (!reader.ReadHeader()) {
        error = path + ": not an exchange file (bad header)";
        return false;
    }
    file.headerValid = true;
    file.formatVersion = reader.formatVersion;
    file.fileKind = reader.fileKind;
    file.headerValue = reader.headerValue;
    const std::int64_t size = reader.GetSize();
    while (true) {
        std::int64_t at = reader.GetPosition();
        if (at >= size) {
            error = path + ": ends without the end record";
            return false;
        }
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        if (!reader.ReadRecordHeader(tag, length)) {
            error = path + ": record header cut off at offset " + std::to_string(at);
            return false;
        }
        std::int64_t dataAt = reader.GetPosition();
        // Checked before the resize, so a damaged length cannot ask for gigabytes. With size 100
        // and dataAt 90, a length of 10 passes and 11 fails.
        if (dataAt < 0 || static_cast<std::int64_t>(length) > size - dataAt) {
            error = path + ": record " + std::to_string(tag) + " at offset " + std::to_string(at) +
                    " announces " + std::to_string(length) + " bytes, more than the file holds";
            return false;
        }
        Record r;
        r.offset = at;
        r.tag = tag;
        r.payload.resize(length);
        std::size_t done = 0;
        while (done < length) {
            // The count is passed as 16 bits, so long payloads go in pieces: 100000 bytes are read
            // as 65520 and then 34480.
            auto chunk = static_cast<std::uint16_t>(std::min<std::size_t>(length - done, 0xFFF0));
            if (!reader.ReadData(r.payload.data() + done, chunk)) {
                error = path + ": record " + std::to_string(tag) + " at offset " + std::to_string(at) +
                        " cut off";
                return false;
            }
            done += chunk;
        }
        file.records.push_back(std::move(r));
        if (tag == 2) {
            file.endSeen = true;
            return true;
        }
    }
}

std::uint16_t U16(const std::string& p, std::size_t at) {
    if (at + 2 > p.size()) return 0;
    // The casts to uint8_t keep a signed char from spreading its sign bit: bytes 34 12 give
    // 0x1234.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[at]) | static_cast<std::uint8_t>(p[at + 1]) << 8);
}

std::int16_t I16(const std::string& p, std::size_t at) { return static_cast<std::int16_t>(U16(p, at)); }

std::int32_t I32(const std::string& p, std::size_t at) {
    if (at + 4 > p.size()) return 0;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(p[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

float F32(const std::string& p, std::size_t at) {
    std::uint32_t v = static_cast<std::uint32_t>(I32(p, at));
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

}  // namespace wxr::dump
