// What the record groups are written from, as the job holds it.
#include "pipeline/record_sources.h"

#include "pipeline/import_job.h"
#include "pipeline/job_writer.h"

namespace wxr {

// The pfm, afm and name pointers are borrowed from the job and null where it holds none, so the
// result must not outlive those tables.
HeaderSources HeaderSourcesOf(ImportJob& job) {
    HeaderSources s;
    s.header = job.setup.header;
    s.pfm = job.tables.pfm.get();
    s.afm = job.tables.afm.get();
    s.hasInf = job.tables.HasInf;
    s.glyphNames = job.tables.glyphNames.get();
    s.passThrough = job.program.passThroughText;
    return s;
}

SubrGroupSources SubrGroupSourcesOf(ImportJob& job) {
    SubrGroupSources s;
    s.table = &job.font.subrs;
    // A callsubr reaches a little past the declared count (the spare entries).
    s.lastSubr = job.program.subrsCount + kSubrCallReach;
    s.outputCount = job.tables.outputSubrCount;
    s.paste = job.policy.pasteSubrs;
    s.connections = job.policy.connections;
    s.progress = job.progress();
    s.language = job.setup.language;
    return s;
}

// The four pointers are given by position, AFM before PFM, so their order has to follow
// KernSources.
KernSources KernSourcesOf(const ImportJob& job) {
    const JobTables& t = job.tables;
    return {t.afm.get(), t.pfm.get(), t.afmNames.get(), t.glyphNames.get()};
}

void WriteJobKerning(ImportJob& job) {
    const KernSources kern = KernSourcesOf(job);
    // Without a header the scale passed on is 0.
    const float fontMatrix0 = job.setup.header ? job.setup.header->FontMatrix[0] : 0.0f;
    const KernPairsWritten pairs = WriteKernPairs(JobWriter(job), kern, job.policy.kerning, fontMatrix0);
    // A source of 0 leaves the outcome's count and source as they were.
    if (pairs.from != 0) {
        job.outcome.kernPairsWritten = pairs.count;
        job.outcome.kernPairsFrom = pairs.from;
    }
    // Track kerning is written whether or not pairs were found.
    WriteTrackKerning(JobWriter(job), kern);
}

}  // namespace wxr
