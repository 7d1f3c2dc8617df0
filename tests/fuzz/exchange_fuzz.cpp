// The exchange file reader and its listings on any bytes. Invariants: a file read to its
// end has its records in order inside the file, and each listing has one line per record.
#include <unistd.h>

#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "tools/dump/exchange_file.h"
#include "tools/dump/listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wxr;
    const std::string path = fuzz::WriteInput("file.zez", data, size);
    dump::ExchangeFile file;
    std::string why;
    const bool ok = dump::LoadExchangeFile(path, file, why);
    WXR_FUZZ_CHECK(ok == file.endSeen || !ok);
    WXR_FUZZ_CHECK(ok || !why.empty());
    std::int64_t last = -1;
    for (const auto& r : file.records) {
        WXR_FUZZ_CHECK(r.offset > last);
        WXR_FUZZ_CHECK(static_cast<std::size_t>(r.offset) + r.payload.size() <= size);
        last = r.offset;
    }
    const std::string text = dump::TextListing(file);
    WXR_FUZZ_CHECK(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) == file.records.size());
    const std::string json = dump::JsonListing(file);
    std::size_t objects = 0;
    for (std::size_t at = 0; (at = json.find("{\"offset\":", at)) != std::string::npos; ++at) ++objects;
    WXR_FUZZ_CHECK(objects == file.records.size());
    ::unlink(path.c_str());
    return 0;
}
