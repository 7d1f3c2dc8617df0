#include "app/job_tables.h"

#include "pipeline/import_job.h"
#include "fontprog/encoding.h"

namespace wxr {

void AllocateJobTables(ImportJob& job) {
    job.program = {};
    job.tables = {};
    job.font = {};

    job.outcome.maxGlyphs = job.setup.options != nullptr ? job.setup.options->maxGlyphs() : kDefaultMaxGlyphs;
    job.outcome.glyphsLeftOut = 0;
    job.tables.ugl2ps.reserve(kUgl2psRecords);
    job.tables.glyphNames = std::make_unique<NameTable>(NameSlotsFor(job.outcome.maxGlyphs));
    job.tables.afmNames = std::make_unique<NameTable>(NameSlotsFor(job.outcome.maxGlyphs));
    job.program.passThroughText.reserve(kPassThroughStart);

    // The host's glyph list; a missing resource leaves the table empty.
    LoadCodeTable(job.tables.ugl2ps, "UGL2PS", true);
}

void FreeJobTables(ImportJob& job) {
    job.tables = {};
    // The font program gives its tables back when it ends; a job that stopped inside it
    // must not keep them either.
    job.font = {};
    job.program.passThroughText = {};
}

}  // namespace wxr
