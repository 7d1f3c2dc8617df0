// The exchange file reader and its listings on any bytes. Invariants: a file read to its
// end has its records in order inside the file, each listing has one line per record, the
// JSON is strict UTF-8 whatever bytes the texts hold, and the summary counts no more than
// the records there are.
#include <unistd.h>

#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "tools/dump/exchange_file.h"
#include "model/utf8.h"
#include "tools/dump/listing.h"
#include "tools/dump/summary.h"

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
    WXR_FUZZ_CHECK(IsStrictUtf8(json));
    const dump::Summary summary = dump::Summarize(file);
    WXR_FUZZ_CHECK(summary.records == file.records.size());
    WXR_FUZZ_CHECK(summary.glyphs + summary.subroutines + summary.composites + summary.kernPairs +
                       summary.trackKerns + summary.hintMaps <= file.records.size());
    WXR_FUZZ_CHECK(IsStrictUtf8(dump::SummaryText("file.zez", file, summary)));
    ::unlink(path.c_str());
    return 0;
}
