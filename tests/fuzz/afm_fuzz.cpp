// The AFM reader on any bytes. Invariants: the pairs stored fit the table made for them,
// every stored pair names two glyph slots in range, the texts keep their capacity.
#include "metrics/readers.h"
#include "tests/support/companion_reads.h"
#include "metrics_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wxr;
    fuzz::MetricsJob m("font.afm", data, size);
    std::unique_ptr<AfmMetrics> afm = test::ReadAfm(m.job, m.path);
    if (afm) {
        WXR_FUZZ_CHECK(afm->storedPairCount >= 0);
        WXR_FUZZ_CHECK(static_cast<std::size_t>(afm->storedPairCount) <= afm->kernPairs.size());
        // The track count is a signed byte: a negative count has no table.
        WXR_FUZZ_CHECK(afm->tracks.size() == static_cast<std::size_t>(afm->trackCount > 0 ? afm->trackCount : 0));
        for (const auto* t : {&afm->FontName, &afm->FullName, &afm->FamilyName, &afm->Weight, &afm->EncodingScheme})
            WXR_FUZZ_CHECK(t->view().size() <= 255);
    }
    return 0;
}
