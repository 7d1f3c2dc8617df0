// The PFM reader on any bytes. Invariants: the tables read never hold more than the file
// has room for, the three texts keep their 80 characters.
#include "metrics/readers.h"
#include "tests/support/companion_reads.h"
#include "metrics_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wxr;
    fuzz::MetricsJob m("font.pfm", data, size);
    PfmMetrics record;
    if (test::ReadPfm(m.job, m.path, record)) {
        WXR_FUZZ_CHECK(record.pairs.size() * 4 <= size);
        WXR_FUZZ_CHECK(record.tracks.size() * 10 <= size);
        for (const auto* t : {&record.deviceName, &record.faceName, &record.driverInfo})
            WXR_FUZZ_CHECK(t->size() <= 80);
    }
    return 0;
}
