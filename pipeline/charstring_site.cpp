/*
 * Answers the glyph builder from the ImportJob's tables and passes its results to the job: seac
 * records, left-out counts and finished glyphs.
 */
#include "pipeline/charstring_site.h"

#include "model/glyph_slots.h"
#include "pipeline/import_job.h"
#include "pipeline/glyph_output.h"

namespace wxr {

JobCharstringSite::JobCharstringSite(ImportJob& job, CharstringScratch& scratch) : job_(job) {
    // These pointers are set once, so job and scratch must outlive the site; context() refreshes
    // the copied values.
    ctx_.font = &job.font;
    ctx_.scratch = &scratch;
    ctx_.policy = &job.policy;
    ctx_.status = &job.status;
    context();
}

int JobCharstringSite::slotOf(std::string_view name) {
    // Without a name table, every name gets -1.
    return job_.tables.glyphNames ? LookupGlyphSlot(*job_.tables.glyphNames, job_.outcome.maxGlyphs, name) : -1;
}

void JobCharstringSite::leftOut(std::string_view name) {
    if (CountsAsLeftOut(name)) ++job_.outcome.glyphsLeftOut;
}

std::string JobCharstringSite::standardName(int code) { return StandardName(job_.tables.standardEncoding.get(), code); }

const NameTable* JobCharstringSite::glyphNames() { return job_.tables.glyphNames.get(); }

// The back holds the newest record; ProcessComposites starts there.
void JobCharstringSite::addSeac(const SeacRecord& record) { job_.tables.seacList.push_back(record); }

void JobCharstringSite::write(OutlineBuilder& builder, std::int16_t index, int slot) {
    WriteGlyph(job_, builder, index, slot);
}

}  // namespace wxr
