// The INF reader on any bytes. Invariant: the font header's texts keep their capacities
// (checked by the reader's own bounds; here: no crash, no read or write outside them).
#include "metrics/readers.h"
#include "tests/support/companion_reads.h"
#include "metrics_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wxr;
    fuzz::MetricsJob m("font.inf", data, size);
    const bool ok = test::ReadInf(m.job, m.path);
    WXR_FUZZ_CHECK(ok || !m.job.tables.HasInf);
    return 0;
}
